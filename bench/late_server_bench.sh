#!/usr/bin/env bash
# What the program does when it starts before its sound server (a login where the program comes up
# first, a server restarting while it starts), in four parts:
#  1. The real program is started in a private session whose PulseAudio is not running, and the
#     server is started --late seconds later as bench_session.sh starts it. Prints what the program
#     said on stderr and when, how long after the server answered the stream was back, the engine's
#     first strike was rendered (the note probe) and the first sound was heard in the recording of
#     the server's output (timed_record.py puts the recording on the system's clock), and how many
#     strikes were heard. Then the same with the program started right after a fresh server, as a
#     control: a freshly started null sink starts its first streams only as it wakes, up to 2 s
#     later, whoever connects.
#  2. onset_bench started with no server and the server started --late seconds later: the onset
#     error of its strikes from 2.5 s after the server answered (a freshly started server's null
#     sink delivers its first two seconds or so unevenly, see server_return_bench.sh), and the same
#     with onset_bench started together with a fresh server, as a control.
#  3. The server killed a random moment within --kill-within seconds after the program starts (so
#     that it dies while the program opens its stream, or just after), started again 2 s later,
#     --tries times: what the program said, and how many strikes were heard in the 8 s after.
#  4. The program for --idle seconds with no server at all, after a 10 s warm-up: the whole
#     process's CPU (the scheduler's count, and /proc ticks) and each thread's, thread wake-ups a
#     second, resident memory, and how long it takes to quit on SIGTERM. Then the same with a
#     server that was there at the start and went away 5 s later, to compare.
#
# usage: late_server_bench.sh [--late SECONDS] [--tries N] [--kill-within SECONDS] [--idle SECONDS]
#                             [--parts 1234] [--out DIR] [--build DIR]
# --parts names the parts to run (all four unless said). Run it from the build folder's bench/ (it
# finds the program beside it) or pass --build. Needs what live_bench.sh needs.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/.." && pwd)
late=3 tries=10 kill_within=1 idle=60 parts=1234 out=/tmp/aerolune-late-server-bench
while (($#)); do
  case $1 in
    --late) late=$2; shift 2 ;;
    --tries) tries=$2; shift 2 ;;
    --kill-within) kill_within=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --parts) parts=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    *) echo "late_server_bench: unknown option $1" >&2; exit 2 ;;
  esac
done
bench_name=late_server_bench
. "$here/bench_session.sh"
rpid= ppid= opid=
cleanup() {
  [ -n "$rpid" ] && kill -TERM "$rpid" 2>/dev/null
  [ -n "$ppid" ] && kill "$ppid" 2>/dev/null
  [ -n "$opid" ] && kill "$opid" 2>/dev/null
  session_end
}
trap cleanup EXIT
# The system's boot clock (the note probe's and timed_record.py's) less its wall clock, in ns.
boot_offset=$("$python" -c 'import time; print(time.clock_gettime_ns(time.CLOCK_BOOTTIME) - time.time_ns())')
server_down
part() { [[ $parts == *$1* ]]; }

