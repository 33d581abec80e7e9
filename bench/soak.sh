#!/usr/bin/env bash
# The long run: the real program with the real audio driver into a PulseAudio null sink on a private
# X display, used for an hour the way a user might: every preset clicked in turn, the chime-set
# editor opened, Setweaver sets made there and played, back to the presets, and random play
# switching presets on its own all along. Every ten seconds it writes the process's resident memory
# (VmRSS, VmHWM) and CPU time to mem.csv; at the end it prints the peak and final resident memory,
# the growth over the last half of the run, the CPU use and the dropouts heard in the recording
# (stretches of digital silence cutting into a ringing note, as an underrun leaves them).
#
# usage: soak.sh [--minutes N] [--out DIR] [--build DIR]
# Run it from the build folder's bench/ (it finds the program beside it) or pass --build.
# Needs Xvfb, xdotool, pulseaudio, pulseaudio-utils (parecord, pacat, pactl) and python3 with numpy.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/.." && pwd)
minutes=60 out=/tmp/aerolune-soak
while (($#)); do
  case $1 in
    --minutes) minutes=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    *) echo "soak: unknown option $1" >&2; exit 2 ;;
  esac
done
bench_name=soak
. "$here/bench_session.sh"
rpid= ppid=
cleanup() {
  [ -n "$ppid" ] && kill "$ppid" 2>/dev/null
  [ -n "$rpid" ] && kill "$rpid" 2>/dev/null
  session_end
}
trap cleanup EXIT

parecord --device=capture.monitor --file-format=wav "$out/audio.wav" & rpid=$!
sleep 1
"$program" >"$out/program.log" 2>&1 & ppid=$!
start=$(date +%s)
log() { echo "$(($(date +%s) - start)) $*" >>"$out/actions.log"; }

# The content origin of the program's visible window titled $1 (its menu bar, if it has one, sits
# above the content), or nothing when it does not show.
origin() {
  local w g
  for w in $(xdotool search --onlyvisible --pid "$ppid" 2>/dev/null); do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in "$1") ;; *) continue ;; esac
    g=$(xdotool getwindowgeometry --shell "$w") || continue
    eval "$g"
    echo "$X $((Y + $2))"; return
  done
}
# Clicks at content position x,y of the window titled $1 with a menu bar $2 high.
click() {
  local o; o=$(origin "$1" "$2")
  [ -n "$o" ] || { log "no window '$1'"; return 1; }
  set -- $o "$3" "$4"
  xdotool mousemove "$(($1 + $3))" "$(($2 + $4))" click 1
}
# The first cycle's steps are photographed (needs ImageMagick's import), to check the clicks land.
shot() { ((cycle == 0)) && command -v import >/dev/null && import -window root "$out/shot-$1.png" 2>/dev/null; }
presets=" " editor="Make Your Own Chimes" random="Random Play Settings" menu=18
# The twelve preset buttons' centres in the presets window.
buttons=("125 120" "125 170" "125 220" "125 270" "125 320" "125 370"
         "333 120" "333 170" "333 220" "333 270" "333 320" "333 370")

sample() {
  [ -r "/proc/$ppid/status" ] || return
  echo "$(($(date +%s) - start)),$(awk '/VmRSS/ {print $2}' "/proc/$ppid/status"),$(awk '/VmHWM/ {print $2}' "/proc/$ppid/status"),$(awk '{print $14 + $15}' "/proc/$ppid/stat")" >>"$out/mem.csv"
}
echo "seconds,rss_kb,hwm_kb,cpu_ticks" >"$out/mem.csv"
end=$((start + minutes * 60))
# Waits $1 seconds, sampling every ten, and stops early at the run's end.
pause() {
  local until=$(($(date +%s) + $1))
  while (($(date +%s) < until && $(date +%s) < end)); do
    (( ($(date +%s) - start) % 10 == 0 )) && sample
    sleep 1
  done
}

cycle=0
pause 6
# Random play on, every preset and the user's files in it, the shortest change speed.
if [ -n "$(origin "$presets" $menu)" ]; then
  click "$presets" $menu 495 169 && log "random play settings"; pause 2
  click "$random" 0 78 77 && log "random play on"; pause 1
  for y in 141 165 189 213 237 261; do
    click "$random" 0 81 $y; click "$random" 0 212 $y
  done
  click "$random" 0 81 300; log "random play boxes"; pause 1; shot random
  xdotool key --clearmodifiers ctrl+w; log "random play settings closed"
fi
while (($(date +%s) < end)); do
  for b in "${buttons[@]}"; do
    (($(date +%s) < end)) || break
    click "$presets" $menu $b && log "preset $b"
    pause 20
  done
  (($(date +%s) < end)) || break
  # The editor: two Setweaver sets, each played a while, then back to the presets.
  click "$presets" $menu 558 344 && log "editor"; pause 4
  click "$editor" $menu 446 408 && log "setweaver"; pause 2; shot editor; pause 23
  click "$editor" $menu $((380 + cycle * 17 % 150)) $((330 + cycle * 29 % 150)) && log "setweaver again"; pause 25
  click "$editor" $menu 613 212 && log "back to presets"; pause 4; shot presets
  cycle=$((cycle + 1))
done
sample
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$ppid/status")
kill -TERM "$ppid"; for _ in $(seq 50); do kill -0 "$ppid" 2>/dev/null || break; sleep 0.1; done
wait "$ppid" 2>/dev/null; ppid=
kill "$rpid" 2>/dev/null; wait "$rpid" 2>/dev/null; rpid=

"$python" - "$out" "$(getconf CLK_TCK)" "$here" <<'PY'
import csv, sys, wave
import numpy as np
out, tck, here = sys.argv[1], int(sys.argv[2]), sys.argv[3]
sys.path.insert(0, here)
from live_bench_analyse import dropouts
rows = [r for r in csv.DictReader(open(f'{out}/mem.csv'))]
t = np.array([int(r['seconds']) for r in rows]); rss = np.array([int(r['rss_kb']) for r in rows])
hwm = max(int(r['hwm_kb']) for r in rows); cpu = np.array([int(r['cpu_ticks']) for r in rows])
half = t >= t[-1] / 2
slope = np.polyfit(t[half], rss[half], 1)[0] * 3600 / 1024 if half.sum() > 2 else float('nan')
print(f'run: {t[-1] / 60:.1f} min; {open(f"{out}/actions.log").read().count(chr(10))} actions')
print(f'resident memory: peak (VmHWM) {hwm / 1024:.1f} MB, final {rss[-1] / 1024:.1f} MB, '
      f'growth over the second half {slope:+.2f} MB/hour')
warm = t >= 60
if warm.sum() > 1:
    secs = t[warm][-1] - t[warm][0]
    print(f'CPU after the first minute: {100 * (cpu[warm][-1] - cpu[warm][0]) / tck / secs:.2f} % of one core')
total = 0
with wave.open(f'{out}/audio.wav', 'rb') as w:
    rate, ch, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
    dtype = {2: np.int16, 4: np.int32}[width]
    chunk, heard, loud = rate * 60, 0, 0.0
    while True:
        raw = w.readframes(chunk)
        if not raw:
            break
        x = np.frombuffer(raw, dtype=dtype).astype(np.float64) / float(np.iinfo(dtype).max + 1)
        x = x.reshape(-1, ch)
        total += dropouts(x, rate)
        heard += len(x); loud = max(loud, np.abs(x).max())
print(f'recording: {heard / rate / 60:.1f} min, loudest {20 * np.log10(loud) if loud else float("-inf"):.1f} dBFS, '
      f'dropouts into digital silence: {total}')
PY
