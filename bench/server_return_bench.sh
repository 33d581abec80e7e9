#!/usr/bin/env bash
# What the program does when its sound server goes away and comes back, as a session restart, a
# crash of the server or an update does it: the real program rings in a private session, its
# PulseAudio is killed, kept away for a while and started again the same way. Prints what the
# program said on stderr and when, the whole process's CPU use and wake-ups while the server was
# gone, how long after the server's return the stream was back and the first strike was struck, and
# how many strikes were heard in the first seconds. Then the same with onset_bench's strikes through
# the note player, recorded after the return: onset error p50/p99 against the moments played. A
# freshly started server's null sink and its monitor deliver the first two seconds or so unevenly
# (the first onsets recorded are off by 100-170 ms and a few ms for a second more, whether the
# program reconnected or started with the server), so strikes count from 2.5 s after the server
# answered, and a control does the same with onset_bench started together with a fresh server. Last,
# a second output at another rate is made the default while onset_bench plays (headphones plugged
# in): whether the stream moved there, and the onset error heard on it.
#
# usage: server_return_bench.sh [--away SECONDS] [--out DIR] [--build DIR]
# Run it from the build folder's bench/ (it finds the program beside it) or pass --build.
# Needs what live_bench.sh needs.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/.." && pwd)
away=60 out=/tmp/aerolune-server-return-bench
while (($#)); do
  case $1 in
    --away) away=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    *) echo "server_return_bench: unknown option $1" >&2; exit 2 ;;
  esac
done
bench_name=server_return_bench
. "$here/bench_session.sh"
rpid= ppid=
cleanup() {
  [ -n "$rpid" ] && kill "$rpid" 2>/dev/null
  [ -n "$ppid" ] && kill "$ppid" 2>/dev/null
  session_end
}
trap cleanup EXIT

# 1. The whole program, ringing at its default settings.
AEROLUNE_NOTE_PROBE="$out/notes.txt" LD_PRELOAD="$probe" "$program" 2> >(stamped >"$out/stderr.txt") >/dev/null & ppid=$!
sleep 12
killed=$(now)
server_down
sleep 2 # the program has noticed
t0=$(now); c0=$(ticks "$ppid"); w0=$(wakeups "$ppid")
sleep "$away"
t1=$(now); c1=$(ticks "$ppid"); w1=$(wakeups "$ppid")
up_start=$(now)
server_up
up=$(now); up_boot=$(boot_ns)
parecord --device=capture.monitor --file-format=wav "$out/after.wav" & rpid=$!
sleep 12
kill "$rpid" 2>/dev/null; wait "$rpid" 2>/dev/null; rpid=
alive=no; kill -0 "$ppid" 2>/dev/null && alive=yes
stop "$ppid"; ppid=

tck=$(getconf CLK_TCK)
echo "program: server killed at +0.00 s, away ${away} s"
awk -v k="$killed" '{printf "  stderr at %+8.2f s: %s\n", $1 - k, substr($0, index($0, " ") + 1)}' "$out/stderr.txt"
awk -v c="$((c1 - c0))" -v w="$((w1 - w0))" -v t0="$t0" -v t1="$t1" -v tck="$tck" 'BEGIN {
  printf "  while the server was gone (%.0f s): cpu %.3f %% of one core, %.1f thread wake-ups a second\n",
    t1 - t0, 100 * c / tck / (t1 - t0), w / (t1 - t0) }'
awk -v k="$killed" -v s="$up_start" -v u="$up" 'BEGIN {
  printf "  server started again at %+.2f s, its socket answered at %+.2f s\n", s - k, u - k }'
