#!/usr/bin/env bash
# package_test.sh BUILD_DIR -- the Debian packages as a Debian games
# maintainer tries them, on a clean Debian 12 that holds nothing but what
# each step names:
#  1. A minimal root (tools/debian_root.sh: debootstrap --variant=minbase
#     bookworm), made once and kept in BUILD_DIR/clean-root/base for later
#     runs; each step below works in a copy of it.
#  2. The source package (.dsc) made from this tree; in a copy of the root
#     with only its Build-Depends (apt-get build-dep), dpkg-source -x and
#     dpkg-buildpackage -b with the headless tests (debian/rules names the
#     tests it leaves out, and why).
#  3. lintian --pedantic on the source and the binary packages: no error
#     and no warning; the two packages hold what `cmake --install` puts
#     under /usr.
#  4. In another copy of the root, apt-get install of the two .debs: apt
#     brings the sdl12-compat shim, never classic SDL 1.2; the installed
#     /usr/games/voreva-pellu answers --version and --help, and under
#     Xvfb (on this machine, its socket shown in the root) on a 1366 x 768
#     screen opens a 960 x 720 window showing the title picture (as
#     BUILD_DIR/vp_run draws it from the installed data), and Esc ends it
#     with status 0 and no Problem line.
#  5. autopkgtest (debian/tests) in that root.
#  6. apt-get purge leaves no file of the game in the root.
# Nothing is installed on this machine (tools/install_deps.sh package
# installs the tools this needs), every mount is undone and the roots but
# the kept one are removed, also when a step fails.  Needs root (it runs
# itself again through sudo).  PACKAGE_TEST_KEEP=DIR keeps the packages,
# the build log and lintian's report there.
set -uo pipefail
[ "$(id -u)" -eq 0 ] || exec sudo -E "$0" "$@"
build=$(cd "${1:?usage: tests/package_test.sh BUILD_DIR}" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
packages=(voreva-pellu voreva-pellu-data)
cache=$build/clean-root
base=$cache/base
tmp=$(mktemp -d)
roots=()
mounts=()
game_pid=
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
t0=$(date +%s)
say() { echo "package test ($(($(date +%s) - t0)) s): $*"; }

# ---- Roots: copies of the base, their mounts undone however this ends ------
mounted_under() { awk -v d="$1/" 'index($2 "/", d) == 1 { print $2 }' /proc/self/mounts; }
# shellcheck disable=SC2317  # called by the trap
cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}"
    done
    for r in "${roots[@]}"; do
        # Never remove a root through a mount that is still there.
        if [ -z "$(mounted_under "$r")" ]; then rm -rf "$r"; else echo "package test: left $r, still mounted" >&2; fi
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
do_mount() { mount "$@" && mounts+=("${!#}"); }
# new_root NAME: root=a copy of the base, with /proc, and apt's downloads
# kept in the cache between runs.
new_root() {
    local r=$cache/$1
    root=$r
    [ -z "$(mounted_under "$r")" ] || { echo "FAIL: $r has mounts left from an earlier run"; exit 1; }
    rm -rf "$r"
    roots+=("$r")
    cp -a "$base" "$r"
    do_mount -t proc proc "$r/proc"
    do_mount -t devpts -o newinstance,ptmxmode=0666 devpts "$r/dev/pts"
    mkdir -p "$cache/archives"
    do_mount --bind "$cache/archives" "$r/var/cache/apt/archives"
}
in_root() {
    local r=$1
    shift
    chroot "$r" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

for tool in debootstrap dpkg-source lintian autopkgtest xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install_deps.sh package installs it)"; exit 1; }
done
[ -x "$build/vp_run" ] || { echo "FAIL: no $build/vp_run: build the tree first (tools/build.sh)"; exit 1; }

say "the clean Debian 12 root"
mkdir -p "$cache"
[ -z "$(mounted_under "$base")" ] || { echo "FAIL: $base has mounts left from an earlier run"; exit 1; }
"$src/tools/debian_root.sh" bookworm "$base" || { echo "FAIL: the clean root"; exit 1; }

# ---- 2. The source package, built in a clean root with its tests -----------
say "the source package"
name=voreva-pellu
mkdir "$tmp/$name"
if [ -e "$src/.git" ]; then
    (cd "$src" && git ls-files -z -co --exclude-standard --deduplicate | xargs -0 cp --parents -t "$tmp/$name")
else
    tar -C "$src" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$tmp/$name" -xf -
fi
(cd "$tmp" && dpkg-source -b "$name" >"$tmp/source.log" 2>&1) || { cat "$tmp/source.log"; echo "FAIL: dpkg-source -b"; exit 1; }
dsc=$(cd "$tmp" && echo "$name"_*.dsc)
[ -f "$tmp/$dsc" ] || { echo "FAIL: no .dsc"; exit 1; }

