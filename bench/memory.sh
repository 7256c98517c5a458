#!/usr/bin/env bash
# Peak resident memory of a headless run, and what is resident at its end, file by file.
#
#   bench/memory.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build/release (./run-tests builds it), RUNS to 5. The run is
# trelumo --video=none --audio=none --time=simulated MOVIE -fast -nosound on the demo
# movie and on a 1,000-frame 320 x 200 MS Video 1 movie (make_movie pattern); the figure
# is the median of GNU time's peak (%M). Then the player is held at its last key wait and
# its mappings are summed per file from /proc/PID/smaps. Needs GNU time (Debian's time).
# shellcheck source=bench/preamble.sh
. "$(dirname "$0")/preamble.sh"
built_programs "${1:-build/release}"
runs=${2:-5}
need /usr/bin/time "$player" "$make_movie" "$demo"
held=
stop_helpers() { [ -n "$held" ] && kill "$held" 2>/dev/null || true; }

"$make_movie" pattern --width=320 --height=200 --frames=1000 --fps=15 --codec=msvc --depth=8 \
  "$work/msvc-1000.avi" >/dev/null
headless=(--video=none --audio=none --time=simulated)


printf '%-14s %9s\n' movie peak_MiB
for movie in "$demo" "$work/msvc-1000.avi"; do
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "%M" -o "$work/time" "$player" "${headless[@]}" --keys=enter "$movie" -fast -nosound \
      >/dev/null 2>&1 </dev/null
    cat "$work/time"
  done | median | awk -v n="$(basename "$movie" .avi)" '{ printf "%-14s %9.2f\n", n, $1 / 1024 }'
done

# Standard input a pipe that stays open: the player waits for a key after the last picture.
mkfifo "$work/keys"
"$player" "${headless[@]}" "$work/msvc-1000.avi" -fast -nosound <"$work/keys" >/dev/null 2>&1 &
held=$!
exec 3>"$work/keys"
for ((i = 0; i < 100; i++)); do
  # Waiting: asleep in the kernel with the whole movie read.
  [ "$(awk '{ print $3 }' "/proc/$held/stat" 2>/dev/null)" = S ] && break
  sleep 0.05
done
echo
echo "resident at the last key wait (KiB), by file:"
awk '/^[0-9a-f]+-[0-9a-f]+ / { name = ($6 == "" ? "[anonymous]" : $6) }
     /^Rss:/ { rss[name] += $2 }
     END { for (n in rss) if (rss[n] > 0) printf "%7d %s\n", rss[n], n }' "/proc/$held/smaps" | sort -n -r
awk '/^Rss:/ { printf "%7d total\n", $2 }' "/proc/$held/smaps_rollup"
awk '/^VmHWM:/ { printf "%7d peak so far\n", $2 }' "/proc/$held/status"
exec 3>&-
wait "$held" || true
held=
