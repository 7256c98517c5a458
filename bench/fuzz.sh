#!/usr/bin/env bash
# Runs every fuzz target for SECONDS in all: half of them for the whole player, the rest
# shared by the renderers and the rewrap stream. Builds the fuzz preset (clang) first.
# Corpora grow in build/fuzz/corpus/TARGET from the seeds make_movie writes; an input a
# target fails on is kept in build/fuzz/findings/TARGET. Prints the runs made and exits 1 if
# anything was found.
#
#   bench/fuzz.sh SECONDS          one target after another
#   FUZZ_JOBS=N bench/fuzz.sh ...  up to N targets at once (each still for its share)
#   FUZZ_TARGETS="rewrap" ...      only these targets (one alone gets all the time)
# shellcheck source=bench/preamble.sh
. "$(dirname "$0")/preamble.sh"

if [ $# -ne 1 ] || ! [[ $1 =~ ^[0-9]+$ ]] || [ "$1" -lt 6 ]; then
  echo "usage: bench/fuzz.sh SECONDS   (6 or more)" >&2
  exit 2
fi
total=$1
jobs=${FUZZ_JOBS:-1}

# The build's output is shown only when it fails.
if ! { cmake --preset fuzz && cmake --build --preset fuzz; } >"$work/build.log" 2>&1; then
  tail -40 "$work/build.log" >&2
  echo "bench/fuzz.sh: the fuzz build failed" >&2
  exit 1
fi

build=build/fuzz
bin=$build/tests/fuzz
# The renderers and the rewrap stream share the other half.
others=(dib msvc rle8 yvu9 notice rewrap)
read -r -a targets <<<"${FUZZ_TARGETS:-player ${others[*]}}"
logs=$build/fuzz-logs
mkdir -p "$logs"
started=$logs/started
touch "$started"

share() {
  if [ ${#targets[@]} -eq 1 ]; then
    echo "$total"
  elif [ "$1" = player ]; then
    echo $((total / 2))
  else
    echo $(((total - total / 2) / ${#others[@]}))
  fi
}

# A movie of up to 2 MiB holds every structure the player walks, 150,000 nested lists
# among them; a renderer's frame may fill a 320 x 200 picture of 24 bits.
max_len() {
  if [ "$1" = player ]; then echo 2097152; else echo 200000; fi
}

run_target() {
  local target=$1 seconds
  seconds=$(share "$target")
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  # Per-input wall-clock limit: hangs in simulated time are caught by the harness itself;
  # this one catches a loop that never reaches a poll point.
  "$bin/fuzz_$target" "$build/corpus/$target" "$bin/seeds/$target" \
    -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=30 -rss_limit_mb=4096 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$build/findings/$target/" \
    >"$logs/$target.log" 2>&1 || true
}

running=0
for target in "${targets[@]}"; do
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
all_runs=0
printf '%-8s %8s %12s  %s\n' target seconds runs result
for target in "${targets[@]}"; do
  log=$logs/$target.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  runs=${runs:-0}
  all_runs=$((all_runs + runs))
  found=$(find "$build/findings/$target" -type f -newer "$started" 2>/dev/null | head -1 || true)
  if grep -qE '^==[0-9]+== ?ERROR|^SUMMARY: |player fuzzer: |rewrap fuzzer: |ALARM: working on the last Unit' "$log" || [ -n "$found" ]; then
    result="FOUND ($(grep -m1 -oE 'SUMMARY: .*|player fuzzer: .*|rewrap fuzzer: .*|ALARM: .*' "$log" || echo see log)) - $log"
    status=1
  else
    result=nothing
  fi
  printf '%-8s %8s %12s  %s\n' "$target" "$(share "$target")" "$runs" "$result"
done
echo "all targets: $all_runs runs in $total seconds"
exit $status
