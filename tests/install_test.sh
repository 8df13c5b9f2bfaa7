#!/usr/bin/env bash
# install_test.sh BUILD_DIR -- installs the game into a temporary prefix
# whose path holds a space, checks what lands where, that the menu entry
# starts the launcher and what the launcher answers, then uninstalls it by
# the install manifest and checks that nothing is left; then a staged
# install (DESTDIR) over a real one at the same prefix, whose uninstall
# must remove the staged files only.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/games of mine/prefix"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; echo "FAIL: install"; exit 1; }
cp "$build/install_manifest.txt" "$tmp/manifest"

app_id=io.github.vorevapellu.vorevapellu
data=share/games/voreva-pellu
expected=(bin/voreva-pellu
          libexec/voreva-pellu/VorevaPellu
          "share/applications/$app_id.desktop"
          "share/metainfo/$app_id.metainfo.xml"
          share/icons/hicolor/48x48/apps/voreva-pellu.png
          share/icons/hicolor/256x256/apps/voreva-pellu.png
          share/man/man6/voreva-pellu.6
          "$data"/{menu.bmp,icon.bmp,sprites.bmp,sprites.idx,sprites.seq,map1,hmap5,VorevaPellu.wav})
for f in "${expected[@]}"; do
    [ -s "$prefix/$f" ] || fail "$f not installed"
done
[ -x "$prefix/bin/voreva-pellu" ] || fail "the launcher is not executable"
# Only the game's own files go with the data: no review sheets, no stamp.
extra=$(find "$prefix/$data" \( -name '*.png' -o -name '.stamp' \) -printf '%f ')
[ -z "$extra" ] || fail "build leftovers installed with the data: $extra"
# Every icon has the size its directory names.
for size in 48 256; do
    got=$(identify -format '%m %wx%h %A' "$prefix/share/icons/hicolor/${size}x${size}/apps/voreva-pellu.png")
    [ "$got" = "PNG ${size}x$size True" ] || fail "icon $size: $got"
