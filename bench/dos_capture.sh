#!/usr/bin/env bash
# The paced demo as a person sees it on DOS: DOSBox's own video capture (one picture each
# refresh, about 70 a second) of TRELUMO.EXE playing the demo with sound, held against the
# virtual PC's recording of the same movie. Every one of the demo's frames must show whole
# in some captured picture, and each must first show one frame period (1/15 s) after the one
# before, to within 12 ms and the capture's own step of one refresh.
#
#   bench/dos_capture.sh [BUILD_DIR] [CYCLES]
#
# BUILD_DIR defaults to build/release, CYCLES to 30000. At the README's 10,000 the first
# frame, a key frame drawn over three refreshes there, stands whole for about one refresh
# before the second is drawn over it (the schedule starts before the first frame is read),
# and now and then that refresh is the picture DOSBox takes some 50 ms after the player's own
# mode set, which holds rows of no screen: the capture then misses the first frame (2 runs of
# 32). At 30,000 the first frame showed whole in two pictures or more in each of 15 runs.
# DOSBox 0.74 starts the capture from a hotkey (Ctrl-Alt-F5), pressed here by xdotool in an
# Xvfb display whose X keyboard map is told not to take Ctrl-Alt-F5 as a switch of virtual
# terminal. Exits 0 when the check holds, 1 when it does not, 2 when a tool is missing.
# shellcheck source=bench/preamble.sh
. "$(dirname "$0")/preamble.sh"
built_programs "${1:-build/release}"
cycles=${2:-30000}
need dosbox Xvfb xdotool setxkbmap ffmpeg ffprobe python3 "$dos/TRELUMO.EXE" "$player" "$demo"

mkdir "$work/c" "$work/captures"
cp "$dos/TRELUMO.EXE" "$work/c/TRELUMO.EXE"
cp "$demo" "$work/c/DEMO.AVI"
# MODE13.COM (mov ax,0013h; int 10h; int 20h) puts the screen in mode 13h before the player
# starts. DOSBox begins a new capture file when the screen's size changes, and that file's
# first pictures come some 60 ms late, long enough to lose a first frame that follows the
# mode set at once; with the size already 320 x 200 the capture runs on across the player's
# own mode set.
printf '\xb8\x13\x00\xcd\x10\xcd\x20' >"$work/c/MODE13.COM"
"$player" --record="$work/recording" "$demo" >/dev/null

cat >"$work/dosbox.conf" <<CONF
[sdl]
output=surface
usescancodes=false
[dosbox]
machine=svga_s3
memsize=16
captures=$work/captures
[render]
frameskip=0
[cpu]
core=normal
cputype=386
cycles=fixed $cycles
[mixer]
nosound=false
rate=22050
[sblaster]
sbtype=sbpro2
sbbase=220
irq=5
dma=1
hdma=5
oplmode=none
[speaker]
pcspeaker=false
[dos]
xms=true
ems=false
umb=false
[autoexec]
mount c "$work/c"
c:
set BLASTER=A220 I5 D1 T4
MODE13
pause
TRELUMO DEMO.AVI
exit
CONF

# In the X display: the capture starts while DOSBox waits at PAUSE (in mode 13h), a key starts the
# movie, and Enter, pressed until DOSBox has gone, answers the player's key wait at the end.
cat >"$work/session.sh" <<'SESSION'
set -u
work=$1
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy HOME="$work" dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 &
dosbox=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --name DOSBox 2>/dev/null | tail -1)
  [ -n "$window" ] && break
  kill -0 "$dosbox" 2>/dev/null || exit 1
  sleep 0.1
done
[ -n "$window" ] || { kill "$dosbox"; exit 1; }
setxkbmap -option srvrkeys:none
sleep 1
xdotool mousemove --window "$window" 20 20
xdotool windowfocus "$window"
xdotool key ctrl+alt+F5
sleep 0.5
xdotool key space
sleep 8
for _ in $(seq 30); do
  kill -0 "$dosbox" 2>/dev/null || break
  xdotool key Return
  sleep 2
