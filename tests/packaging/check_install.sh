#!/usr/bin/env bash
# check_install.sh BUILD_DIR INSTALLED_FILES SAMPLE PLUGIN_FOLDER_FROM_BIN
# Installs the build into a temporary DESTDIR under the prefix /usr and checks what a desktop and a
# user meet there: exactly the listed files, a valid desktop entry and AppStream file, icons of
# their stated sizes, readable manual pages, and the installed programs working from there.
set -euo pipefail

build=$1 list=$2 sample=$3 plugins_from_bin=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR=$root cmake --install "$build" --prefix /usr > "$work/install.log" || { cat "$work/install.log"; exit 1; }

# Exactly the listed files: nothing missing, nothing else (a test library or a build file).
sed 's|^|usr/|' "$list" | sort > "$work/expected"
(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort) > "$work/actual"
if ! diff -u "$work/expected" "$work/actual"; then
  fail "the installed files differ from the list (- missing, + not expected)"
fi

share=$root/usr/share
for tool in desktop-file-validate appstreamcli; do
  command -v $tool > /dev/null || fail "$tool is missing (./dev installs it)"
done
desktop-file-validate "$share/applications/com.corvane.pixmend.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/com.corvane.pixmend.metainfo.xml" || fail "appstreamcli validate"

# Each PNG icon is a PNG of the size its folder names (width and height from the IHDR chunk).
for png in "$share"/icons/hicolor/*x*/apps/com.corvane.pixmend.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
  [ "$signature" = 89504e470d0a1a0a ] || fail "$png is not a PNG file"
  width=$(od -An -tu1 -j16 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  height=$(od -An -tu1 -j20 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  [ "${width}x${height}" = "$size" ] || fail "$png is ${width}x${height}, not $size"
done

# The manual pages format without a warning.
if command -v groff > /dev/null; then
  for page in "$share"/man/man1/*.1.gz; do
    warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
  done
fi

bin=$root/usr/bin
# The installed pixmend-batch on the sample: a quarter turn and a border give a PNG of the swapped
# size plus the border.
"$bin/pixmend-batch" "$sample" "$work/out.png" rotate border=1,2,3,4,FF0000 || fail "pixmend-batch on the sample"
in_size=$(od -An -tu1 -j16 -N8 "$sample" | awk '{print ($1*16777216 + $2*65536 + $3*256 + $4) "x" ($5*16777216 + $6*65536 + $7*256 + $8)}')
out_size=$(od -An -tu1 -j16 -N8 "$work/out.png" | awk '{print ($1*16777216 + $2*65536 + $3*256 + $4) "x" ($5*16777216 + $6*65536 + $7*256 + $8)}')
IFS=x read -r w h <<< "$in_size"
[ "$out_size" = "$((h + 3 + 4))x$((w + 1 + 2))" ] || fail "pixmend-batch made $out_size from $in_size"
"$bin/pixmend-batch" --version | grep -q '^pixmend-batch [0-9]' || fail "pixmend-batch --version"
"$bin/pixmend-batch" --help | grep -q '^  rotate$' || fail "pixmend-batch --help"

# The installed editor-host finds its plug-ins in their own folder, not beside it: users with an
# empty folder loads the plug-in, starts Qt, and ends the call at once with the name passed.
[ -d "$bin/$plugins_from_bin" ] || fail "the plug-in folder $plugins_from_bin is not beside bin/"
output=$("$bin/editor-host" users "" kept.txt 2> "$work/host.log") || fail "editor-host users: $(cat "$work/host.log")"
[ "$output" = kept.txt ] || fail "editor-host users printed: $output"

# The installed pixmend keeps its writable files in the user's folders even where its own folder
# is writable: its undo folder appears under XDG_CACHE_HOME, nothing appears beside it.
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
"$bin/pixmend" "$work/out.png" > "$work/pixmend.log" 2>&1 &
pixmend=$!
for _ in $(seq 600); do
  [ -d "$XDG_CACHE_HOME/pixmend/Temp" ] && break
  kill -0 $pixmend 2> /dev/null || break
  sleep 0.1
done
kill $pixmend 2> /dev/null || true
wait $pixmend 2> /dev/null || true
[ -d "$XDG_CACHE_HOME/pixmend/Temp" ] || { cat "$work/pixmend.log"; fail "pixmend made no $XDG_CACHE_HOME/pixmend/Temp"; }
[ -d "$XDG_CONFIG_HOME/pixmend" ] || fail "pixmend made no $XDG_CONFIG_HOME/pixmend"
stray=$(find "$bin" -mindepth 1 -not -name pixmend -not -name pixmend-batch -not -name editor-host)
[ -z "$stray" ] || fail "files written beside the installed programs: $stray"

[ $failures -eq 0 ] && echo "install: every check passed"
exit $((failures > 0))
