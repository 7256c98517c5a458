# shellcheck shell=bash
# The set-up every benchmark script shares, sourced as its first step:
#
#   . "$(dirname "$0")/preamble.sh"
#
# Bash's strict mode, the tree's root as the working folder, and these:
#   need TOOL...        stops with exit code 2 at the first command or file that is missing
#   built_programs DIR  player, make_movie, demo and dos: where build DIR puts them
#   $work               a scratch folder under $TMPDIR, removed at exit, after stop_helpers
#   stop_helpers        does nothing; a script that starts a program in the background
#                       (an X server, tmux) defines its own to end it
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

stop_helpers() { :; }
work=$(mktemp -d "${TMPDIR:-/tmp}/${bench_name%.sh}.XXXXXX")
trap 'stop_helpers; rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