done
kill "$dosbox" 2>/dev/null
wait "$dosbox"
exit 0
SESSION
start_xvfb 800x600x24
DISPLAY=$display timeout 120 bash "$work/session.sh" "$work" \
  || { echo "dos_capture.sh: the DOSBox session failed" >&2; cat "$work/dosbox.log" >&2; exit 1; }

# The captured pictures of mode 13h, and the recording's screens, as raw RGB.
capture=
for file in "$work"/captures/*.avi; do
  size=$(ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=p=0 "$file")
  [ "$size" = "320,200" ] && capture=$file
done
[ -n "$capture" ] || { echo "dos_capture.sh: no capture of mode 13h was written" >&2; exit 1; }
rate=$(ffprobe -v error -select_streams v -show_entries stream=r_frame_rate -of csv=p=0 "$capture")
ffmpeg -v error -i "$capture" -f rawvideo -pix_fmt rgb24 "$work/captured.rgb"
ffmpeg -v error -i "$work/recording/screen-%06d.png" -f rawvideo -pix_fmt rgb24 "$work/recorded.rgb"

python3 - "$work/recorded.rgb" "$work/captured.rgb" "$rate" <<'CHECK'
import hashlib
import sys
from fractions import Fraction

picture = 320 * 200 * 3
# Both sides widen the DAC's 6-bit values to 8 bits, perhaps differently: compare the top 6.
six_bits = bytes(v & 0xFC for v in range(256))

def pictures(path):
    with open(path, "rb") as f:
        while chunk := f.read(picture):
            yield hashlib.sha1(chunk.translate(six_bits)).digest()

# The demo's screens in order: the recording repeats a screen at every key test. The first is
# the screen as the player's own mode set cleared it, taken at the first frame's key test: the
# first frame is never held back, so that screen stands only while the first chunks are read,
# a refresh or less, and whether a whole refresh falls inside it is the luck of where in a
# refresh the key that starts the player is pressed. It is known, not required; the frames
# after it are what must show whole.
screens = []
for digest in pictures(sys.argv[1]):
    if not screens or screens[-1] != digest:
        screens.append(digest)
frames = len(screens) - 1
index = {digest: n for n, digest in enumerate(screens)}
refresh_ms = 1000 / Fraction(sys.argv[3])

first_shown = {}
torn = 0
for n, digest in enumerate(pictures(sys.argv[2])):
    if digest in index:
        first_shown.setdefault(index[digest], n * refresh_ms)
    else:
        torn += 1
missing = [n for n in range(1, frames + 1) if n not in first_shown]
shown = [n for n in range(1, frames + 1) if n in first_shown]
# The first frame shows whole only once it is drawn, its read and its draw (a key frame) after
# the schedule was set, so the step from it to the second is shorter than a period by that
# much; the steps between paced frames are held to the period.
steps = [(b, float(first_shown[b] - first_shown[a])) for a, b in zip(shown, shown[1:]) if a > 1]
period = 1000 / 15
limit = 12 + float(refresh_ms)
uneven = [(n, round(s)) for n, s in steps if abs(s - period) > limit]
print(f"frames shown whole: {len(shown)} of {frames}; cleared screen before the first frame "
      f"{'shown' if 0 in first_shown else 'not shown'} whole; captured pictures matching no "
      f"screen (torn or between): {torn}")
if steps:
    print(f"steps between first showings: {min(s for _, s in steps):.0f} to "
          f"{max(s for _, s in steps):.0f} ms (1/15 s is {period:.1f}; allowed {limit:.1f} "
          f"either way)")
if missing:
    print(f"frames never shown whole: {missing}")
if uneven:
    print(f"steps out of bounds (frame, ms after the one before): {uneven}")
sys.exit(1 if missing or uneven else 0)
CHECK
