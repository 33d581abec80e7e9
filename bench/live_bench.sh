#!/usr/bin/env bash
# The live benchmark: the real program, with the real audio driver, into a PulseAudio null sink on a
# private X display, as a user would run it. Prints the whole process's CPU use in % of one core
# (from /proc/<pid>/stat, after a warm-up), its peak resident memory (VmHWM), when the start-up
# chord's first note sounded, and the loudest moment heard. Then plays strikes through the same
# note player (onset_bench) and compares the onsets heard with the moments they were played:
# onset error p50/p99.
#
# usage: live_bench.sh [--wind 42..110] [--volume 30..120] [--paused] [--seconds N] [--warmup N]
#                      [--onset-seconds N (0: skip)] [--onset-hand none|immediate|switching]
#                      [--out DIR] [--build DIR]
# --onset-hand: onset_bench's strikes with an immediate player beside them (the stream's small
# buffer, as while the editor shows), or one that switches in turn (see onset_bench.cpp).
# Run it from the build folder's bench/ (it finds the program beside it) or pass --build.
# Needs Xvfb, xdotool, pulseaudio, pulseaudio-utils (parecord, pacat, pactl) and python3 with numpy.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/.." && pwd)
wind=76 volume=75 paused=0 seconds=60 warmup=10 onset_seconds=30 onset_hand=none out=/tmp/aerolune-live-bench
while (($#)); do
  case $1 in
    --wind) wind=$2; shift 2 ;;
    --volume) volume=$2; shift 2 ;;
    --paused) paused=1; shift ;;
    --seconds) seconds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --onset-seconds) onset_seconds=$2; shift 2 ;;
    --onset-hand) onset_hand=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    *) echo "live_bench: unknown option $1" >&2; exit 2 ;;
  esac
done
bench_name=live_bench
. "$here/bench_session.sh"
rpid=
cleanup() { [ -n "$rpid" ] && kill "$rpid" 2>/dev/null; session_end; }
trap cleanup EXIT

# A first short run writes the preferences file of a fresh start; the settings under test are then
# written into it (the last two words: volume and wind), so the measured run starts from them.
"$program" >"$out/prime.log" 2>&1 & ppid=$!
sleep 5; stop "$ppid"
prefs="$XDG_CONFIG_HOME/Aerolune_Preferences.alp"
[ -s "$prefs" ] || { echo "live_bench: the first run wrote no preferences" >&2; exit 1; }
"$python" - "$prefs" "$volume" "$wind" <<'PY'
import struct, sys
path, volume, wind = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = bytearray(open(path, 'rb').read())
data[-8:] = struct.pack('>ii', volume, wind)
open(path, 'wb').write(data)
PY

parecord --device=capture.monitor --file-format=wav "$out/audio.wav" & rpid=$!
sleep 1
start_ns=$(date +%s%N)
AEROLUNE_NOTE_PROBE="$out/notes.txt" LD_PRELOAD="$probe" "$program" >"$out/program.log" 2>&1 & ppid=$!
pulse_pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
at() { # sleep until $1 seconds after the program started
  local wait_s; wait_s=$(awk -v s="$start_ns" -v t="$1" -v n="$(date +%s%N)" 'BEGIN{printf "%.3f", (s/1e9+t)-n/1e9}')
  case $wait_s in -*) ;; *) sleep "$wait_s" ;; esac
}
if ((paused)); then
  at 4
  w=$(xdotool search --onlyvisible --pid "$ppid" 2>/dev/null | head -1)
  [ -n "$w" ] && xdotool windowfocus --sync "$w" 2>/dev/null
  xdotool key --clearmodifiers ctrl+period
fi
at 3; pactl list sink-inputs >"$out/sink-inputs.txt" 2>&1
at "$warmup"
t0=$(date +%s%N); c0=$(ticks "$ppid"); s0=$(ticks "$pulse_pid")
for t in /proc/$ppid/task/*; do echo "$(cat "$t/comm") $(awk '{print $14 + $15}' "$t/stat")"; done >"$out/threads0.txt"
at "$seconds"
t1=$(date +%s%N); c1=$(ticks "$ppid"); s1=$(ticks "$pulse_pid")
for t in /proc/$ppid/task/*; do echo "$(cat "$t/comm") $(awk '{print $14 + $15}' "$t/stat")"; done >"$out/threads1.txt"
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$ppid/status")
started=$(awk '{print $22}' "/proc/$ppid/stat")
stop "$ppid"
kill "$rpid" 2>/dev/null; wait "$rpid" 2>/dev/null; rpid=
tck=$(getconf CLK_TCK)

if ((onset_seconds > 0)); then
  parecord --device=capture.monitor --file-format=wav "$out/onsets.wav" & rpid=$!
  sleep 1
  "$build/bench/onset_bench" --seconds "$onset_seconds" --out "$out/strikes.txt" --hand "$onset_hand" \
    >"$out/onset.log" 2>&1
  sleep 1; kill "$rpid" 2>/dev/null; wait "$rpid" 2>/dev/null; rpid=
fi

"$python" "$here/live_bench_analyse.py" --out "$out" --wind "$wind" --volume "$volume" --paused "$paused" \
  --cpu-ticks $((c1 - c0)) --server-ticks $((s1 - s0)) --elapsed-ns $((t1 - t0)) --clk-tck "$tck" \
  --hwm-kb "$hwm" --started-ticks "$started"
