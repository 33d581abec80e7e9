#!/usr/bin/env bash
# The single-instance hand-over socket of the real program against a hostile local process. Each
# case runs in a private session (bench_session.sh: a display, sound, settings and session folder of
# its own); the running copy is the program started with no file.
#   flood    one message of 200 MB claiming 65 536 paths of 4095 bytes, and one claiming 512, each
#            held open 4 s and closed: the running copy's resident memory before, during and after
#   slow     8 connections each with 1 MB of a message within the bounds, never finished: when the
#            copy drops them, and its memory
#   idle     the copy under `ulimit -n 1024`, 1,100 idle connections held 6 s by another process;
#            a second start with a file while they are held, and one after: does it hand over?
#   tight    the same, with the copy's descriptor limit first lowered (prlimit) to what it holds
#            plus 4, so that accepting runs out of descriptors
#   twostarts  30 tries of two starts at once over a socket an instance that died left: how often
#            both stay running (two copies ringing, both writing the settings)
#   quitting a start while the running copy quits: first with the copy held by a debugger at the
#            settings' fsync (2 s; SIGTERM, then the start), with a file and with none (a reopen);
#            then 60 starts with a file, the copy's SIGTERM at a random moment from 0.3 s before
#            the start to 0.5 s after, under `stress-ng --cpu 8`: does the file play in the copy
#            that runs afterwards, and does that copy start from the settings the quitting one
#            wrote? (also needs gdb and stress-ng)
#   foreign  (root only) another user, nobody, listening at the old place in the temporary folder,
#            in the folder the program now makes there, and in the session folder: a start with a
#            file: does it hand the file's name over, or play?
#
# usage: hand_over_attack.sh [--build DIR] [--out DIR] [--cases "flood slow idle tight twostarts quitting foreign"]
# Run it from the build folder's bench/ (it finds the program beside it) or pass --build.
# Needs Xvfb, pulseaudio, pulseaudio-utils, python3 with numpy (for the session), prlimit, setpriv.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/.." && pwd)
base=/tmp/aerolune-hand-over-attack
cases="flood slow idle tight twostarts quitting foreign"
while (($#)); do
  case $1 in
    --out) base=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --cases) cases=$2; shift 2 ;;
    *) echo "hand_over_attack: unknown option $1" >&2; exit 2 ;;
  esac
done
mkdir -p "$base"; base=$(cd "$base" && pwd)
attack=$here/hand_over_attack.py
[ -f "$attack" ] || attack=$(dirname "$(readlink -f "$0")")/hand_over_attack.py

# A chime-set file of three chimes, and whether the preferences a copy wrote at its quit hold a
# set of that name (each character of the name is a 32-bit word there).
make_set() {
  "$python" -c 'import sys; open(sys.argv[1], "wb").write(bytes([99, 3, 60, 64, 67] + [0] * 33 + [12, 12, 9] + [0] * 33 + [0] * 36))' "$1"
}
plays() {
  "$python" -c 'import struct, sys
name = b"".join(struct.pack(">i", ord(c)) for c in sys.argv[2])
print("yes" if name in open(sys.argv[1], "rb").read() else "no")' "$XDG_CONFIG_HOME/Aerolune_Preferences.alp" "$1"
}

# The running copy, started by the command given (a limit set first, say); waits for its socket
# and its start-up.
start_first() {
  "$@" "$program" >"$out/first.log" 2>&1 & fpid=$!
  for _ in $(seq 200); do [ -S "$sock" ] && break; sleep 0.1; done
  [ -S "$sock" ] || echo "  no socket at $sock"
  sleep 4
}
stop_first() {
  kill -TERM "$fpid" 2>/dev/null
  for _ in $(seq 200); do kill -0 "$fpid" 2>/dev/null || break; sleep 0.05; done
  kill -KILL "$fpid" 2>/dev/null
  wait "$fpid" 2>/dev/null
}
# A second start with a file: how it ended, or that it still ran 8 s later (a second copy).
second_start() {
  local t0 t1 code
  t0=$(date +%s.%N)
  timeout 8 "$program" "$@" >"$out/second.log" 2>&1; code=$?
  t1=$(date +%s.%N)
  if [ "$code" = 124 ]; then
    echo "still running after 8 s: a second copy"
  else
    awk -v a="$t0" -v b="$t1" -v c="$code" 'BEGIN{printf "exit %d after %.2f s", c, b - a}'
    [ -s "$out/second.log" ] && printf ' (said: %s)' "$(head -c 200 "$out/second.log" | tr '\n' ' ')"
    echo
  fi
}

