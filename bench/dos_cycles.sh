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
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
step=${2:-500}
treltest="$build/dos/TRELTEST.EXE"
make_movie="$build/tools/make_movie/make_movie"
demo="$build/demo/demo.avi"
for tool in dosbox "$treltest" "$make_movie" "$demo"; do
  [ -e "$tool" ] || command -v "$tool" >/dev/null || { echo "dos_cycles.sh: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/dos-cycles.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$treltest" "$work/TRELTEST.EXE"
cp "$demo" "$work/DEMO.AVI"
"$make_movie" pattern --width=320 --height=200 --frames=90 --fps=15 --codec=msvc --depth=16 \
  --sound=tones "$work/MSVC16.AVI" >/dev/null
"$make_movie" pattern --width=160 --height=120 --frames=90 --fps=15 --codec=msvc --depth=8 \
  --sound=tones "$work/SMALL.AVI" >/dev/null

# Frames drawn at N cycles, or 0 when the run did not end well.
frames_at() {
  rm -f "$work/REPORT.TXT"
  scripts/dosbox-run --cycles="$1" --timeout=120 'TRELUMO_REPORT=C:\REPORT.TXT' "$work" TRELTEST.EXE "$2" \
    >/dev/null 2>&1 || { echo 0; return; }
  sed -n 's/^frames_drawn=//p' "$work/REPORT.TXT" | tr -d '\r'
}

printf '%-12s %8s %10s\n' movie frames cycles
for movie in DEMO.AVI MSVC16.AVI SMALL.AVI; do
  total=90
  low=1000 high=100000
  if [ "$(frames_at $high $movie)" -lt "$total" ]; then
    printf '%-12s %8s %10s\n' "$movie" "$total" ">$high"
    continue
  fi
  while [ $((high - low)) -gt "$step" ]; do
    mid=$(((low + high) / 2))
    if [ "$(frames_at $mid $movie)" -ge "$total" ]; then high=$mid; else low=$mid; fi
  done
  printf '%-12s %8s %10s\n' "$movie" "$total" "$high"
done
