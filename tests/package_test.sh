#!/usr/bin/env bash
# package_test.sh BUILD_DIR -- builds the Debian packages from a copy of
# this tree with dpkg-buildpackage, checks them with lintian (no error) and
# that together they hold exactly what `cmake --install` puts under /usr,
# installs them into this machine with apt-get, starts the installed
# voreva-pellu from its menu entry's command under Xvfb and checks that
# it shows the title picture and quits on ESC, then purges them and checks
# that nothing of them is left.  Needs root (or sudo): it installs into
# the real /usr, and takes everything away again, also when it fails.
# PACKAGE_TEST_KEEP=DIR keeps the packages and lintian's report there.
set -uo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
packages=(voreva-pellu voreva-pellu-data)
tmp=$(mktemp -d)
installed=
game_pid=
# shellcheck disable=SC2317  # called by the trap
cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    [ -n "$installed" ] && $sudo apt-get purge -y -q -o DPkg::Lock::Timeout=300 "${packages[@]}" >/dev/null 2>&1
    rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
t0=$(date +%s)
say() { echo "package test ($(($(date +%s) - t0)) s): $*"; }
# Paths of this game on the machine, outside the test's own directory.
ours() { find /usr /etc /var/lib/dpkg/info /var/games -xdev \( -iname '*voreva*' -o -name 'VorevaPellu*' \) 2>/dev/null; }

# What building, checking and playing the packages needs.
missing=()
for p in debhelper lintian dpkg-dev xvfb xauth xdotool imagemagick; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}" ||
        { echo "FAIL: cannot install ${missing[*]}"; exit 1; }
fi

for p in "${packages[@]}"; do
    ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" ||
        { echo "FAIL: $p is installed already; remove it first"; exit 1; }
done
[ -z "$(ours)" ] || { echo "FAIL: files of the game are on this machine already:"; ours; exit 1; }

# ---- Build, from a copy: dpkg-buildpackage writes beside the tree -----------
mkdir "$tmp/src"
tar -C "$src" --exclude='./build*' --exclude=./.git --exclude='./obj-*' -cf - . | tar -C "$tmp/src" -xf -
say "building the packages"
(cd "$tmp/src" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -b -us -uc) \
    >"$tmp/build.log" 2>&1 || { tail -40 "$tmp/build.log"; echo "FAIL: dpkg-buildpackage"; exit 1; }
debs=("$tmp"/voreva-pellu_*.deb "$tmp"/voreva-pellu-data_*_all.deb)
for deb in "${debs[@]}"; do [ -s "$deb" ] || { echo "FAIL: no $deb"; exit 1; }; done

say "lintian"
lintian --fail-on error --display-info "$tmp"/*.changes >"$tmp/lintian.txt" 2>&1 ||
    fail "lintian reports errors: $(grep '^E:' "$tmp/lintian.txt")"
grep -E '^[EW]:' "$tmp/lintian.txt"

# The packages hold what `cmake --install` installs, nothing more or less
# (plus each package's own documentation directory).
DESTDIR=$tmp/ref cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install"
# Debian's places: the command in /usr/games, manual pages compressed.
(cd "$tmp/ref" && find . -type f -o -type l) | sed 's|^\.||; s|^/usr/bin/|/usr/games/|; s|^/usr/share/man/.*|&.gz|' |
    sort >"$tmp/want"
for deb in "${debs[@]}"; do dpkg-deb -c "$deb"; done | awk '$1 !~ /^d/ { print $6 }' |
    sed 's|^\.||' | grep -v '^/usr/share/doc/' | sort >"$tmp/got"
diff "$tmp/want" "$tmp/got" >"$tmp/diff" || fail "packages and cmake --install differ: $(cat "$tmp/diff")"
for p in "${packages[@]}"; do
    dpkg-deb -c "$tmp/${p}_"*.deb >"$tmp/contents"
    grep -q "/usr/share/doc/$p/copyright$" "$tmp/contents" || fail "$p has no copyright file"
done

# ---- Install, and play from the menu entry's command --------------------------
say "installing"
installed=1
$sudo apt-get install -y -q -o DPkg::Lock::Timeout=300 "${debs[@]}" >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log"; fail "apt-get install"; exit 1; }
for p in "${packages[@]}"; do dpkg -L "$p"; done | sort -u >"$tmp/listed"
command=$(sed -n 's/^Exec=//p' /usr/share/applications/voreva-pellu.desktop)
command=${command#\"} # the entry quotes its command, whose path may hold a space
command=${command%\"}
[ "$command" = /usr/games/voreva-pellu ] || fail "the menu entry starts '$command'"
"$command" --version | grep -qx 'voreva-pellu [0-9.]*' || fail "voreva-pellu --version"

# What the title must show, from the runner with the installed data.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/vp_run" --data /usr/share/voreva-pellu \
    --title "$tmp/title_ref.png" --frames 1 >/dev/null || fail "vp_run on the installed data"
cat >"$tmp/play.sh" <<'PLAY'
#!/usr/bin/env bash
# Inside Xvfb: start the command, wait for its window to show the title
# (any whole enlargement of it), press ESC, report.
set -uo pipefail
command=$1 tmp=$2
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
cd "$tmp" || exit 1
"$command" >"$tmp/game.out" 2>"$tmp/game.err" &
pid=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "no window within 20 s"; cat "$tmp/game.err"; kill -9 "$pid"; exit 1; }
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
[[ $differ =~ ^[0-9]+$ ]] && [ "$differ" -le 384 ] && [ "$status" -eq 0 ]
PLAY
chmod +x "$tmp/play.sh"
say "playing the installed game under Xvfb"
xvfb-run -a -s "-screen 0 1280x1024x24" "$tmp/play.sh" "$command" "$tmp" || fail "the installed game did not show its title and quit"
grep -h Problem "$tmp/game.out" "$tmp/game.err" 2>/dev/null && fail "the game printed a Problem line"

# ---- Purge, and nothing is left -------------------------------------------------
say "purging"
$sudo apt-get purge -y -q -o DPkg::Lock::Timeout=300 "${packages[@]}" >"$tmp/purge.log" 2>&1 || fail "apt-get purge"
installed=
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" && fail "$p still installed"
done
while read -r path; do
    [ -d "$path" ] || [ ! -e "$path" ] || fail "left after purging: $path"
done <"$tmp/listed"
left=$(ours)
[ -z "$left" ] || fail "left after purging: $left"

if [ -n "${PACKAGE_TEST_KEEP:-}" ]; then
    mkdir -p "$PACKAGE_TEST_KEEP" && cp "${debs[@]}" "$tmp/lintian.txt" "$tmp/build.log" "$PACKAGE_TEST_KEEP/"
fi
[ "$failures" -eq 0 ] && say "built, lintian-clean, installed, played and purged"
exit $((failures > 0))