back=$(awk '/sound is back/ {print $1; exit}' "$out/stderr.txt")
[ -n "$back" ] && awk -v b="$back" -v u="$up" 'BEGIN { printf "  stream back %.0f ms after the server answered\n", 1000 * (b - u) }'
first=$(awk -v u="$up_boot" '$1 ~ /^[0-9]+$/ && $1 > u {print $1; exit}' "$out/notes.txt" 2>/dev/null)
[ -n "$first" ] && awk -v f="$first" -v u="$up_boot" 'BEGIN { printf "  the engine'"'"'s first strike after it rendered %.0f ms after the server answered\n", (f - u) / 1e6 }'
"$python" - "$out/after.wav" "$here" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from live_bench_analyse import read_wav, onsets, dbfs
import numpy as np
audio, rate = read_wav(sys.argv[1])
heard = onsets(audio.mean(axis=1), rate) if len(audio) else []
peak = np.max(np.abs(audio)) if len(audio) else 0
print(f"  recorded after the return ({len(audio) / rate:.1f} s): {len(heard)} strikes heard, loudest {dbfs(peak):.1f} dBFS")
PY
echo "  program still running at the end: $alive"

# 2. Onsets through the note player across a loss and a return: strikes after the return, heard.
onset_seconds=$((30 + 8))
"$build/bench/onset_bench" --seconds "$onset_seconds" --out "$out/strikes.txt" >"$out/onset.log" 2>&1 & opid=$!
sleep 8
server_down
sleep 6
server_up
back_ms=$(mono_ms)
parecord --device=capture.monitor --file-format=wav "$out/onsets.wav" & rpid=$!
wait "$opid"
sleep 0.5; kill "$rpid" 2>/dev/null; wait "$rpid" 2>/dev/null; rpid=

# The control: a fresh server, recorded at once, with onset_bench started with it.
server_down
sleep 1
server_up
fresh_ms=$(mono_ms)
parecord --device=capture.monitor --file-format=wav "$out/fresh.wav" & rpid=$!
"$build/bench/onset_bench" --seconds 30 --out "$out/strikes-fresh.txt" >"$out/onset-fresh.log" 2>&1
sleep 0.5; kill "$rpid" 2>/dev/null; wait "$rpid" 2>/dev/null; rpid=

# 3. Headphones plugged in: another output, at another rate, becomes the default while it plays.
pactl load-module module-null-sink sink_name=phones rate=48000 >/dev/null
"$build/bench/onset_bench" --seconds 24 --out "$out/strikes-phones.txt" >"$out/onset-phones.log" 2>&1 & opid=$!
parecord --device=phones.monitor --rate=48000 --file-format=wav "$out/phones.wav" & rpid=$!
sleep 6
moved_ms=$(mono_ms)
pactl set-default-sink phones
sleep 1
pactl list sink-inputs >"$out/sink-inputs.txt" 2>&1
wait "$opid"
sleep 0.5; kill "$rpid" 2>/dev/null; wait "$rpid" 2>/dev/null; rpid=
sinks=$(pactl list short sinks | awk '{print $1, $2 "(" $6 ")"}')

"$python" - "$out" "$here" "$back_ms" "$moved_ms" "$sinks" "$fresh_ms" <<'PY'
import os, re, sys
sys.path.insert(0, sys.argv[2])
from live_bench_analyse import onset_report
out, back_ms, moved_ms, fresh_ms = sys.argv[1], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[6])

def report(what, strikes_file, wav, after_ms):
    onset_report(what, os.path.join(out, strikes_file), os.path.join(out, wav), after_ms)

for line in open(os.path.join(out, 'onset.log')):
    if line.startswith('aerolune:'):
        print('onset_bench said: ' + line.rstrip())
report('onsets after the return (strikes from 2.5 s after the server answered)', 'strikes.txt', 'onsets.wav',
       back_ms + 2500)
report('control, a fresh server with onset_bench started with it (strikes from 2.5 s after it answered)',
       'strikes-fresh.txt', 'fresh.wav', fresh_ms + 2500)
# The note player's stream: the sink input named after the program.
on = set()
for block in open(os.path.join(out, 'sink-inputs.txt')).read().split('Sink Input #')[1:]:
    if 'application.name = "Aerolune"' in block:
        on |= set(re.findall(r'Sink: (\d+)', block))
sinks = dict(l.split() for l in sys.argv[5].splitlines() if l.strip())
print('default output changed to "phones" (48000 Hz) while the stream played on "capture" (44100 Hz); now it plays on',
      ', '.join(sinks.get(s, s) for s in sorted(on)) or 'nothing')
report('onsets on the new output (strikes from 1 s after the change)', 'strikes-phones.txt', 'phones.wav', moved_ms + 1000)
PY
