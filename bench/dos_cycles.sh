#!/usr/bin/env bash
# The slowest DOSBox that plays a movie with no dropped frame: for each movie, the smallest
# `cycles=fixed N` (to the nearest STEP) at which TRELTEST.EXE draws every frame of a paced
# run with sound, found by bisection between 1,000 and 100,000.
#
#   bench/dos_cycles.sh [BUILD_DIR] [STEP]
#
# BUILD_DIR defaults to build/release, STEP to 500. The movies: the demo (320 x 200 MS
# Video 1, 8 bit, 15 fps, 22 kHz mono sound, two palette changes), the same picture in
# 16-bit MS Video 1, and a 160 x 120 8-bit one. frames_drawn counts the key tests that
# find video memory changed since the one before (the pattern changes every frame); that
# count costs TRELTEST.EXE about 32,000 cycles a drawn frame of its own (a compare and a
# copy of the screen), under 500 cycles/ms at 15 fps, so the figures are that much high.
#
# The floor is COPYFLR.EXE (bench/dos_copy_floor.cpp): 90 frames of 64,000 bytes copied to
# video memory at 15 fps under the player's pacing and the same hooks, the least a paced
# 320 x 200 movie can cost; each movie's figure is also given as a multiple of it.
# shellcheck source=bench/preamble.sh
. "$(dirname "$0")/preamble.sh"
built_programs "${1:-build/release}"
step=${2:-500}
need dosbox "$dos/TRELTEST.EXE" "$dos/COPYFLR.EXE" "$make_movie" "$demo"

cp "$dos/TRELTEST.EXE" "$dos/COPYFLR.EXE" "$work/"
cp "$demo" "$work/DEMO.AVI"
"$make_movie" pattern --width=320 --height=200 --frames=90 --fps=15 --codec=msvc --depth=16 \
  --sound=tones "$work/MSVC16.AVI" >/dev/null
"$make_movie" pattern --width=160 --height=120 --frames=90 --fps=15 --codec=msvc --depth=8 \
  --sound=tones "$work/SMALL.AVI" >/dev/null

# Frames drawn at N cycles by COMMAND..., or 0 when the run did not end well.
frames_at() {
  local cycles=$1
  shift
  rm -f "$work/REPORT.TXT"
  scripts/dosbox-run --cycles="$cycles" --timeout=120 'TRELUMO_REPORT=C:\REPORT.TXT' "$work" "$@" \
    >/dev/null 2>&1 || { echo 0; return; }
  sed -n 's/^frames_drawn=//p' "$work/REPORT.TXT" | tr -d '\r'
}

# The fewest cycles, to within STEP, between LOW and 100,000 at which COMMAND... draws all
# 90 frames; empty when even 100,000 are too few.
fewest_cycles() {
  local low=$1 high=100000
  shift
  [ "$(frames_at $high "$@")" -ge 90 ] || return 0
  while [ $((high - low)) -gt "$step" ]; do
    local mid=$(((low + high) / 2))
    if [ "$(frames_at $mid "$@")" -ge 90 ]; then high=$mid; else low=$mid; fi
  done
  echo "$high"
}

floor_cycles=$(fewest_cycles 100 COPYFLR.EXE)
printf '%-12s %8s %10s %8s\n' movie frames cycles floors
printf '%-12s %8s %10s %8s\n' "(floor)" 90 "${floor_cycles:->100000}" 1
for movie in DEMO.AVI MSVC16.AVI SMALL.AVI; do
  cycles=$(fewest_cycles 1000 TRELTEST.EXE "$movie")
  if [ -z "$cycles" ]; then
    printf '%-12s %8s %10s %8s\n' "$movie" 90 ">100000" -
  else
    printf '%-12s %8s %10s %8s\n' "$movie" 90 "$cycles" \
      "$(awk -v c="$cycles" -v f="${floor_cycles:-0}" 'BEGIN { if (f > 0) printf "%.1f", c / f; else print "-" }')"
  fi
done
