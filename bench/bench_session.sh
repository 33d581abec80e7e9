# Sourced by the live benchmarks: checks what they need, then opens a private session for the
# program under test in "$out" (emptied first): fresh settings and runtime folders, an X display
# of its own (Xvfb) and a PulseAudio daemon whose default output is a null sink named "capture".
# Sets $program and $probe (the program under test and the note probe in the build folder), $python
# (a python3 with numpy), $xpid and $kpid; the caller's cleanup runs session_end.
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
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 & xpid=$!
pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load="module-null-sink sink_name=capture" \
  --load="module-native-protocol-unix" >"$out/pulse.log" 2>&1
sleep 1
pactl set-default-sink capture >/dev/null 2>&1
# An idle null sink sleeps in blocks of up to two seconds and starts a new stream only as it wakes
# (0.8-2 s after the stream's first write, measured with pacat too); a sink that is playing
# anything starts one within its own latency. A silent low-latency stream keeps the null sink
# awake, so what is measured is the program's start, not the sink's sleep.
pacat --latency-msec=20 --raw /dev/zero >/dev/null 2>&1 & kpid=$!
sleep 3

session_end() { kill "$kpid" 2>/dev/null; pulseaudio --kill >/dev/null 2>&1; kill "$xpid" 2>/dev/null; }
