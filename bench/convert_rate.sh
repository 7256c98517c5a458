#!/usr/bin/env bash
# --convert's speed and memory on H.264 + AAC sources of 480p, 720p and 1080p at 30 frames
# a second: the conversion's rate (make_movie convert, the same conversion written to a
# file), the frames a real-time --convert run shows of those it has (recorded with
# --time=real: a picture changes in every frame of testsrc2, so each shown frame is a
# capture), and the peak resident memory of a headless real-time run with --convert and of
# the plain player on make_movie convert's file.
#
#   bench/convert_rate.sh [BUILD_DIR] [SECONDS]
#
# BUILD_DIR defaults to build/release, SECONDS (each source's length) to 10. Needs ffmpeg
# and GNU time (Debian's time package).
# shellcheck source=bench/preamble.sh
. "$(dirname "$0")/preamble.sh"
built_programs "${1:-build/release}"
seconds=${2:-10}
need ffmpeg /usr/bin/time "$player" "$make_movie"
headless=(--video=none --audio=none --keys=enter)

printf '%-10s %8s %12s %14s %16s %14s\n' source frames convert_fps shown_realtime convert_peak_MiB plain_peak_MiB
for size in 854x480 1280x720 1920x1080; do
  src="$work/$size.mp4"
  ffmpeg -v error -f lavfi -i "testsrc2=size=$size:rate=30" -f lavfi -i sine=frequency=440:sample_rate=48000 \
    -t "$seconds" -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$src"
  start=$(date +%s.%N)
  "$make_movie" convert "$src" "$work/$size.avi" >/dev/null
  end=$(date +%s.%N)
  frames=$((seconds * 30))
  rate=$(echo "$frames / ($end - $start)" | bc -l)
  "$player" --convert --record="$work/$size-rec" --time=real "$src" >/dev/null 2>&1
  # The captures less the screen mode 13h cleared and the last picture's repeat at the end.
  shown=$(($(grep -c png "$work/$size-rec/screens.tsv") - 2))
  /usr/bin/time -o "$work/time" -f %M "$player" "${headless[@]}" --convert "$src" >/dev/null 2>&1
  converted=$(cat "$work/time")
  /usr/bin/time -o "$work/time" -f %M "$player" "${headless[@]}" "$work/$size.avi" >/dev/null 2>&1
  plain=$(cat "$work/time")
  printf '%-10s %8d %12.0f %14s %16.1f %14.1f\n' "$size" "$frames" "$rate" "$shown/$frames" \
    "$(echo "$converted / 1024" | bc -l)" "$(echo "$plain / 1024" | bc -l)"
done