say "installing the Build-Depends in a copy of the root"
new_root build
broot=$root
mkdir "$broot/build"
cp "$tmp/$dsc" "$tmp/$name"_*.tar.* "$broot/build/"
in_root "$broot" apt-get build-dep -y -q "./build/$dsc" >"$tmp/build-dep.log" 2>&1 ||
    { tail -30 "$tmp/build-dep.log"; echo "FAIL: apt-get build-dep"; exit 1; }
say "dpkg-buildpackage with the tests ($(grep -c '^Setting up' "$tmp/build-dep.log") packages installed)"
in_root "$broot" sh -c "cd /build && dpkg-source -x $dsc src >/dev/null &&
    cd src && DEB_BUILD_OPTIONS=parallel=$(nproc) dpkg-buildpackage -us -uc -b" >"$tmp/build.log" 2>&1 ||
    { grep -E -A12 '\*\*\*Failed' "$tmp/build.log" | head -60; tail -20 "$tmp/build.log"
      cp "$tmp/build.log" "$cache/build.log"
      echo "FAIL: dpkg-buildpackage in the clean root (its log: $cache/build.log)"; exit 1; }
grep -E '^[0-9]+% tests passed' "$tmp/build.log"
mkdir "$tmp/out"
cp "$broot"/build/*.deb "$broot"/build/*.changes "$broot"/build/*.buildinfo "$tmp/out/"
debs=("$tmp/out/${name}_"*.deb "$tmp/out/${name}-data_"*_all.deb)
for deb in "${debs[@]}"; do [ -s "$deb" ] || { echo "FAIL: no $deb"; exit 1; }; done

# ---- 3. lintian, and the packages hold what the install does ----------------
say "lintian --pedantic"
lintian --pedantic --display-info --fail-on error,warning "$tmp/$dsc" "$tmp"/out/*.changes >"$tmp/lintian.txt" 2>&1 ||
    fail "lintian reports errors or warnings: $(grep -E '^[EW]:' "$tmp/lintian.txt")"
grep -E '^[EWIP]:' "$tmp/lintian.txt"

# Debian's places: the command in /usr/games, manual pages compressed;
# each package also has its documentation directory.
DESTDIR=$tmp/ref cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install"
(cd "$tmp/ref" && find . -type f -o -type l) | sed 's|^\.||; s|^/usr/bin/|/usr/games/|; s|^/usr/share/man/.*|&.gz|' |
    sort >"$tmp/want"
for deb in "${debs[@]}"; do dpkg-deb -c "$deb"; done | awk '$1 !~ /^d/ { print $6 }' |
    sed 's|^\.||' | grep -v -e '^/usr/share/doc/' -e '^/usr/share/lintian/overrides/' | sort >"$tmp/got"
diff "$tmp/want" "$tmp/got" >"$tmp/diff" || fail "packages and cmake --install differ: $(cat "$tmp/diff")"
for p in "${packages[@]}"; do
    dpkg-deb -c "$tmp/out/${p}_"*.deb >"$tmp/contents"
    grep -q "/usr/share/doc/$p/copyright$" "$tmp/contents" || fail "$p has no copyright file"
done

# ---- 4. Installed in a clean root, played in a window -----------------------
say "installing the packages in another copy of the root"
new_root play
proot=$root
mkdir -p "$proot/tmp/debs" "$proot/tmp/.X11-unix" /tmp/.X11-unix
cp "${debs[@]}" "$proot/tmp/debs/"
in_debs=()
for deb in "${debs[@]}"; do in_debs+=("/tmp/debs/${deb##*/}"); done
in_root "$proot" apt-get install -s "${in_debs[@]}" >"$tmp/install-s.log" 2>&1 || fail "apt-get install -s"
sdl=$(awk '$1 == "Inst" && $2 ~ /^libsdl1\.2/ { print $2 }' "$tmp/install-s.log" | sort | tr '\n' ' ')
[ "$sdl" = "libsdl1.2-compat libsdl1.2-compat-shim " ] || fail "apt brings for SDL 1.2: '$sdl', not the sdl12-compat shim"
in_root "$proot" apt-get install -y -q "${in_debs[@]}" >"$tmp/install.log" 2>&1 ||
    { tail -30 "$tmp/install.log"; echo "FAIL: apt-get install in the clean root"; exit 1; }
