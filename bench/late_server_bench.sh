#!/usr/bin/env bash
# What the program does when it starts before its sound server (a login where the program comes up
# first, a server restarting while it starts), in four parts. The server comes in three ways: "cold",
# started --late seconds after the program; "awake", started with the program but answering at its
# address only --late seconds later, its output awake by then (a freshly started null sink starts
# its first streams only as it wakes, up to 2 s later, whoever connects; a sound card's output
# would play at once); and, as a control, "fresh", started right before the program.
#  1. The real program: what it said on stderr and when, how long after the server answered the
#     stream was back, the first note-on was rendered (the note probe) and the first sound was heard
#     in the recording of the server's output (timed_record.py puts it on the system's clock), and
#     how many strikes were heard.
#  2. onset_bench's strikes through the note player, started the same ways: when the first sound
#     was heard, how far the first strike played after the stream was ready lies from the constant
#     latency, and the onset error of the strikes from then on, and from 2.5 s after the server
#     answered (a fresh null sink and its monitor deliver the first seconds unevenly, see
#     server_return_bench.sh).
#  3. The server killed a random moment within --kill-within seconds after the program starts (so
#     that it dies while the program opens its stream, or just after), started again 2 s later,
#     --tries times: what the program said, and how many strikes were heard in the 8 s after and
#     how loud the loudest moment was.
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

# How the server comes, for parts 1 and 2. arrange runs before the program (or onset_bench) starts,
# answer after it: "cold", the server is started only then; "awake", a server started before it
# answers only at an address of its own (its output kept awake from the start, as a sound card's
# would be at once) until answer makes it answer at the program's address; "fresh", a fresh server
# answers before it starts (the control: a normal start on a server as fresh). Both set $up_start
# and $up, the moments the server was asked to answer and answered. The recording of the output
# (into $1 of record) starts as soon as there is a server: a recording's own first second or so is
# uneven, so the awake server's is settled by the time the program's sound comes.
arrange() {
  server_down
  case $1 in
    fresh) up_start=$(now); server_up; up=$(now); record "$2" ;;
    awake)
      PULSE_SERVER=unix:$out/awake.socket server_up "module-native-protocol-unix socket=$out/awake.socket"
      PULSE_SERVER=unix:$out/awake.socket record "$2" ;;
  esac
}
answer() {
  [ "$1" = fresh ] && return
  up_start=$(now)
  case $1 in
    cold) server_up; up=$(now); record "$2" ;;
    awake) PULSE_SERVER=unix:$out/awake.socket pactl load-module module-native-protocol-unix >/dev/null; up=$(now) ;;
  esac
}
record() { "$python" "$here/timed_record.py" capture.monitor 44100 "$1/rec" 2>>"$out/record.log" & rpid=$!; }