done
desktop=$prefix/share/applications/$app_id.desktop
grep -qxF "Exec=\"$prefix/bin/voreva-pellu\"" "$desktop" || fail "the menu entry's Exec is not the quoted launcher"
# What a desktop makes of Exec: string escapes first, then the quoting,
# whose rules inside double quotes are the shell's.
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | sed 's/\\\\/\\/g')
eval "set -- $exec_line"
if [ $# -ne 1 ] || ! "$1" --version >/dev/null 2>&1; then
    fail "the menu entry's Exec does not start: $exec_line"
fi
grep -qx "Icon=voreva-pellu" "$desktop" || fail "menu entry icon"
# A dock matches the window to its entry by the class the game gives its window.
grep -qx "StartupWMClass=voreva-pellu" "$desktop" ||
    fail "the menu entry has no StartupWMClass=voreva-pellu"
man_page=$prefix/share/man/man6/voreva-pellu.6
{ grep -q '^\.TH VOREVA-PELLU 6 ' "$man_page" && grep -q "^\.I $prefix/$data\$" "$man_page"; } ||
    fail "man page header or data directory: $(head -1 "$man_page")"

# The launcher, called from elsewhere.  run NAME STATUS ARGS...: checks the
# exit status and keeps standard output and error in $tmp/NAME.out/.err.
cd "$tmp" || exit 1
run() {
    local name=$1 want=$2
    shift 2
    "$prefix/bin/voreva-pellu" "$@" >"$tmp/$name.out" 2>"$tmp/$name.err"
    local got=$?
    [ "$got" -eq "$want" ] || fail "voreva-pellu $*: status $got, want $want"
}
run version 0 --version
grep -qx 'voreva-pellu [0-9.]*' "$tmp/version.out" || fail "--version said: $(cat "$tmp/version.out")"
run help 0 --help
for option in '--scale N' --fullscreen --mute --gl '--key ACTION=KEYS' --save; do
    grep -q -- "$option" "$tmp/help.out" || fail "--help lacks $option"
done
for bad in "--bogus" "--scale" "--scale 0" "--scale 9" "--scale 2x" "--scale=-1" "--scale=" "level1" "--key" "--key jump" \
    "--key =x" "--key=jump="; do
    # shellcheck disable=SC2086  # the cases are word lists
    run bad 2 $bad
    grep -q "^voreva-pellu: " "$tmp/bad.err" || fail "voreva-pellu $bad gave no message"
    [ -s "$tmp/bad.out" ] && fail "voreva-pellu $bad wrote to standard output"
done
# What the launcher hands the game, seen by a stand-in that prints it.
game=$prefix/libexec/voreva-pellu/VorevaPellu
mv "$game" "$tmp/game-away"
# shellcheck disable=SC2016  # expanded by the stand-in, not here
printf '#!/bin/sh\necho "mute=${VOREVA_PELLU_MUTE:-} scale=${SDL12COMPAT_WINDOW_SCALING:-} save=${VOREVA_PELLU_SAVE:-}" ${VOREVA_PELLU_KEYS:-}\n' >"$game"
chmod +x "$game"
while IFS='|' read -r want args; do
    # shellcheck disable=SC2086  # the options are a word list
    got=$(env -u SDL12COMPAT_WINDOW_SCALING -u VOREVA_PELLU_MUTE -u VOREVA_PELLU_KEYS -u VOREVA_PELLU_SAVE \
        "$prefix/bin/voreva-pellu" $args)
    [ "$got" = "$want" ] || fail "voreva-pellu $args hands the game '$got', not '$want'"
done <<'CASES'
mute=1 scale= save=|--mute
mute= scale= save=|
mute= scale=2 save=|--scale 2
mute=1 scale=5 save=|--scale=5 --mute
mute= scale= save=1 jump=x start=s|--key jump=x --key=start=s --save
CASES
mv "$tmp/game-away" "$game"

mv "$prefix/$data" "$tmp/data-away"
run nodata 1
{ [ "$(wc -l <"$tmp/nodata.err")" -eq 1 ] && grep -q "data directory .*$data is missing" "$tmp/nodata.err"; } ||
    fail "missing data: $(cat "$tmp/nodata.err")"
mv "$tmp/data-away" "$prefix/$data"

# Every installed file is in the manifest, and the uninstall command as
# the README gives it leaves no file behind, nor the game's own
# directories, and says how many files it removed.
sort "$tmp/manifest" >"$tmp/listed"
find "$prefix" -type f -o -type l | sort >"$tmp/found"
diff "$tmp/listed" "$tmp/found" >"$tmp/diff" || fail "installed files and manifest differ: $(cat "$tmp/diff")"
count=$(grep -c "" "$tmp/manifest") # the manifest has no final newline
uninstall() { cmake "$@" -P "$source_dir/tools/uninstall.cmake" >"$tmp/uninstall.log" 2>&1; }
uninstall -DMANIFEST="$tmp/manifest" || fail "uninstall: $(cat "$tmp/uninstall.log")"
grep -q "removed $count of the $count installed files" "$tmp/uninstall.log" ||
    fail "uninstall said: $(cat "$tmp/uninstall.log")"
left=$(find "$prefix" -type f -o -type l -o -name voreva-pellu)
[ -z "$left" ] || fail "left after uninstalling: $left"
uninstall -DMANIFEST="$tmp/manifest" || fail "a second uninstall: $(cat "$tmp/uninstall.log")"
grep -q "removed 0 of the $count installed files" "$tmp/uninstall.log" ||
    fail "a second uninstall said: $(cat "$tmp/uninstall.log")"

# A staged install (DESTDIR) at the prefix of a real one: the manifest
# lists the staged files without the stage; uninstalling by it removes
# them from the stage and leaves the real install whole, and a DESTDIR
# other than the install's is refused.
stage="$tmp/stage area"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || fail "install again: $(cat "$tmp/install.log")"
cp "$build/install_manifest.txt" "$tmp/manifest"
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
    fail "staged install: $(cat "$tmp/install.log")"
[ "$(find "$stage$prefix" -type f | wc -l)" -eq "$count" ] || fail "the staged install holds other files"
DESTDIR=$tmp/elsewhere uninstall -DMANIFEST="$build/install_manifest.txt" &&
    fail "an uninstall under another DESTDIR was not refused"
grep -q "DESTDIR='$stage'" "$tmp/uninstall.log" || fail "the refusal said: $(cat "$tmp/uninstall.log")"
[ "$(find "$stage$prefix" -type f | wc -l)" -eq "$count" ] || fail "the refused uninstall removed files"
(cd "$build" && cmake --build . --target uninstall >"$tmp/uninstall.log" 2>&1) ||
    fail "the staged uninstall: $(cat "$tmp/uninstall.log")"
grep -q "removed $count of the $count installed files under $stage" "$tmp/uninstall.log" ||
    fail "the staged uninstall said: $(cat "$tmp/uninstall.log")"
left=$(find "$stage" -type f -o -type l)
[ -z "$left" ] || fail "left in the stage: $left"
sort "$tmp/manifest" >"$tmp/listed"
find "$prefix" -type f -o -type l | sort >"$tmp/found"
diff "$tmp/listed" "$tmp/found" >"$tmp/diff" || fail "the staged uninstall touched the real install: $(cat "$tmp/diff")"
uninstall -DMANIFEST="$tmp/manifest" || fail "uninstalling the real install: $(cat "$tmp/uninstall.log")"
left=$(find "$prefix" -type f -o -type l)
[ -z "$left" ] || fail "left after uninstalling the real install: $left"

[ "$failures" -eq 0 ] && echo "install, launcher and uninstall: all checks passed"
exit $((failures > 0))
