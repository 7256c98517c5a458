#!/usr/bin/env bash
# The picture --convert shows, against FFmpeg's own decode of the source scaled the same way
# (scale=320:200:flags=bicubic), as PSNR over RGB, for each way of coding it that was tried:
# 8-bit frames on the movie's palette with each of paletteuse's ditherings (decoded by
# FFmpeg, then each colour taken to the VGA DAC's 6 bits as the screen shows it), and MS
# Video 1 16-bit (make_movie's coder at quality 100, played by the player and recorded, as
# it reduces true colour for mode 13h). Sources: testsrc2, and a natural clip, a slow zoom
# over a photograph-like rendered scene (emscripten's tests/screenshot.jpg, when installed).
#
#   bench/convert_quality.sh [BUILD_DIR]
#
# Needs ffmpeg.
# shellcheck source=bench/preamble.sh
. "$(dirname "$0")/preamble.sh"
built_programs "${1:-build/release}"
need ffmpeg "$player" "$make_movie"

ffmpeg -v error -f lavfi -i testsrc2=size=640x480:rate=15:duration=4 -c:v libx264 -crf 12 \
  "$work/testsrc2.mp4"
sources=(testsrc2)
photo=/usr/share/emscripten/tests/screenshot.jpg
if [ -f "$photo" ]; then
  ffmpeg -v error -loop 1 -i "$photo" -vf "zoompan=z='1+0.004*on':x='iw/2-iw/zoom/2':y='ih/2-ih/zoom/2':d=1:s=640x480:fps=15" \
    -frames:v 60 -c:v libx264 -crf 12 -pix_fmt yuv420p "$work/natural.mp4"
  sources+=(natural)
fi

scale="scale=320:200:flags=bicubic"
# v >> 2 widened back to 8 bits, as the screen shows a DAC register.
dac="lutrgb=r='trunc(val/4)*4+trunc(val/64)':g='trunc(val/4)*4+trunc(val/64)':b='trunc(val/4)*4+trunc(val/64)'"
psnr() {  # candidate frames (a movie, or numbered pictures), reference movie, extra filter on the candidate
  local rate=()
  case "$1" in *%*) rate=(-framerate 15) ;; esac  # an input option of picture sequences only
  ffmpeg -v info "${rate[@]}" -i "$1" -i "$2" -lavfi "[0:v]${3:-null},format=rgb24[a];[1:v]$scale,format=rgb24[b];[a][b]psnr" \
    -f null - 2>&1 | sed -n 's/.*PSNR r:.* average:\([0-9.inf]*\).*/\1/p'
}

printf '%-10s %-26s %7s\n' source candidate PSNR_dB
for s in "${sources[@]}"; do
  src="$work/$s.mp4"
  for dither in sierra2_4a floyd_steinberg bayer none; do
    "$make_movie" convert --dither=$dither "$src" "$work/$s-$dither.avi" >/dev/null
    printf '%-10s %-26s %7s\n' "$s" "8-bit palette, $dither" "$(psnr "$work/$s-$dither.avi" "$src" "$dac")"
  done
  # MS Video 1 16-bit through the player: its screens, the first frame's onwards.
  mkdir -p "$work/$s-frames"
  ffmpeg -v error -i "$src" -vf "$scale" "$work/$s-frames/%06d.png"
  "$make_movie" pictures --codec=msvc --depth=16 --quality=100 --fps=15 "$work/$s-frames/%06d.png" "$work/$s-msvc16.avi" >/dev/null
  "$player" --record="$work/$s-rec" "$work/$s-msvc16.avi" >/dev/null
  frames=$(ls "$work/$s-frames" | wc -l)
  # Captures 2 to frames + 1: the first is the cleared screen as mode 13h is set.
  mkdir -p "$work/$s-shown"
  for ((k = 1; k <= frames; k++)); do
    cp "$work/$s-rec/screen-$(printf %06d $((k + 1))).png" "$work/$s-shown/$(printf %06d $k).png"
  done
  printf '%-10s %-26s %7s\n' "$s" "MS Video 1 16-bit" "$(psnr "$work/$s-shown/%06d.png" "$src" null)"
done
