# Sourced by the live benchmarks: checks what they need, then opens a private session for the
# program under test in "$out" (emptied first): fresh settings and runtime folders, an X display
# of its own (Xvfb) and a PulseAudio daemon whose default output is a null sink named "capture".
# Sets $program and $probe (the program under test and the note probe in the build folder), $python
# (a python3 with numpy), $xpid and $kpid; the caller's cleanup runs session_end. Defines the helpers
# below for benchmarks that take the server away and bring it back, or time the program.
# Needs $bench_name (for messages), $build and $out set by the caller.
program="$build/Aerolune 4.2/bin/aerolune"
probe="$build/bench/libnote_probe.so"
[ -x "$program" ] || { echo "$bench_name: no program at $program" >&2; exit 2; }
for c in Xvfb xdotool pulseaudio parecord pacat pactl; do
  command -v "$c" >/dev/null || { echo "$bench_name: needs $c" >&2; exit 2; }
done
python=
for p in python3 /usr/bin/python3; do
  "$p" -c 'import numpy' 2>/dev/null && { python=$p; break; }
done
[ -n "$python" ] || { echo "$bench_name: needs python3 with numpy" >&2; exit 2; }

rm -rf "$out"; mkdir -p "$out"; out=$(cd "$out" && pwd)
export XDG_RUNTIME_DIR=$out/runtime XDG_CONFIG_HOME=$out/config HOME=$out/home TMPDIR=$out/tmp
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$HOME" "$TMPDIR"; chmod 700 "$XDG_RUNTIME_DIR"
# A display number of its own, picked at random so that two runs started together do not meet.
disp=$((100 + RANDOM % 100)); while [ -e /tmp/.X11-unix/X$disp ]; do disp=$((disp + 1)); done
export DISPLAY=:$disp
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

now() { date +%s.%N; }
mono_ms() { "$python" -c 'import time; print(f"{time.monotonic() * 1000:.3f}")'; }
boot_ns() { "$python" -c 'import time; print(time.clock_gettime_ns(time.CLOCK_BOOTTIME))'; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The CPU time of all of a process's threads, in ns (the scheduler's own count, finer than ticks).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%d\n", n}'; }
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}'; }
# The private server, started as a session starts it: its default output a null sink named
# "capture". The daemon answers by the time this returns. $1, if given, is the module that answers
# clients instead of the usual one at the session's address.
server_up() {
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load="module-null-sink sink_name=capture" \
    --load="${1:-module-native-protocol-unix}" >>"$out/pulse.log" 2>&1
  pactl set-default-sink capture >/dev/null 2>&1
  # An idle null sink sleeps in blocks of up to two seconds and starts a new stream only as it
  # wakes (0.8-2 s after the stream's first write, measured with pacat too); a sink that is playing
  # anything starts one within its own latency. A silent low-latency stream keeps the null sink
  # awake, so what is measured is the program, not the sink's sleep.
  pacat --latency-msec=20 --raw /dev/zero >/dev/null 2>&1 & kpid=$!
}
server_down() {
  kill "$kpid" 2>/dev/null
  pulseaudio --kill >/dev/null 2>&1
  while [ -e "$XDG_RUNTIME_DIR/pulse/pid" ] && kill -0 "$(cat "$XDG_RUNTIME_DIR/pulse/pid" 2>/dev/null)" 2>/dev/null; do sleep 0.05; done
}
# Stamps each line of the program's stderr with the moment it came.
stamped() { while IFS= read -r line; do printf '%s %s\n' "$(date +%s.%N)" "$line"; done; }
# Ends the program as the session would, and waits for it.
stop() {
  kill -TERM "$1" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && kill -KILL "$1"
  wait "$1" 2>/dev/null
}

Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 & xpid=$!
server_up
sleep 3

session_end() { kill "$kpid" 2>/dev/null; pulseaudio --kill >/dev/null 2>&1; kill "$xpid" 2>/dev/null; }
