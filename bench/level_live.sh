#!/usr/bin/env bash
# How loud the real program is, heard as a user hears it: the program with the real audio driver
# into a PulseAudio null sink on a private X display, started with default settings. It plays on
# its own for a while, then every preset button is clicked in turn and heard for a while. From the
# recording it prints the start-up chord's peak and, at default settings and for each preset, the
# loud seconds: the 90th percentile of the peaks of each second, in dBFS (and the 10th, the soft
# seconds, at default settings).
#
# usage: level_live.sh [--default-seconds N] [--preset-seconds N] [--out DIR] [--build DIR]
# Run it from the build folder's bench/ (it finds the program beside it) or pass --build.
# Needs Xvfb, xdotool, pulseaudio, pulseaudio-utils (parecord, pacat, pactl) and python3 with numpy.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/.." && pwd)
default_seconds=60 preset_seconds=14 out=/tmp/aerolune-level-live
while (($#)); do
  case $1 in
    --default-seconds) default_seconds=$2; shift 2 ;;
    --preset-seconds) preset_seconds=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    *) echo "level_live: unknown option $1" >&2; exit 2 ;;
  esac
done
bench_name=level_live
. "$here/bench_session.sh"
rpid= ppid=
cleanup() { [ -n "$ppid" ] && kill "$ppid" 2>/dev/null; [ -n "$rpid" ] && kill "$rpid" 2>/dev/null; session_end; }
trap cleanup EXIT

# A first short run writes the preferences of a fresh start, so the measured run is an ordinary one.
"$program" >"$out/prime.log" 2>&1 & ppid=$!
sleep 5; stop "$ppid"; ppid=

parecord --device=capture.monitor --file-format=wav "$out/audio.wav" & rpid=$!
sleep 1
rec_ns=$(date +%s%N)
"$program" >"$out/program.log" 2>&1 & ppid=$!
start_ns=$(date +%s%N)

# Clicks at content position x,y of the presets window (its menu bar, 18 high, above the content).
click() {
  local w g
  for w in $(xdotool search --onlyvisible --pid "$ppid" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = " " ] || continue
    g=$(xdotool getwindowgeometry --shell "$w") || continue
    eval "$g"
    xdotool mousemove "$((X + $1))" "$((Y + 18 + $2))" click 1
    return 0
  done
  return 1
}
# The presets in the table's order, and their buttons' centres in the presets window.
names=("warm winds" "zen garden" "crystal" "bamboo grove" "forest chimes" "tribal"
       "twilight" "firefly" "silver" "deep wood" "morning mist" "shadow bells")
buttons=("125 120" "125 170" "125 220" "125 270" "125 320" "125 370"
         "333 120" "333 170" "333 220" "333 270" "333 320" "333 370")

sleep "$default_seconds"
: >"$out/clicks.txt"
for i in "${!names[@]}"; do
  if click ${buttons[$i]}; then
    echo "$(($(date +%s%N) - start_ns)) ${names[$i]}" >>"$out/clicks.txt"
  else
    echo "level_live: no presets window to click" >&2
  fi
  sleep "$preset_seconds"
done
stop "$ppid"; ppid=
kill "$rpid" 2>/dev/null; wait "$rpid" 2>/dev/null; rpid=

"$python" - "$out" "$((start_ns - rec_ns))" "$default_seconds" "$preset_seconds" <<'PY'
import sys, wave
import numpy as np
out, start_offset_ns, default_s, preset_s = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
w = wave.open(out + '/audio.wav')
rate, channels = w.getframerate(), w.getnchannels()
x = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').astype(np.float64) / 32768.0
x = np.abs(x.reshape(-1, channels)).max(axis=1)
# The null sink's monitor delivers its first samples late, so the recording is placed by the
# start-up chord: its first note is struck 400 ms after start and heard about 150 ms later.
loud = np.nonzero(x > 10 ** (-70 / 20))[0]
if len(loud) == 0:
    print('level_live: the recording is silent'); sys.exit(1)
chord = loud[0] / rate
zero = chord - 0.55  # the program's start, in the recording
def db(a):
    return 20 * np.log10(max(a, 1e-9))
def seconds(t0, t1):
    a, b = int((zero + t0) * rate), int((zero + t1) * rate)
    return [x[i:i + rate].max() for i in range(max(a, 0), min(b, len(x)) - rate + 1, rate)]
def p(vals, q):
    return db(np.percentile(vals, q)) if vals else float('nan')
print('start-up chord peak      %6.1f dBFS' % db(x[int(chord * rate):int((chord + 2.5) * rate)].max()))
d = seconds(4, default_s)
print('default settings         loud seconds %6.1f dBFS, soft seconds %6.1f dBFS (%d s heard)' % (p(d, 90), p(d, 10), len(d)))
clicks = [l.split(' ', 1) for l in open(out + '/clicks.txt').read().splitlines()]
figures = []
for ns, name in clicks:
    t = int(ns) / 1e9
    v = seconds(t + 1, t + preset_s)
    figures.append(p(v, 90))
    print('%-24s loud seconds %6.1f dBFS' % (name, figures[-1]))
if figures:
    print('presets: loud seconds from %.1f to %.1f dBFS, %.1f dB apart; loudest moment %.1f dBFS'
          % (min(figures), max(figures), max(figures) - min(figures), db(x.max())))
PY
