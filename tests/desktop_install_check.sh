#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the desktop integration as the desktop's
# own tools see it: the launcher passes desktop-file-validate, the file type and the launcher go
# into the MIME and desktop databases without a word of complaint, .alf files are chime sets, and
# the icon the launcher names is in the hicolor theme at every size desktops ask for.
# usage: desktop_install_check.sh <cmake> <build-dir>
set -uo pipefail
cmake=$1 build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

"$cmake" --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 || { cat "$prefix/install.log"; fail "install"; exit 1; }
share=$prefix/share
entry=$share/applications/aerolune.desktop

# Each tool must be silent: any error, warning or hint is a failure. The prefix is on the data
# path, as it would be for a user of it, so update-mime-database has nothing to point out there.
export XDG_DATA_DIRS="$share:/usr/local/share:/usr/share"
for check in "desktop-file-validate $entry" "update-mime-database $share/mime" \
             "update-desktop-database $share/applications"; do
  out=$($check 2>&1); rc=$?
  [ $rc -eq 0 ] && [ -z "$out" ] || fail "$check (exit $rc): $out"
done

# The launcher's file type is the one the MIME package defines, and it takes *.alf.
type=$(sed -n 's/^MimeType=\([^;]*\);$/\1/p' "$entry")
[ "$type" = application/x-aerolune-chime-set ] || fail "the launcher's MimeType is '$type'"
grep -q "type=\"$type\"" "$share/mime/packages/aerolune.xml" || fail "aerolune.xml does not define $type"
grep -qx "50:$type:\*\.alf" "$share/mime/globs2" || fail "*.alf is not $type in the MIME database"
[ -e "$share/mime/aerolune" ] && fail "a media type 'aerolune' is in the MIME database"
grep -qx "$type=aerolune.desktop;" "$share/applications/mimeinfo.cache" ||
  fail "the desktop database does not open $type with aerolune.desktop"

# The program the launcher starts is installed.
exec_path=$(sed -n 's/^Exec="\(.*\)" %F$/\1/p' "$entry")
[ -x "$exec_path" ] || fail "the launcher starts '$exec_path', which is no installed program"

# The icon: PNGs of the size their folder names, and the scalable picture.
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon" = aerolune ] || fail "the launcher's Icon is '$icon'"
for size in 16 22 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x$size/apps/$icon.png
  if [ ! -f "$png" ]; then fail "no $png"; continue; fi
  # The PNG signature, then the IHDR chunk: width and height as 32-bit big-endian words.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x$h"
done
svg=$share/icons/hicolor/scalable/apps/$icon.svg
grep -q "<svg" "$svg" 2>/dev/null || fail "no scalable $svg"

[ $failed -eq 0 ] && echo "desktop integration: all checks passed"
exit $failed