# 1. The whole program, started with no server and the server $3 seconds later; or, with 0, a
# fresh server started and the program right after it (the control: a normal start on a server as
# fresh). $2 "awake": the server is started with the program, but answers at the program's address
# only $3 seconds later, by when its output is awake (as a sound card's would be at once), so the
# figures are the program's own. Its output is recorded from the moment the server answers.
first_sound() {
  local dir=$out/$1 how=$2 delay=$3 started up_start up alive
  mkdir -p "$dir"
  server_down
  if [ "$delay" = 0 ]; then up_start=$(now); server_up; up=$(now); fi
  if [ "$how" = awake ]; then
    # A private address of its own meanwhile; the sink is kept awake from the start.
    PULSE_SERVER=unix:$out/awake.socket server_up "module-native-protocol-unix socket=$out/awake.socket"
  fi
  started=$(now)
  AEROLUNE_NOTE_PROBE="$dir/notes.txt" LD_PRELOAD="$probe" "$program" \
    2> >(stamped >"$dir/stderr.txt") >/dev/null & ppid=$!
  if [ "$delay" != 0 ]; then
    sleep "$delay"
    up_start=$(now)
    if [ "$how" = awake ]; then
      PULSE_SERVER=unix:$out/awake.socket pactl load-module module-native-protocol-unix >/dev/null
    else
      server_up
    fi
    up=$(now)
  fi
  "$python" "$here/timed_record.py" capture.monitor 44100 "$dir/rec" & rpid=$!
  sleep 12
  kill -TERM "$rpid" 2>/dev/null; wait "$rpid" 2>/dev/null; rpid=
  alive=no; kill -0 "$ppid" 2>/dev/null && alive=yes
  stop "$ppid"; ppid=
  sleep 0.2 # the last stderr line is stamped
  "$python" - "$dir" "$here" "$started" "$up_start" "$up" "$boot_offset" "$delay" "$alive" "$how" <<'PY'
import os, sys
import numpy as np
sys.path.insert(0, sys.argv[2])
from audition_bench import read_recording
from live_bench_analyse import onsets
out = sys.argv[1]
started, up_start, up = (float(v) for v in sys.argv[3:6])
boot_offset, delay, alive, how = int(sys.argv[6]), float(sys.argv[7]), sys.argv[8], sys.argv[9]
up_boot = up * 1e9 + boot_offset
if how == 'awake':
    print(f"program started with no sound server; a server started with it, its output awake, answered at"
          f" its address {up - started:+.2f} s later (asked {delay:g} s)")
elif delay > 0:
    print(f"program started with no sound server; the server started {up_start - started:.2f} s later"
          f" (asked {delay:g} s) and answered at {up - started:+.2f} s")
else:
    print(f"control: a fresh server, answering {started - up:.2f} s before the program started")
back = None
for line in open(os.path.join(out, 'stderr.txt')):
    at, _, said = line.rstrip('\n').partition(' ')
    print(f"  stderr at {float(at) - started:+6.2f} s: {said}")
    if 'sound is back' in said and back is None:
        back = float(at)
if back is not None:
    print(f"  stream back {1000 * (back - up):.0f} ms after the server answered")
probe_path = os.path.join(out, 'notes.txt')
probe = [l.split() for l in open(probe_path)] if os.path.exists(probe_path) else []
noteons = [int(f[0]) for f in probe if f and f[0] not in ('sfload', 'input')]
struck = sorted(t for t in noteons if t > up_boot)
if delay > 0:
    print(f"  note-ons rendered before the server answered: {len(noteons) - len(struck)}")
if struck:
    print(f"  the first note-on rendered: {(struck[0] - up_boot) / 1e6:.0f} ms after the server answered")
stereo, mono, produced = read_recording(out, 44100)
loud = np.flatnonzero(np.abs(mono) > 10 ** (-60 / 20))
if len(loud):
    print(f"  first sound heard (above -60 dBFS): {(produced(loud[0]) - up_boot) / 1e6:.0f} ms after the server answered;"
          f" strikes heard in the {len(mono) / 44100:.1f} s recorded: {len(onsets(mono, 44100))}")
else:
    print(f"  nothing heard in the {len(mono) / 44100:.1f} s recorded")
print(f"  program still running at the end: {alive}")
PY
}
if part 1; then
  first_sound late cold "$late"
  first_sound fresh cold 0
  first_sound awake awake "$late"
fi

# 2. onset_bench's strikes through the note player, started with no server.
if part 2; then
server_down
"$build/bench/onset_bench" --seconds $((late + 36)) --out "$out/strikes.txt" >"$out/onset.log" 2>&1 & opid=$!
sleep "$late"
server_up
back_ms=$(mono_ms)
parecord --device=capture.monitor --file-format=wav "$out/onsets.wav" & rpid=$!
wait "$opid"; opid=
sleep 0.5; kill "$rpid" 2>/dev/null; wait "$rpid" 2>/dev/null; rpid=
# The control: a fresh server, recorded at once, with onset_bench started with it.
server_down
sleep 1
server_up
fresh_ms=$(mono_ms)
parecord --device=capture.monitor --file-format=wav "$out/fresh.wav" & rpid=$!
"$build/bench/onset_bench" --seconds 30 --out "$out/strikes-fresh.txt" >"$out/onset-fresh.log" 2>&1
sleep 0.5; kill "$rpid" 2>/dev/null; wait "$rpid" 2>/dev/null; rpid=
"$python" - "$out" "$here" "$back_ms" "$fresh_ms" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[2])
from live_bench_analyse import onset_report
out, back_ms, fresh_ms = sys.argv[1], float(sys.argv[3]), float(sys.argv[4])
for line in open(os.path.join(out, 'onset.log')):
    if line.startswith('aerolune:') or line.startswith('onset_bench:'):
        print('onset_bench, started with no server, said: ' + line.rstrip())
onset_report('onsets, started with no server (strikes from 2.5 s after the server answered)',
             os.path.join(out, 'strikes.txt'), os.path.join(out, 'onsets.wav'), back_ms + 2500)
onset_report('control, a fresh server with onset_bench started with it (strikes from 2.5 s after it answered)',
             os.path.join(out, 'strikes-fresh.txt'), os.path.join(out, 'fresh.wav'), fresh_ms + 2500)
PY
fi

