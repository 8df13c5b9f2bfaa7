#!/usr/bin/env bash
# window_test.sh BUILD_DIR -- plays the installed game in a real X window:
# installs it into a temporary prefix, starts it through the launcher
# under Xvfb, presses real keys with xdotool (start, walk, jump, ESC),
# compares screenshots with what vp_run renders for the title picture and
# the first frame of level 1, enlarged as the launcher enlarges them, and
# checks the exit status, that no "Problem" line appeared and the memory
# the game holds in play.
set -uo pipefail

SCALE=3                  # the launcher's default window scale
MAX_RSS_KB=$((40 * 1024)) # the GL stack alone would take more than this
TITLE_MAX_DIFF=0.5       # percent of pixels that may differ on the title
LEVEL_MAX_DIFF=15        # on level 1, whose bubbles and creatures move
FUZZ=3%                  # colour distance still counted as the same

if [ -z "${WINDOW_TEST_IN_XVFB:-}" ]; then
    export WINDOW_TEST_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

build=$1
# A real window with the launcher's own defaults; no sound card needed.
unset SDL_VIDEODRIVER SDL12COMPAT_WINDOW_SCALING SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
export SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
t0=$(date +%s.%N)
elapsed() { awk -v a="$(date +%s.%N)" -v b="$t0" 'BEGIN { printf "%.2f", a - b }'; }
le() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; } # le A B: A <= B

# What the window must show, from the headless runner.
SDL_VIDEODRIVER=dummy "$build/vp_run" --data "$build/data" --title "$tmp/title_ref.png" --frames 1 --save 0 --out "$tmp" >/dev/null ||
    { echo "FAIL: vp_run"; exit 1; }
for f in title_ref frame_00000; do
    convert "$tmp/$f.png" -scale $((SCALE * 100))% "$tmp/$f.big.png"
done

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: install"; exit 1; }
echo "references and install ready after $(elapsed) s"

# Percentage of pixels of the game's window that differ from a reference.
window_id=
shot() { import -window "$window_id" "$tmp/$1.png" 2>/dev/null; }
differs() {
    local ae
    ae=$(compare -metric AE -fuzz "$FUZZ" "$tmp/$1.png" "$tmp/$2" null: 2>&1) || true
    [[ $ae =~ ^[0-9.e+]+$ ]] || { echo 100; return; }
    awk -v ae="$ae" -v n=$((320 * SCALE * 240 * SCALE)) 'BEGIN { printf "%.2f", 100 * ae / n }'
}
# Waits up to $2 seconds for the window to show $1 within $3 percent.
wait_for() {
    local ref=$1 limit=$2 max=$3 d=100 deadline
    deadline=$(($(date +%s) + limit))
    while [ "$(date +%s)" -lt "$deadline" ]; do
        shot now
        d=$(differs now "$ref")
        le "$d" "$max" && break
        sleep 0.2
    done
    echo "$d"
}

cd "$tmp" || exit 1
"$prefix/bin/voreva-pellu" >"$tmp/game.out" 2>"$tmp/game.err" &
game_pid=$!
for _ in $(seq 50); do
    window_id=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -1)
    [ -n "$window_id" ] && break
    sleep 0.2
done
[ -n "$window_id" ] || { fail "no window within 10 s"; cat "$tmp/game.err"; exit 1; }
geometry=$(xdotool getwindowgeometry "$window_id" | sed -n 's/ *Geometry: //p')
[ "$geometry" = "$((320 * SCALE))x$((240 * SCALE))" ] || fail "window is $geometry, not $SCALE times 320x240"
xdotool mousemove --window "$window_id" 10 10 # keys go to the window under the pointer

# Generous waits: a busy machine may take seconds to open the window.
d=$(wait_for title_ref.big.png 30 "$TITLE_MAX_DIFF")
echo "title after $(elapsed) s: $d % of pixels differ"
le "$d" "$TITLE_MAX_DIFF" || fail "the window does not show the title ($d % differ)"
cp "$tmp/now.png" "$tmp/title_shot.png"

xdotool key Control_L
d=$(wait_for frame_00000.big.png 15 "$LEVEL_MAX_DIFF")
echo "level 1: $d % of pixels differ from its first frame"
le "$d" "$LEVEL_MAX_DIFF" || fail "the window does not show level 1 ($d % differ)"
cp "$tmp/now.png" "$tmp/level_shot.png"

sleep 2.6 # the get-ready pause, 64 frames
xdotool keydown Right; sleep 0.6; xdotool keyup Right
xdotool keydown Alt_L; sleep 0.3; xdotool keyup Alt_L
xdotool keydown Left; sleep 0.6; xdotool keyup Left
rss=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$game_pid/status")
echo "VmRSS in play: $rss kB"
[ -n "$rss" ] && [ "$rss" -le "$MAX_RSS_KB" ] || fail "the game holds ${rss:-?} kB, more than $MAX_RSS_KB kB"
shot play
kill -0 "$game_pid" 2>/dev/null || fail "the game ended before ESC"

xdotool key Escape
status=
for _ in $(seq 50); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
        wait "$game_pid"
        status=$?
        break
    fi
    sleep 0.1
done
[ "$status" = 0 ] || fail "after ESC the game's status is ${status:-none (still running)}"
game_pid=
grep -h Problem "$tmp/game.out" "$tmp/game.err" && fail "the game printed a Problem line"
if [ -n "${WINDOW_TEST_KEEP:-}" ]; then
    mkdir -p "$WINDOW_TEST_KEEP" && cp "$tmp"/{title_shot,level_shot,play}.png "$WINDOW_TEST_KEEP"/
fi
echo "done after $(elapsed) s"
exit $((failures > 0))