# 1. The whole program, started with no server ($2 as for arrange), and the server answering $3
# seconds later, its output recorded (see arrange).
first_sound() {
  local dir=$out/$1 how=$2 delay=$3 started up_start up alive
  mkdir -p "$dir"
  arrange "$how" "$dir"
  started=$(now)
  AEROLUNE_NOTE_PROBE="$dir/notes.txt" LD_PRELOAD="$probe" "$program" \
    2> >(stamped >"$dir/stderr.txt") >/dev/null & ppid=$!
  [ "$how" != fresh ] && { sleep "$delay"; answer "$how" "$dir"; }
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
if how == 'fresh':
    print(f"control: a fresh server, answering {started - up:.2f} s before the program started")
elif how == 'awake':
    print(f"program started with no sound server; a server started with it, its output awake, answered at"
          f" its address {up - started:+.2f} s later (asked {delay:g} s)")
else:
    print(f"program started with no sound server; the server started {up_start - started:.2f} s later"
          f" (asked {delay:g} s) and answered at {up - started:+.2f} s")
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
if how != 'fresh':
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
  first_sound awake awake "$late"
  first_sound fresh fresh 0
fi

# 2. onset_bench's strikes through the note player, started with no server ($2 as for arrange) and
# the server answering --late seconds later, its output recorded (see arrange) on the system's
# clock, so the first strike heard is timed too.
onsets_run() {
  local dir=$out/$1 how=$2 up_start up seconds=$((late + 36))
  mkdir -p "$dir"
  arrange "$how" "$dir"
  [ "$how" = fresh ] && seconds=30
  "$build/bench/onset_bench" --seconds "$seconds" --out "$dir/strikes.txt" 2> >(stamped >"$dir/stderr.txt") \
    >"$dir/onset.log" & opid=$!
  [ "$how" != fresh ] && { sleep "$late"; answer "$how" "$dir"; }
  wait "$opid"; opid=
  sleep 0.5; kill -TERM "$rpid" 2>/dev/null; wait "$rpid" 2>/dev/null; rpid=
  sleep 0.2
  "$python" - "$dir" "$here" "$up" "$boot_offset" "$how" <<'PY'
import os, sys, time
import numpy as np
sys.path.insert(0, sys.argv[2])
from audition_bench import read_recording
from live_bench_analyse import onsets, onset_errors
out, up, boot_offset, how = sys.argv[1], float(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
# onset_bench writes the steady clock (CLOCK_MONOTONIC) in ms; the recording is on the boot clock.
mono_offset = time.clock_gettime_ns(time.CLOCK_BOOTTIME) - time.monotonic_ns()
up_mono = (up * 1e9 + boot_offset - mono_offset) / 1e6
said = [l.rstrip('\n').partition(' ') for l in open(os.path.join(out, 'stderr.txt'))]
back = next(((float(at) * 1e9 + boot_offset - mono_offset) / 1e6 for at, _, text in said if 'sound is back' in text), None)
what = {'cold': 'onset_bench started with no server, the server started later',
        'awake': 'onset_bench started with no server, a server with its output awake answering later',
        'fresh': 'control, onset_bench started right after a fresh server'}[how]
print(what + ': said ' + ('; '.join(repr(text) for _, _, text in said) or 'nothing'))
if not os.path.exists(os.path.join(out, 'strikes.txt')):
    sys.exit(print('  no strikes played'))
lines = [l.split() for l in open(os.path.join(out, 'strikes.txt')) if l.strip()]
strikes = np.array([float(f[0]) for f in lines if float(f[1]) - float(f[0]) <= 2.0])
stereo, mono, produced = read_recording(out, 44100)
heard = (produced(onsets(mono, 44100) * 44100) - mono_offset) / 1e6  # steady ms
def nearest(t):
    later = heard[(heard > t + 50) & (heard < t + 600)]
    return later[0] - t if len(later) else None
steady = [d for d in (nearest(t) for t in strikes[strikes > up_mono + 2500]) if d is not None]
latency = float(np.median(steady)) if steady else float('nan')
if back is not None:
    print(f"  stream back {back - up_mono:.0f} ms after the server answered")
first_heard = heard[heard > up_mono]
start = back if back is not None else up_mono
after = strikes[strikes > start]
if len(first_heard) and len(after):
    d = nearest(after[0])
    late_by = f"{d - latency:+.2f} ms off the constant latency of {latency:.1f} ms" if d is not None else "not found"
    print(f"  first sound heard {first_heard[0] - up_mono:.0f} ms after the server answered; the first strike"
          f" played after the stream was ready ({after[0] - start:.0f} ms after) heard {late_by}")
for name, since in (('from the stream being ready', start), ('from 2.5 s after the server answered', up_mono + 2500)):
    chosen = strikes[strikes > since]
    if len(chosen) > 2 and len(heard) > 2:
        errs, matched, total, slope = onset_errors(list(chosen), heard / 1000.0)
        print(f"  onset error {name}: p50 {np.percentile(errs, 50):.2f} ms, p99 {np.percentile(errs, 99):.2f} ms,"
              f" max {errs.max():.2f} ms ({matched} of {total} strikes heard)")
    else:
        print(f"  onset error {name}: not measured ({len(chosen)} strikes, {len(heard)} onsets heard)")
PY
}
if part 2; then
  onsets_run onsets-late cold
  onsets_run onsets-awake awake
  onsets_run onsets-fresh fresh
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
import numpy as np
from live_bench_analyse import read_wav, onsets, dbfs
started, killed = float(sys.argv[4]), float(sys.argv[5])
said = []
for line in open(sys.argv[1]):
    at, _, text = line.rstrip('\n').partition(' ')
    said.append(f"{float(at) - started:+.2f} s {text.removeprefix('aerolune: ')!r}")
audio, rate = read_wav(sys.argv[2])
heard = onsets(audio.mean(axis=1), rate) if len(audio) else []
loudest = dbfs(np.max(np.abs(audio))) if len(audio) else float('-inf')
print(f"  try {sys.argv[6]}: killed {1000 * (killed - started):.0f} ms after the start; said: "
      + ('; '.join(said) or 'nothing') + f"; in the 8 s after it came back: {len(heard)} strikes heard,"
      f" loudest {loudest:.1f} dBFS")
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
