#!/usr/bin/env bash
# classic_sdl_test.sh BUILD_DIR [DATA_DIR] -- the game on a classic SDL 1.2 instead of
# sdl12-compat.  Debian's classic libSDL-1.2.so.0 (libsdl1.2debian, with
# libcaca0 that it needs) is fetched with apt-get download into
# BUILD_DIR/classic-sdl, unpacked there, never installed, and put first on
# the library path.  On it the runner must say that it runs on that SDL
# and that the sound opened at the mixer's 22050 Hz without the doubler
# (and on sdl12-compat at 44100 Hz doubled), every kept replay must end on
# its recorded line, frames of a whole game must have the same pixels as
# on sdl12-compat, and under Xvfb the game's title in a real window twice the
# picture's size must be the runner's title enlarged.
set -uo pipefail

SCALE=2       # the window's scale asked for, as a player's setting would
FUZZ=3%       # colour distance still counted as the same
TITLE_MAX=0.5 # percent of the window's pixels that may differ

if [ -z "${CLASSIC_SDL_TEST_IN_XVFB:-}" ]; then
    export CLASSIC_SDL_TEST_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
build=$(cd "${1:?usage: classic_sdl_test.sh BUILD_DIR [DATA_DIR]}" && pwd)
# The data the build plays (the sanitizer build plays the normal build's).
data=$(cd "${2:-$build/data}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
tmp=$(mktemp -d)
game_pid=
# shellcheck disable=SC2317  # called by the trap below
cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

# ---- The classic SDL, unpacked beside the build -----------------------------
classic=$build/classic-sdl
libdir=$classic/usr/lib/$(gcc -print-multiarch)
if [ ! -e "$classic/.stamp" ]; then
    rm -rf "$classic"
    mkdir -p "$classic/debs"
    fetch() { (cd "$classic/debs" && apt-get download -q libsdl1.2debian libcaca0 >/dev/null 2>&1); }
    if ! fetch; then # no package lists yet on this machine
        sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -q >/dev/null
        fetch || { echo "FAIL: apt-get download libsdl1.2debian libcaca0"; exit 1; }
    fi
    for deb in "$classic"/debs/*.deb; do
        dpkg-deb -x "$deb" "$classic"
    done
    rm -rf "$classic/debs"
    touch "$classic/.stamp"
fi
[ -e "$libdir/libSDL-1.2.so.0" ] || { echo "FAIL: no libSDL-1.2.so.0 in $libdir"; exit 1; }
links=$(LD_LIBRARY_PATH=$libdir ldd "$build/vp_run")
grep -q "libSDL-1.2.so.0 => $libdir/" <<<"$links" || fail "vp_run does not take $libdir/libSDL-1.2.so.0"
! grep -q 'not found' <<<"$links" || fail "libraries missing: $(grep 'not found' <<<"$links" | tr -d '\t')"

# ---- Which SDL, and the sound's rate ----------------------------------------
run() { SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/vp_run" --data "$data" "$@"; }
classic_run() { LD_LIBRARY_PATH=$libdir run "$@"; }
line=$(classic_run --frames 1 --sdl-line 1 2>&1 >/dev/null)
echo "classic SDL: $line"
[[ $line == "sdl=1.2.15 over_sdl2=0 mixer=22050 device=22050 doubled=0" ]] ||
    fail "on the classic SDL: '$line'"
line=$(run --frames 1 --sdl-line 1 2>&1 >/dev/null)
echo "sdl12-compat: $line"
[[ $line =~ ^sdl=1\.2\.[0-9]+\ over_sdl2=1\ mixer=22050\ device=44100\ doubled=1$ ]] ||
    fail "on sdl12-compat: '$line'"

# ---- The kept replays: their recorded end --------------------------------------
for replay in "$root"/tests/replays/*.vps; do
    options=$(sed -n 's/^# replay: //p' "$replay")
    expect=$(sed -n 's/^# expect: //p' "$replay")
    # shellcheck disable=SC2086  # the options are a word list
    got=$(classic_run $options --script "$replay" | tail -1)
    if [ "$got" = "$expect" ]; then
        echo "$(basename "$replay"): $got"
    else
        fail "$(basename "$replay"): '$got', recorded '$expect'"
    fi
done

# ---- Frames of a whole game, the same pixels on both SDLs ----------------------
# The runner writes each 16-bit pixel's colour as its SDL gives it, and the
# two SDLs fill the low bits of each channel differently (123 or 124 for
# red 15); the game's own 5, 6 and 5 bits must be the same.
quantum=$(convert xc: -format '%[fx:QuantumRange]' info:)
game_bits() {
    convert "$1" -channel R,B -evaluate And $((248 * quantum / 255)) \
            -channel G -evaluate And $((252 * quantum / 255)) +channel "$2"
}
mkdir -p "$tmp/compat" "$tmp/classic"
shots=(--seed 1 --frames 7300 --save "0,190,1000-7200/600" --script "$root/tests/replays/game_necklace.vps")
run "${shots[@]}" --out "$tmp/compat" --title "$tmp/compat/title.png" >/dev/null
classic_run "${shots[@]}" --out "$tmp/classic" --title "$tmp/classic/title.png" >/dev/null
count=0
for picture in "$tmp"/compat/*.png; do
    name=$(basename "$picture")
    count=$((count + 1))
    game_bits "$picture" "$tmp/a.png"
    game_bits "$tmp/classic/$name" "$tmp/b.png"
    ae=$(compare -metric AE "$tmp/a.png" "$tmp/b.png" null: 2>&1)
    [ "$ae" = 0 ] || fail "$name: $ae pixels differ"
done
[ "$count" -ge 10 ] || fail "only $count frames saved"
echo "$count frames the same on both SDLs"

# ---- The title in a real window -------------------------------------------------
convert "$tmp/compat/title.png" -scale $((SCALE * 100))% "$tmp/title_big.png"
(cd "$data" && unset SDL_VIDEODRIVER &&
     LD_LIBRARY_PATH=$libdir SDL_AUDIODRIVER=dummy SDL12COMPAT_WINDOW_SCALING=$SCALE \
         exec "$build/VorevaPellu" >"$tmp/game.out" 2>&1) &
game_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Voreva Pellu$' | head -1)
if [ -z "$window" ]; then
    fail "no window appeared: $(tr '\n' ' ' <"$tmp/game.out")"
else
    size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    [ "$size" = "$((320 * SCALE))x$((240 * SCALE))" ] || fail "the window is $size"
    differs=100
    for _ in $(seq 20); do # the first picture may take a moment
        import -window "$window" "$tmp/shown.png" 2>/dev/null
        ae=$(compare -metric AE -fuzz "$FUZZ" "$tmp/shown.png" "$tmp/title_big.png" null: 2>&1)
        [[ $ae =~ ^[0-9]+$ ]] && differs=$(awk -v ae="$ae" -v n=$((320 * SCALE * 240 * SCALE)) \
                                              'BEGIN { printf "%.2f", 100 * ae / n }')
        awk -v d="$differs" -v m="$TITLE_MAX" 'BEGIN { exit !(d <= m) }' && break
        sleep 0.25
    done
    echo "the title in a ${size} window: ${differs} % of its pixels differ from the runner's"
    awk -v d="$differs" -v m="$TITLE_MAX" 'BEGIN { exit !(d <= m) }' ||
        { cp "$tmp/shown.png" "$build/classic_sdl_title.png"; fail "the title differs (build/classic_sdl_title.png)"; }
fi
if [ -n "$game_pid" ]; then
    kill "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=
fi
! grep -q Problem "$tmp/game.out" || fail "the game said: $(grep Problem "$tmp/game.out")"

if [ "$failures" -ne 0 ]; then
    echo "classic_sdl_test: $failures failures"
    exit 1
fi
echo "classic_sdl_test: the classic SDL plays the kept replays, frames and title as sdl12-compat"
