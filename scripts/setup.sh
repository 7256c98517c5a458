#!/usr/bin/env bash
# Installs what the build needs (Debian 12), then configures and builds a preset. Sourced
# by play-demo and run-tests: with setup_for=play only what building and playing need, and
# the play preset (no tests, no benchmarks); otherwise, and by default, also what the
# tests, benchmarks and fuzzers need, and the release preset.
set -euo pipefail

setup_for=${setup_for:-tests}
packages=(
  build-essential cmake ninja-build pkg-config
  libpng-dev libjpeg62-turbo-dev
  libsdl2-dev libchafa-dev
  libavformat-dev libavcodec-dev libavfilter-dev libswscale-dev libswresample-dev libavutil-dev
)
if [ "$setup_for" != play ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb x11-xkb-utils xdotool imagemagick tmux
    ffmpeg mpv
    clang libclang-rt-14-dev clang-format
    dosbox
    emscripten chromium chromium-driver python3-selenium python3-pil
  )
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

if [ "$setup_for" = play ]; then
  preset=${TRELUMO_PRESET:-play}
else
  preset=${TRELUMO_PRESET:-release}
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
