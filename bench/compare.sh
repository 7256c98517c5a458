#!/usr/bin/env bash
# Times the player against ffmpeg decoding the same movies, and against a plain read of
# the same number of 64,000-byte frames, and reports both processes' peak memory. ffmpeg
# makes the movies; the RLE8 one (ffmpeg has no RLE8 encoder) is made by make_movie from
# ffmpeg's pictures. Then the cost of one more frame to each: the difference between a run
# of 3 x FRAMES and one of FRAMES frames of the same pictures, over 2 x FRAMES, which leaves
# out what a run costs once (starting the process, opening the codec).
#
#   bench/compare.sh [BUILD_DIR] [FRAMES] [RUNS]
#
# BUILD_DIR defaults to build/release (./run-tests builds it), FRAMES to 1000, RUNS to 5.
# Needs ffmpeg and GNU time (Debian's ffmpeg and time packages).
# shellcheck source=bench/preamble.sh
. "$(dirname "$0")/preamble.sh"
built_programs "${1:-build/release}"
frames=${2:-1000}
runs=${3:-5}
need ffmpeg /usr/bin/time "$player" "$make_movie"

# name, size, ffmpeg's encoder options (or "make_movie" and make_movie's options)
movies=(
  "msvc-160x120|160x120|-c:v msvideo1"
  "msvc-320x200|320x200|-c:v msvideo1"
  "pal8-320x200|320x200|-c:v rawvideo -pix_fmt pal8"
  "bgr24-320x200|320x200|-c:v rawvideo -pix_fmt bgr24"
  "yvu9-320x200|320x200|-c:v rawvideo -pix_fmt yuv410p -vtag YVU9"
  "rle8-320x200|320x200|make_movie --codec=rle"
)

# Seconds of wall time (bash's microsecond clock) and peak resident kilobytes (GNU time)
# of one run of a command.
measure() {
  local start=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null 2>&1 </dev/null || true
  local end=$EPOCHREALTIME
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }') $(cat "$work/time")"
}


# Makes movie NAME of FRAMES frames: $work/NAME-FRAMES.avi as ffmpeg made it (or
# make_movie, for RLE8) and $work/NAME-FRAMES-played.avi as the player gets it.
make_movies() {
  local name=$1 size=$2 options=$3 count=$4
  local source="$work/$name-$count.avi" played="$work/$name-$count-played.avi"
  if [[ $options == make_movie* ]]; then
    mkdir "$work/$name"
    ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=$size:rate=15" -frames:v "$count" \
      "$work/$name/frame-%05d.png"
    # shellcheck disable=SC2086
    "$make_movie" pictures ${options#make_movie} "$work/$name/frame-%05d.png" "$played" >/dev/null
    rm -r "${work:?}/$name"
    ln -s "$played" "$source"
  else
    # shellcheck disable=SC2086
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=$size:rate=15" -frames:v "$count" \
      $options "$source"
    "$make_movie" rewrap "$source" "$played" >/dev/null 2>&1
  fi
}

play() { measure "$player" --video=none --audio=none --time=simulated --keys=enter "$1" -fast -nosound; }
decode() { measure ffmpeg -hide_banner -loglevel error -threads 1 -i "$1" -f null -; }

printf '%-15s %9s %9s %7s %9s %9s %8s %8s\n' movie ours_s ffmpeg_s ratio read_s ours/read ours_MiB ffm_MiB
for entry in "${movies[@]}"; do
  IFS='|' read -r name size options <<<"$entry"
  make_movies "$name" "$size" "$options" "$frames"
  source="$work/$name-$frames.avi"
  played="$work/$name-$frames-played.avi"

  : >"$work/ours"; : >"$work/theirs"; : >"$work/read"
  for ((i = 0; i < runs; i++)); do
    play "$played" >>"$work/ours"
    decode "$source" >>"$work/theirs"
    measure dd if="$played" of=/dev/null bs=64000 count="$frames" >>"$work/read"
  done
  ours=$(cut -d' ' -f1 "$work/ours" | median)
  theirs=$(cut -d' ' -f1 "$work/theirs" | median)
  read_time=$(cut -d' ' -f1 "$work/read" | median)
  ours_kb=$(cut -d' ' -f2 "$work/ours" | median)
  theirs_kb=$(cut -d' ' -f2 "$work/theirs" | median)
  awk -v n="$name" -v o="$ours" -v t="$theirs" -v r="$read_time" -v ok="$ours_kb" -v tk="$theirs_kb" 'BEGIN {
    printf "%-15s %9.3f %9.3f %7.2f %9.3f %9.2f %8.1f %8.1f\n", n, o, t, (t > 0 ? o / t : 0), r,
           (r > 0 ? o / r : 0), ok / 1024, tk / 1024 }'
done

# One frame more: the runs of the short and the long movie taken in turns, the fastest of
# each. A difference of medians moves by tens of microseconds a frame on a busy machine,
# mostly with ffmpeg's start of a tenth of a second; the fastest run is the one the other
# work disturbed least.
long=$((3 * frames))
echo
printf '%-15s %9s %9s %7s\n' movie ours_us ffmpeg_us ratio
for entry in "${movies[@]}"; do
  IFS='|' read -r name size options <<<"$entry"
  make_movies "$name" "$size" "$options" "$long"
  : >"$work/ours-short"; : >"$work/ours-long"; : >"$work/theirs-short"; : >"$work/theirs-long"
  for ((i = 0; i < runs; i++)); do
    play "$work/$name-$frames-played.avi" >>"$work/ours-short"
    play "$work/$name-$long-played.avi" >>"$work/ours-long"
    decode "$work/$name-$frames.avi" >>"$work/theirs-short"
    decode "$work/$name-$long.avi" >>"$work/theirs-long"
  done
  for run in ours-short ours-long theirs-short theirs-long; do
    declare "${run//-/_}=$(cut -d' ' -f1 "$work/$run" | sort -g | head -n1)"
  done
  awk -v n="$name" -v os="$ours_short" -v ol="$ours_long" -v ts="$theirs_short" -v tl="$theirs_long" \
    -v frames=$((long - frames)) 'BEGIN {
    o = 1e6 * (ol - os) / frames; t = 1e6 * (tl - ts) / frames
    printf "%-15s %9.1f %9.1f %7.2f\n", n, o, t, (t > 0 ? o / t : 0) }'
  rm -f "$work/$name-$long.avi" "$work/$name-$long-played.avi"
done
