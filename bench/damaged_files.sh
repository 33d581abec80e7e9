#!/usr/bin/env bash
# Huge and damaged files against the real program: a 300 MB note-name file, preferences files whose
# set name holds a million and five million characters, and 200 MB of junk as the preferences file.
# Each case starts the program in a private session, asks it to quit with SIGTERM after a few
# seconds and prints how long the quit took, the peak resident memory of the whole run
# (/usr/bin/time) and what became of the preferences file.
#
# usage: damaged_files.sh [--out DIR] [--build DIR] [--cases "plain names300 ..."]
# Run it from the build folder's bench/ (it finds the program beside it) or pass --build.
# Needs /usr/bin/time, Xvfb, pulseaudio, pulseaudio-utils and python3 with numpy (for the session).
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/.." && pwd)
base=/tmp/aerolune-damaged-files
cases="plain names300 name1m name5m junk200 largest"
while (($#)); do
  case $1 in
    --out) base=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --cases) cases=$2; shift 2 ;;
    *) echo "damaged_files: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x "$build/Aerolune 4.2/bin/aerolune" ] || { echo "damaged_files: no program in $build" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "damaged_files: needs /usr/bin/time" >&2; exit 2; }
mkdir -p "$base"; base=$(cd "$base" && pwd)

# A copy of the application folder, whose note-name file each case may replace.
app=$base/app data=$base/data
rm -rf "$app" "$data"; mkdir -p "$data"
cp -rL "$build/Aerolune 4.2" "$app"
cp "$app/NoteNames.txt" "$data/NoteNames.txt"
python3 - "$data" <<'EOF'
import struct, sys
data = sys.argv[1]
def words(ws): return b''.join(struct.pack('>i', w) for w in ws)
rest = [12, 0, 0] + [0] * 13 + [40, 0, 100, 120, 200, 220, 90, 55]  # button 12: the name is kept
for n, name in [(1000000, 'name1m'), (5000000, 'name5m')]:
    with open(f'{data}/{name}.alp', 'wb') as f:
        f.write(words([1, 60, 0, 12, n]))
        f.write(struct.pack('>i', ord('x')) * n)
        f.write(words(rest))
# The largest file the writer writes: 36 chimes and a name of 255 characters.
largest = [36] + [60] * 36 + [0] * 36 + [12] * 36 + [255] + [0x3b1 + i % 20 for i in range(255)] + rest
open(f'{data}/largest.alp', 'wb').write(words(largest))
EOF
head -c 200M /dev/urandom >"$data/junk200.alp"
{ cat "$data/NoteNames.txt"; head -c 300M /dev/zero | tr '\0' 'x'; } >"$data/NoteNames300.txt"

printf '%-9s %10s %12s  %s\n' case "quit, s" "peak RSS, MB" "preferences folder afterwards"
for kind in $cases; do
  # bench_session.sh empties $out and opens the session there (it uses $c of its own).
  out=$base/$kind bench_name=damaged_files
  . "$here/bench_session.sh"
  cp "$data/NoteNames.txt" "$app/NoteNames.txt"
  case $kind in
    names300) cp "$data/NoteNames300.txt" "$app/NoteNames.txt" ;;
    name1m | name5m | junk200 | largest) cp "$data/$kind.alp" "$XDG_CONFIG_HOME/Aerolune_Preferences.alp" ;;
  esac
  /usr/bin/time -v -o "$out/time.txt" "$app/bin/aerolune" >"$out/program.log" 2>&1 & tpid=$!
  sleep 6
  t0=$(date +%s.%N)
  kill -TERM "$(pgrep -P "$tpid")" 2>/dev/null
  for _ in $(seq 1200); do kill -0 "$tpid" 2>/dev/null || break; sleep 0.05; done
  t1=$(date +%s.%N)
  kill -0 "$tpid" 2>/dev/null && { kill -KILL "$(pgrep -P "$tpid")"; t1=never; }
  wait "$tpid" 2>/dev/null
  session_end
  quit=$([ "$t1" = never ] && echo ">60" || awk -v a="$t0" -v b="$t1" 'BEGIN{printf "%.2f", b - a}')
  rss=$(awk -F: '/Maximum resident/{printf "%.0f", $2 / 1024}' "$out/time.txt")
  files=$(cd "$XDG_CONFIG_HOME" && for f in Aerolune_Preferences.alp*; do [ -e "$f" ] && printf '%s (%s B) ' "$f" "$(stat -c %s "$f")"; done)
  printf '%-9s %10s %12s  %s\n' "$kind" "$quit" "$rss" "$files"
done
cp "$data/NoteNames.txt" "$app/NoteNames.txt"