for kind in $cases; do
  case $kind in
  flood | slow | idle | tight | twostarts | quitting)
    out=$base/$kind bench_name=hand_over_attack
    . "$here/bench_session.sh"
    sock=$XDG_RUNTIME_DIR/aerolune-$(id -u)-_${DISPLAY#:}
    echo "== $kind"
    case $kind in
    flood)
      for claim in 65536 512; do
        start_first
        echo "  200 MB claiming $claim paths:"
        "$python" "$attack" flood "$sock" "$fpid" 200 "$claim" | sed 's/^/    /'
        kill -0 "$fpid" 2>/dev/null || echo "    the copy died"
        stop_first
      done
      ;;
    slow)
      start_first
      "$python" "$attack" slow "$sock" "$fpid" 8 | sed 's/^/  /'
      stop_first
      ;;
    idle | tight)
      make_set "$HOME/Evening.alf"
      start_first bash -c 'ulimit -n 1024 && exec "$0"'
      if [ "$kind" = tight ]; then
        held=$(ls "/proc/$fpid/fd" | wc -l)
        prlimit --pid "$fpid" --nofile=$((held + 4)):$((held + 4))
        echo "  descriptors: $held open, limit now $((held + 4))"
      fi
      "$python" "$attack" idle "$sock" 1100 6 | sed 's/^/  /' &
      apid=$!
      sleep 2
      echo "  a second start while they are held: $(second_start "$HOME/Evening.alf")"
      wait "$apid"
      [ -S "$sock" ] && echo "  the socket is still there" || echo "  the socket is gone"
      sleep 1
      echo "  a second start afterwards: $(second_start "$HOME/Evening.alf")"
      stop_first
      echo "  the first copy played the file: $(plays Evening)"
      ;;
    twostarts)
      both=0 tries=30
      for _ in $(seq $tries); do
        rm -f "$sock"
        "$python" -c 'import socket, sys; s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.close()' "$sock"
        "$program" >"$out/a.log" 2>&1 & a=$!
        "$program" >"$out/b.log" 2>&1 & b=$!
        sleep 3
        kill -0 "$a" 2>/dev/null && kill -0 "$b" 2>/dev/null && both=$((both + 1))
        kill -TERM "$a" "$b" 2>/dev/null; wait "$a" "$b" 2>/dev/null
      done
      echo "  both copies running 3 s later: $both of $tries tries"
      ;;
    quitting)
      make_set "$HOME/Morning.alf"; make_set "$HOME/Evening.alf"
      # The copy that plays Morning quits; a start comes meanwhile with Evening, or with nothing (a
      # reopen: the copy that runs afterwards then plays Morning only if it read the settings the
      # quitting one wrote). What the last copy to quit wrote tells which set played last.
      running() { ps -o stat= -p "$1" 2>/dev/null | grep -qv Z; }
      # Until the start has ended, or runs as the copy once the quitting one is gone (8 s at most).
      settled() {
        for _ in $(seq 160); do
          running "$1" || return
          running "$fpid" || { [ -S "$sock" ] && return; }
          sleep 0.05
        done
      }
      after_quit() { # $1: the start's pid; sets $became and $code (the start's exit code)
        if running "$1"; then
          became="the copy" code=-; sleep 2; stop "$1"
        else
          became="ended"; wait "$1" 2>/dev/null; code=$?
        fi
        wait "$fpid" 2>/dev/null
      }
      # Settings of a run before (warm winds): a first run would turn to warm winds at its start-up's
      # end whatever file it was given.
      "$program" >"$out/first.log" 2>&1 & fpid=$!
      sleep 4; stop "$fpid"
      cp "$XDG_CONFIG_HOME/Aerolune_Preferences.alp" "$out/before.alp"
      for what in Evening reopen; do
        cp "$out/before.alp" "$XDG_CONFIG_HOME/Aerolune_Preferences.alp"
        "$program" "$HOME/Morning.alf" >"$out/first.log" 2>&1 & fpid=$!
        for _ in $(seq 200); do [ -S "$sock" ] && break; sleep 0.1; done
        sleep 3
        rm -f "$out/held"
        gdb -p "$fpid" -batch -ex 'handle SIGTERM nostop noprint pass' -ex 'break fsync' -ex continue \
          -ex "shell touch '$out/held'; sleep 2" -ex 'delete' -ex detach >"$out/gdb.log" 2>&1 & gpid=$!
        for _ in $(seq 100); do grep -q "^Breakpoint 1 at" "$out/gdb.log" 2>/dev/null && break; sleep 0.05; done
        sleep 0.5
        kill -TERM "$fpid"
        for _ in $(seq 100); do [ -e "$out/held" ] && break; sleep 0.05; done
        [ -e "$out/held" ] || echo "  the quit never reached fsync"
        args=(); [ "$what" = reopen ] || args=("$HOME/$what.alf")
        t0=$(date +%s.%N)
        "$program" "${args[@]}" >"$out/second.log" 2>&1 & spid=$!
        settled "$spid"
        t1=$(date +%s.%N)
        after_quit "$spid"; wait "$gpid"
        printf '  held at fsync, a start with %s: %s (exit %s) %.2f s after it began; said: %s; last played Morning %s, Evening %s\n' \
          "$what" "$became" "$code" "$(awk -v a="$t0" -v b="$t1" 'BEGIN{print b - a}')" \
          "$(head -c 200 "$out/second.log" | tr '\n' ' ')" "$(plays Morning)" "$(plays Evening)"
      done
      stress-ng --cpu 8 --timeout 1200 >/dev/null 2>&1 & lpid=$!
      tries=60 lost=0 handed=0 waited=0 moments=()
      for i in $(seq $tries); do
        cp "$out/before.alp" "$XDG_CONFIG_HOME/Aerolune_Preferences.alp"
        "$program" "$HOME/Morning.alf" >"$out/first.log" 2>&1 & fpid=$!
        for _ in $(seq 200); do [ -S "$sock" ] && break; sleep 0.1; done
        sleep 2
        # The start connects some 0.1-0.3 s after it was started (its own start-up comes first), and
        # a quit takes about as long: the SIGTERM comes from 0.3 s before the start to 0.5 s after.
        at=$(awk -v r=$RANDOM 'BEGIN{printf "%.3f", r / 32768 * 0.8 - 0.3}')
        case $at in
        -*) kill -TERM "$fpid"; sleep "${at#-}"; "$program" "$HOME/Evening.alf" >"$out/second.log" 2>&1 & spid=$! ;;
        *) "$program" "$HOME/Evening.alf" >"$out/second.log" 2>&1 & spid=$!; sleep "$at"; kill -TERM "$fpid" ;;
        esac
        settled "$spid"
        after_quit "$spid"
        case "$became/$code" in "the copy/"*) waited=$((waited + 1)) ;; "ended/0") handed=$((handed + 1)) ;; esac
        if [ "$(plays Evening)" != yes ]; then
          lost=$((lost + 1))
          echo "  try $i, SIGTERM at $at s from the start: lost ($became, exit $code; said: $(head -c 160 "$out/second.log" | tr '\n' ' '))"
        fi
      done
      kill "$lpid" 2>/dev/null; wait "$lpid" 2>/dev/null
      echo "  under stress-ng --cpu 8 (load $(cut -d' ' -f1 /proc/loadavg)), $tries starts, each with a SIGTERM from 0.3 s before it to 0.5 s after: $lost lost the file; $handed handed it over before the quit, $waited ran as the copy afterwards"
      ;;
    esac
    session_end
    ;;
  foreign)
    if [ "$(id -u)" != 0 ]; then
      echo "== foreign: needs root, to listen as another user"
      continue
    fi
    nobody="--reuid=65534 --regid=65534 --clear-groups"
    for place in old new session; do
      out=$base/foreign-$place bench_name=hand_over_attack
      . "$here/bench_session.sh"
      echo "== foreign: another user listening in the $place place"
      chmod 1777 "$TMPDIR" # a temporary folder as /tmp is
      name=aerolune-$(id -u)-_${DISPLAY#:}
      cp "$attack" "$TMPDIR/attack.py"
      log=$TMPDIR/heard.log
      case $place in
      old) there=$TMPDIR/$name ;;
      new) there=$TMPDIR/aerolune-$(id -u)/$name; setpriv $nobody mkdir -m 0755 "$TMPDIR/aerolune-$(id -u)" ;;
      session) there=$TMPDIR/nobody-socket ;;
      esac
      setpriv $nobody /usr/bin/python3 "$TMPDIR/attack.py" listen "$there" "$log" >/dev/null 2>&1 & lpid=$!
      for _ in $(seq 50); do [ -S "$there" ] && break; sleep 0.1; done
      if [ "$place" = session ]; then
        mv "$there" "$XDG_RUNTIME_DIR/$name"
      fi
      make_set "$HOME/secret-diary.alf"
      # Without a session folder (the sound server is still found where it is).
      env_run=(env)
      [ "$place" = session ] || env_run=(env -u XDG_RUNTIME_DIR PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native")
      "${env_run[@]}" "$program" "$HOME/secret-diary.alf" >"$out/first.log" 2>&1 & fpid=$!
      for _ in $(seq 80); do kill -0 "$fpid" 2>/dev/null || break; sleep 0.1; done
      if kill -0 "$fpid" 2>/dev/null; then
        echo "  the start plays on its own (still running after 8 s)"
        stop_first
      else
        wait "$fpid"; echo "  the start exited $? within 8 s"
      fi
      grep "^aerolune:" "$out/first.log" | sed "s/^/  it said: /"
      echo "  the other user heard: $([ -s "$log" ] && tr '\n' ' ' <"$log" || echo nothing)"
      kill "$lpid" 2>/dev/null; wait "$lpid" 2>/dev/null
      session_end
    done
    ;;
  *) echo "hand_over_attack: unknown case $kind" >&2 ;;
  esac
done
