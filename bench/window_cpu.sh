#!/usr/bin/env bash
# CPU time over wall time of the player showing a 320 x 200, 15 frames a second movie with
# sound in a window, on an X server of its own (Xvfb), the sound on an audio device.
#
#   bench/window_cpu.sh [BUILD_DIR] [SECONDS] [SCALE]
#
# BUILD_DIR defaults to build/release (./run-tests builds it), SECONDS to 20, SCALE to the
# player's default (the largest window that fits Xvfb's 1280 x 1024 screen: 4). The sound
# goes to SDL's disk driver, which takes it at a real device's pace, unless SDL_AUDIODRIVER
# names another. Needs Xvfb and GNU time (Debian's xvfb and time packages).
# shellcheck source=bench/preamble.sh
. "$(dirname "$0")/preamble.sh"
built_programs "${1:-build/release}"
seconds=${2:-20}
scale=${3:-}
need Xvfb /usr/bin/time "$player" "$make_movie"

"$make_movie" pattern --width=320 --height=200 --fps=15 --frames=$((seconds * 15)) \
  --sound=tones --sound-rate=22050 "$work/movie.avi" >/dev/null

start_xvfb 1280x1024x24

# An empty key script: the key wait after the last frame gets Enter at once.
options=(--video=window --audio=device --keys=)
[ -n "$scale" ] && options+=(--scale="$scale")
DISPLAY=$display SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk} SDL_DISKAUDIOFILE=/dev/null \
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$player" "${options[@]}" "$work/movie.avi" \
  </dev/null >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
[ -s "$work/stderr" ] && cat "$work/stderr" >&2

read -r wall user kernel <"$work/time"
awk -v wall="$wall" -v user="$user" -v kernel="$kernel" -v seconds="$seconds" 'BEGIN {
  printf "window, 320x200 at 15 fps with sound, %d s: %.2f s wall, %.2f s user, %.2f s system\n",
         seconds, wall, user, kernel
  printf "CPU time over wall time: %.1f %% of one core\n", 100 * (user + kernel) / wall
}'
