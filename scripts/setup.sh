#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12), then configures and builds the
# release preset. Sourced by play-demo and run-tests.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev
  libsdl2-dev libchafa-dev
  xvfb xdotool imagemagick tmux
  ffmpeg
  clang libclang-rt-14-dev
  dosbox
)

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

preset=${TRELUMO_PRESET:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
