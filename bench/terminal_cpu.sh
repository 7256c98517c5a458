#!/usr/bin/env bash
# CPU time over wall time of the player's terminal view and of mpv's terminal output
# (--vo=tct) side by side, each playing the same 320 x 200, 15 frames a second movie of
# moving pictures in a terminal of the same size (a tmux server of the benchmark's own).
# Only the player's own process is counted, not tmux reading what it writes.
#
#   bench/terminal_cpu.sh [BUILD_DIR] [SECONDS] [COLUMNS] [ROWS] [RUNS]
#
# BUILD_DIR defaults to build/release (./run-tests builds it), SECONDS to 20, the terminal
# to 160 x 50, RUNS to 3 (the median is given). Needs tmux, ffmpeg and GNU time (Debian's
# tmux, ffmpeg and time packages); mpv's column is left out when mpv is not installed.
# shellcheck source=bench/preamble.sh
. "$(dirname "$0")/preamble.sh"
built_programs "${1:-build/release}"
seconds=${2:-20}
columns=${3:-160}
rows=${4:-50}
runs=${5:-3}
# The command runs in tmux's shell, in tmux's working folder.
player=$(realpath -m "$player")
need tmux ffmpeg /usr/bin/time "$player" "$make_movie"
socket="trelumo-bench-$$"
stop_helpers() { tmux -L "$socket" kill-server 2>/dev/null || true; }

ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=320x200:rate=15" \
  -frames:v $((seconds * 15)) -c:v msvideo1 "$work/source.avi"
"$make_movie" rewrap "$work/source.avi" "$work/movie.avi" >/dev/null 2>&1

# Runs a command in a fresh tmux window of the size asked for and prints its CPU share of
# one core, in per cent.
cpu_share() {
  rm -f "$work/time"
  tmux -L "$socket" -f /dev/null new-session -d -x "$columns" -y "$rows" \
    "TERM=tmux-256color COLORTERM=truecolor /usr/bin/time -f '%e %U %S' -o '$work/time.part' $* \
       </dev/null 2>'$work/stderr'; mv '$work/time.part' '$work/time'"
  for _ in $(seq $((seconds * 10 + 600))); do
    [ -s "$work/time" ] && break
    sleep 0.1
  done
  [ -s "$work/time" ] || { echo "terminal_cpu.sh: $1 did not end" >&2; exit 1; }
  [ -s "$work/stderr" ] && cat "$work/stderr" >&2
  awk '{ printf "%.1f\n", 100 * ($2 + $3) / $1 }' "$work/time"
}

have_mpv=
command -v mpv >/dev/null && have_mpv=yes
: >"$work/ours"; : >"$work/mpv"
for ((i = 0; i < runs; i++)); do
  # An empty key script: the key wait after the last frame gets Enter at once.
  cpu_share "'$player'" --video=terminal --audio=none --keys= "'$work/movie.avi'" >>"$work/ours"
  if [ -n "$have_mpv" ]; then
    cpu_share mpv --no-config --really-quiet --vo=tct --ao=null "'$work/source.avi'" >>"$work/mpv"
  fi
done

printf 'terminal %dx%d, 320x200 at 15 fps, %d s, median of %d runs, %% of one core:\n' \
  "$columns" "$rows" "$seconds" "$runs"
printf '  trelumo --video=terminal  %6.1f\n' "$(median <"$work/ours")"
if [ -n "$have_mpv" ]; then
  printf '  mpv --vo=tct              %6.1f\n' "$(median <"$work/mpv")"
else
  echo "  mpv --vo=tct              (mpv is not installed)"
fi
