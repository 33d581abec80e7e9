#!/usr/bin/env bash
# The audition benchmark: the real program into a PulseAudio null sink on a private X display. With
# the editor shown and hidden in turn while the set rings, prints the whole process's CPU in % of
# one core (from /proc/<pid>/stat); then moves the pointer onto editor keys at uneven moments, while
# the set rings and with play paused, and onto one key just after the editor shows while nothing
# sounds, and prints how long after the program read each move from
# the X server its note was heard in the recording (onset), with and without the sink latency the
# server reports. See audition_bench.py for the phases.
#
# usage: audition_bench.sh [--cpu-seconds N] [--auditions N] [--first-keys N] [--out DIR] [--build DIR]
# Run it from the build folder's bench/ (it finds the program beside it) or pass --build.
# Needs Xvfb, xdotool, pulseaudio, pulseaudio-utils (parec, pacat, pactl) and python3 with numpy.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/.." && pwd)
out=/tmp/aerolune-audition-bench
export CPU_SECONDS=20 AUDITIONS=24 FIRST_KEYS=5
while (($#)); do
  case $1 in
    --cpu-seconds) CPU_SECONDS=$2; shift 2 ;;
    --auditions) AUDITIONS=$2; shift 2 ;;
    --first-keys) FIRST_KEYS=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    *) echo "audition_bench: unknown option $1" >&2; exit 2 ;;
  esac
done
bench_name=audition_bench
. "$here/bench_session.sh"
rpid= ppid=
cleanup() {
  [ -n "$ppid" ] && kill "$ppid" 2>/dev/null
  [ -n "$rpid" ] && kill -TERM "$rpid" 2>/dev/null
  session_end
}
trap cleanup EXIT

rate=$(pactl list sinks 2>/dev/null | awk '/Sample Spec/ {sub("Hz", "", $NF); print $NF; exit}')
echo "${rate:-44100}" >"$out/rate.txt"
"$python" "$here/timed_record.py" capture.monitor "$(cat "$out/rate.txt")" "$out/rec" & rpid=$!
sleep 1
AEROLUNE_NOTE_PROBE="$out/notes.txt" LD_PRELOAD="$probe" "$program" >"$out/program.log" 2>&1 & ppid=$!
sleep 5 # past the start-up window's hand-over
"$python" "$here/audition_bench.py" drive "$ppid" "$out"
sleep 1
kill -TERM "$ppid" 2>/dev/null; wait "$ppid" 2>/dev/null; ppid=
kill -TERM "$rpid" 2>/dev/null; wait "$rpid" 2>/dev/null; rpid=
"$python" "$here/audition_bench.py" analyse "$out"
