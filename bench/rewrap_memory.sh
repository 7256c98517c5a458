#!/usr/bin/env bash
# Peak resident memory of a headless --rewrap run on a 300 MB movie laid out as ffmpeg lays
# its files out (chunks bare in 'movi', sound in chunks of its own), against the player on
# make_movie rewrap's file of it. The copy is made a record at a time, so the peak should
# stay near the plain run's, far below the movie's size. Then make_movie's own peaks on
# movies of the same size: pattern writing it, pictures writing 330 frames of one 640 x 480
# picture at 24 bits, rewrap from the file and from a pipe (spooled to disk beside the
# output). make_movie writes a record at a time too: each should stay far below 256 MiB.
# Last, movies of small frames with 256 MB of 96 kHz stereo sound: the tones, and WAV files
# of 8-bit and 16-bit samples from the file and through a pipe, read a chunk at a time.
#
#   bench/rewrap_memory.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build/release, RUNS to 3; the figure is the median of GNU time's
# peak (%M). Needs GNU time (Debian's time), python3 and about 1.6 GB in $TMPDIR.
# shellcheck source=bench/preamble.sh
. "$(dirname "$0")/preamble.sh"
built_programs "${1:-build/release}"
runs=${2:-3}
need /usr/bin/time python3 "$player" "$make_movie"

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

# make_movie, each run writing a file of some 300 MB.
tool_peak() {
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null 2>&1 </dev/null
    cat "$work/time"
  done | median
}
# The picture: the pattern's first frame, 640 x 480 at 24 bits, as a binary PPM.
"$make_movie" pattern --width=640 --height=480 --frames=1 --depth=24 "$work/one.avi" >/dev/null 2>&1
python3 - "$work/one.avi" "$work/picture.ppm" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = data.find(b'00db')
size = struct.unpack('<I', data[at + 4:at + 8])[0]
rows = [data[at + 8 + r * 1920:at + 8 + (r + 1) * 1920] for r in range(480)][::-1]
pixels = b''.join(bytes(v for p in range(640) for v in (row[3 * p + 2], row[3 * p + 1], row[3 * p])) for row in rows)
open(sys.argv[2], 'wb').write(b'P6\n640 480\n255\n' + pixels)
PY
pictures=()
for ((i = 0; i < 330; i++)); do pictures+=("$work/picture.ppm"); done
echo
printf '%-32s %9s\n' "make_movie run" peak_MiB
tool_peak "$make_movie" pattern --width=320 --height=200 --frames=4800 --fps=15 --codec=dib --depth=8 --layout=bare \
  --sound=tones --sound-rate=22050 "$work/again.avi" | awk '{ printf "%-32s %9.2f\n", "pattern (300 MB)", $1 / 1024 }'
tool_peak "$make_movie" pictures --depth=24 --sound=tones "${pictures[@]}" "$work/pictures.avi" |
  awk '{ printf "%-32s %9.2f\n", "pictures (290 MB)", $1 / 1024 }'
rm -f "$work/again.avi" "$work/pictures.avi"
tool_peak "$make_movie" rewrap "$work/bare.avi" "$work/copy.avi" |
  awk '{ printf "%-32s %9.2f\n", "rewrap bare.avi", $1 / 1024 }'
tool_peak sh -c 'cat "$0" | "$1" rewrap /dev/stdin "$2"' "$work/bare.avi" "$make_movie" "$work/copy.avi" |
  awk '{ printf "%-32s %9.2f\n", "rewrap from a pipe", $1 / 1024 }'

# WAV files of 96 kHz stereo, 256 MB of sound once 8-bit; their samples a sparse file's
# zeros, since what they are does not change what is held.
python3 - "$work" <<'PY'
import os, struct, sys
for bits in (8, 16):
    data = 256000000 * bits // 8
    fmt = struct.pack('<HHIIHH', 1, 2, 96000, 96000 * 2 * bits // 8, 2 * bits // 8, bits)
    head = (b'RIFF' + struct.pack('<I', 36 + data) + b'WAVE' + b'fmt ' + struct.pack('<I', 16) + fmt +
            b'data' + struct.pack('<I', data))
    with open(os.path.join(sys.argv[1], 'long-%d.wav' % bits), 'wb') as f:
        f.write(head)
        f.truncate(len(head) + data)
PY
small=(pattern --width=8 --height=8 --frames=20000 --fps=15)
tool_peak "$make_movie" "${small[@]}" --sound=tones --sound-rate=96000 --sound-channels=2 "$work/sound.avi" |
  awk '{ printf "%-32s %9.2f\n", "pattern, 256 MB of tones", $1 / 1024 }'
for bits in 8 16; do
  tool_peak "$make_movie" "${small[@]}" --sound="$work/long-$bits.wav" "$work/sound.avi" |
    awk -v bits=$bits '{ printf "%-32s %9.2f\n", "pattern, " bits "-bit WAV", $1 / 1024 }'
done
tool_peak bash -c 'cat "$0" | "$1" "${@:3}" --sound=/dev/stdin "$2"' "$work/long-8.wav" "$make_movie" \
  "$work/sound.avi" "${small[@]}" |
  awk '{ printf "%-32s %9.2f\n", "pattern, 8-bit WAV from a pipe", $1 / 1024 }'
rm -f "$work/sound.avi" "$work/long-8.wav" "$work/long-16.wav"