say "$(grep -c '^Setting up' "$tmp/install.log") packages installed"
for p in "${packages[@]}"; do in_root "$proot" dpkg -L "$p"; done | sort -u >"$tmp/listed"
command=$(sed -n 's/^Exec=//p' "$proot"/usr/share/applications/*.desktop)
command=${command#\"} # the entry quotes its command, whose path may hold a space
command=${command%\"}
[ "$command" = /usr/games/voreva-pellu ] || fail "the menu entry starts '$command'"
in_root "$proot" "$command" --version | grep -qx 'voreva-pellu [0-9.]*' || fail "voreva-pellu --version"
in_root "$proot" "$command" --help | grep -q -- '--scale N' || fail "voreva-pellu --help"

# What the title must show, from the runner with the installed data.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/vp_run" --data "$proot/usr/share/games/voreva-pellu" \
    --title "$tmp/title_ref.png" --frames 1 >/dev/null || fail "vp_run on the installed data"
do_mount --bind /tmp/.X11-unix "$proot/tmp/.X11-unix"
cat >"$tmp/play.sh" <<'PLAY'
#!/usr/bin/env bash
# Inside Xvfb: start the command in the root, wait for its window, check
# its size and that it shows the title (any whole enlargement of it),
# press ESC, report.
set -uo pipefail
root=$1 command=$2 tmp=$3
cp "$XAUTHORITY" "$root/tmp/xauthority"
chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$DISPLAY" \
    XAUTHORITY=/tmp/xauthority "$command" >"$tmp/game.out" 2>"$tmp/game.err" &
pid=$!
echo "$pid" >"$tmp/game.pid"
window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Voreva Pellu$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "no window within 20 s"; cat "$tmp/game.err"; kill -9 "$pid"; exit 1; }
status=1
size=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
echo "window: $size"
differ=100
for _ in $(seq 100); do
    import -window "$window" "$tmp/shot.png" 2>/dev/null &&
        convert "$tmp/shot.png" -sample 320x240! "$tmp/small.png" &&
        differ=$(compare -metric AE -fuzz 3% "$tmp/small.png" "$tmp/title_ref.png" null: 2>&1)
    [[ $differ =~ ^[0-9]+$ ]] && [ "$differ" -le 384 ] && break # 0.5 % of the pixels
    sleep 0.2
done
echo "title: $differ pixels of 76800 differ"
xdotool mousemove --window "$window" 10 10 key Escape
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "still running after ESC"; kill -9 "$pid"; exit 1; }
wait "$pid"
status=$?
echo "status after ESC: $status"
[ "$size" = 960x720 ] && [[ $differ =~ ^[0-9]+$ ]] && [ "$differ" -le 384 ] && [ "$status" -eq 0 ]
PLAY
chmod +x "$tmp/play.sh"
say "playing the installed game under Xvfb"
xvfb-run -a -s "-screen 0 1366x768x24 -nolisten tcp" "$tmp/play.sh" "$proot" "$command" "$tmp" ||
    fail "the installed game did not open a 960 x 720 window with its title and quit with 0"
grep -h Problem "$tmp/game.out" "$tmp/game.err" 2>/dev/null && fail "the game printed a Problem line"
umount "$proot/tmp/.X11-unix" && unset 'mounts[${#mounts[@]}-1]'
rm -f "$proot/tmp/xauthority"

# ---- 5. autopkgtest ----------------------------------------------------------
say "autopkgtest in the root"
status=0
autopkgtest "${debs[@]}" "$tmp/$name" -- chroot "$proot" >"$tmp/autopkgtest.log" 2>&1 || status=$?
# 8: every test that ran is superficial (the smoke test is), none failed.
if { [ "$status" -ne 0 ] && [ "$status" -ne 8 ]; } || ! grep -qE '^smoke +PASS' "$tmp/autopkgtest.log"; then
    fail "autopkgtest (status $status): $(tail -20 "$tmp/autopkgtest.log")"
fi
grep -m1 -E '^smoke +' "$tmp/autopkgtest.log"

# ---- 6. Purged, nothing is left ---------------------------------------------
say "purging"
in_root "$proot" apt-get purge -y -q "${packages[@]}" >"$tmp/purge.log" 2>&1 || fail "apt-get purge"
for p in "${packages[@]}"; do
    # shellcheck disable=SC2016  # dpkg-query's own ${Status}
    in_root "$proot" dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" && fail "$p still installed"
done
while read -r path; do
    [ -d "$proot$path" ] || [ ! -e "$proot$path" ] || fail "left after purging: $path"
done <"$tmp/listed"
rm -rf "$proot/tmp/debs"
left=$(cd "$proot" && find usr etc var/lib var/games tmp root -xdev \( -iname '*voreva*' -o -name 'VorevaPellu*' \) \
       -not -path 'var/cache/*' 2>/dev/null)
[ -z "$left" ] || fail "left after purging: $left"

if [ -n "${PACKAGE_TEST_KEEP:-}" ]; then
    mkdir -p "$PACKAGE_TEST_KEEP" && cp "${debs[@]}" "$tmp/lintian.txt" "$tmp/build.log" "$PACKAGE_TEST_KEEP/"
fi
[ "$failures" -eq 0 ] && say "built with its tests, lintian-clean, installed, played and purged in a clean root"
exit $((failures > 0))
