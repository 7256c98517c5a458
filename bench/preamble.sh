# shellcheck shell=bash
# The set-up every benchmark script shares, sourced as its first step:
#
#   . "$(dirname "$0")/preamble.sh"
#
# Bash's strict mode, the tree's root as the working folder, and these:
#   need TOOL...        stops with exit code 2 at the first command or file that is missing
#   built_programs DIR  player, make_movie, demo and dos: where build DIR puts them
#   $work               a scratch folder under $TMPDIR, removed at exit, after stop_helpers
#   start_xvfb WxHxD    an X server of the script's own on a free display: sets $display,
#                       and is stopped at exit
#   stop_helpers        stops that X server; a script that starts another program in the
#                       background (tmux) defines its own to end it
#   median              the median of the numbers on standard input, one a line
set -euo pipefail
cd "$(dirname "$0")/.."
bench_name=$(basename "$0")

need() {
  local tool
  for tool; do
    [ -e "$tool" ] || command -v "$tool" >/dev/null || {
      echo "$bench_name: $tool is missing" >&2
      exit 2
    }
  done
}

built_programs() {
  player="$1/src/host/trelumo"
  make_movie="$1/tools/make_movie/make_movie"
  demo="$1/demo/demo.avi"
  dos="$1/dos"
}

xvfb_pid=
# Xvfb takes a free display itself and writes its number once it accepts clients. Without
# -noreset it starts afresh whenever its last client leaves, as SDL's first look at the display
# does just before a program opens it for good (the likely cause of DOSBox's "Can't init SDL
# Couldn't open X11 display" in 2 sessions of some 90, and of none in 68 since).
start_xvfb() {
  Xvfb -displayfd 3 -noreset -screen 0 "$1" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.1
  done
  display=:$(head -n1 "$work/display")
  [ "$display" != ":" ] || { echo "$bench_name: Xvfb did not start" >&2; exit 1; }
}
stop_helpers() { [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true; }
work=$(mktemp -d "${TMPDIR:-/tmp}/${bench_name%.sh}.XXXXXX")
trap 'stop_helpers; rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
