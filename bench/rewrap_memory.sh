#!/usr/bin/env bash
# Peak resident memory of a headless --rewrap run on a 300 MB movie laid out as ffmpeg lays
# its files out (chunks bare in 'movi', sound in chunks of its own), against the player on
# make_movie rewrap's file of it. The copy is made a record at a time, so the peak should
# stay near the plain run's, far below the movie's size.
#
#   bench/rewrap_memory.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build/release, RUNS to 3; the figure is the median of GNU time's
# peak (%M). Needs GNU time (Debian's time) and about 650 MB in $TMPDIR.
# shellcheck source=bench/preamble.sh
. "$(dirname "$0")/preamble.sh"
built_programs "${1:-build/release}"
runs=${2:-3}
need /usr/bin/time "$player" "$make_movie"

# 4,800 frames of 320 x 200 at 8 bits: 300 MB of pictures (as big as a chunk the player
# reads may be), with 22 kHz tones.
"$make_movie" pattern --width=320 --height=200 --frames=4800 --fps=15 --codec=dib --depth=8 --layout=bare \
  --sound=tones --sound-rate=22050 "$work/bare.avi" >/dev/null
"$make_movie" rewrap "$work/bare.avi" "$work/rewrapped.avi" >/dev/null 2>&1
headless=(--video=none --audio=none --time=simulated --keys=enter)

peak() {
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "%M" -o "$work/time" "$player" "${headless[@]}" "$@" -fast >/dev/null 2>&1 </dev/null
    cat "$work/time"
  done | median
}

printf 'movie: %s MiB\n' "$(($(stat -c %s "$work/bare.avi") / 1048576))"
printf '%-32s %9s\n' run peak_MiB
peak --rewrap "$work/bare.avi" | awk '{ printf "%-32s %9.2f\n", "--rewrap bare.avi", $1 / 1024 }'
peak "$work/rewrapped.avi" | awk '{ printf "%-32s %9.2f\n", "rewrapped.avi (make_movie)", $1 / 1024 }'