# 3. The server dies while the program starts, and comes back.
part 3 || tries=0
((tries > 0)) && echo "the server killed within ${kill_within} s of the program's start, started again 2 s later:"
for ((i = 1; i <= tries; i++)); do
  server_down
  server_up
  sleep 1
  pause=$("$python" -c "import random; print(f'{random.uniform(0, $kill_within):.3f}')")
  started=$(now)
  "$program" 2> >(stamped >"$out/die-$i.txt") >/dev/null & ppid=$!
  sleep "$pause"
  killed=$(now)
  server_down
  sleep 2
  server_up
  parecord --device=capture.monitor --file-format=wav "$out/die-$i.wav" & rpid=$!
  sleep 8
  kill "$rpid" 2>/dev/null; wait "$rpid" 2>/dev/null; rpid=
  stop "$ppid"; ppid=
  sleep 0.2
  "$python" - "$out/die-$i.txt" "$out/die-$i.wav" "$here" "$started" "$killed" "$i" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
from live_bench_analyse import read_wav, onsets
started, killed = float(sys.argv[4]), float(sys.argv[5])
said = []
for line in open(sys.argv[1]):
    at, _, text = line.rstrip('\n').partition(' ')
    said.append(f"{float(at) - started:+.2f} s {text.removeprefix('aerolune: ')!r}")
audio, rate = read_wav(sys.argv[2])
heard = onsets(audio.mean(axis=1), rate) if len(audio) else []
print(f"  try {sys.argv[6]}: killed {1000 * (killed - started):.0f} ms after the start; said: "
      + ('; '.join(said) or 'nothing') + f"; strikes heard in the 8 s after it came back: {len(heard)}")
PY
done

# 4. No server at all; then, to compare, the loss the stream already survived: a server there at
# the start that goes away 5 s later. $1: "none" or "gone".
idle_run() {
  local how=$1 started t0 t1 c0 c1 k0 k1 w0 w1 hwm rss threads asked ended code
  server_down
  [ "$how" = gone ] && server_up
  "$program" 2> >(stamped >"$out/idle-$how.txt") >/dev/null & ppid=$!
  started=$(now)
  if [ "$how" = gone ]; then sleep 5; server_down; sleep 5; else sleep 10; fi
  # Each thread's CPU time in ns, by name.
  threads_ns() { for t in /proc/"$ppid"/task/*; do printf '%s %s\n' "$(tr ' ' _ <"$t/comm")" "$(awk '{print $1}' "$t/schedstat")"; done; }
  threads_ns >"$out/threads-$how-0.txt"
  t0=$(now); c0=$(cpu_ns "$ppid"); k0=$(ticks "$ppid"); w0=$(wakeups "$ppid")
  sleep "$idle"
  t1=$(now); c1=$(cpu_ns "$ppid"); k1=$(ticks "$ppid"); w1=$(wakeups "$ppid")
  threads_ns >"$out/threads-$how-1.txt"
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$ppid/status"); rss=$(awk '/VmRSS/ {print $2}' "/proc/$ppid/status")
  threads=$(ls "/proc/$ppid/task" | wc -l)
  asked=$(now)
  kill -TERM "$ppid"
  for _ in $(seq 1000); do kill -0 "$ppid" 2>/dev/null || break; sleep 0.01; done
  ended=$(now)
  wait "$ppid"; code=$?; ppid=
  sleep 0.2
  if [ "$how" = gone ]; then
    echo "a server there at the start and gone 5 s later, ${idle} s after it went and 5 s more:"
  else
    echo "no sound server at all, ${idle} s after a 10 s warm-up:"
  fi
  awk -v s="$started" '{printf "  stderr at %+6.2f s: %s\n", $1 - s, substr($0, index($0, " ") + 1)}' "$out/idle-$how.txt"
  awk -v c="$((c1 - c0))" -v k="$((k1 - k0))" -v w="$((w1 - w0))" -v t0="$t0" -v t1="$t1" -v tck="$(getconf CLK_TCK)" \
    -v hwm="$hwm" -v rss="$rss" -v n="$threads" 'BEGIN {
    printf "  cpu %.3f %% of one core (scheduler), %.3f %% (ticks); %.1f thread wake-ups a second; %d threads\n",
      100 * c / 1e9 / (t1 - t0), 100 * k / tck / (t1 - t0), w / (t1 - t0), n
    printf "  resident memory %.1f MB, peak %.1f MB\n", rss / 1024, hwm / 1024 }'
  paste "$out/threads-$how-0.txt" "$out/threads-$how-1.txt" | awk -v t0="$t0" -v t1="$t1" '
    $1 == $3 && $4 > $2 {printf "%s%s %.1f ms (%.3f %%)", (n++ ? ", " : "  by thread: "), $1, ($4 - $2) / 1e6, 100 * ($4 - $2) / 1e9 / (t1 - t0)}
    END {print ""}'
  awk -v a="$asked" -v e="$ended" -v c="$code" 'BEGIN {
    printf "  quit on SIGTERM within %.0f ms (polled every 10 ms), exit status %d\n", 1000 * (e - a), c }'
}
if part 4; then
  idle_run none
  idle_run gone
fi
