#!/usr/bin/env bash
# window_test.sh BUILD_DIR -- plays the installed game in a real X window:
# installs it into a temporary prefix, starts it through the launcher
# under Xvfb on a laptop-sized screen with a window manager (Openbox),
# presses real keys with xdotool (start, walk, jump, pause, full screen,
# ESC), compares screenshots with what vp_run renders for the title
# picture and the first frame of level 1, enlarged as the launcher
# enlarges them, and checks the window's name, class and icon, the scale
# it picked to fit the screen, that a pause (P, or another window taking
# the focus) freezes the picture and P again lets it go on, that F11
# fills the screen, the exit status, that no "Problem" line appeared and
# the memory the game holds in play.  Then starts it with stdout closed
# and kills its window: it must show the title, and end by itself.
set -uo pipefail

SCREEN_W=1366 SCREEN_H=768 # a laptop's screen
SCALE=3                  # the largest whole scale that fits it with a title bar
MAX_RSS_KB=$((40 * 1024)) # the GL stack alone would take more than this
TITLE_MAX_DIFF=0.5       # percent of pixels that may differ on the title
LEVEL_MAX_DIFF=15        # on level 1, whose bubbles and creatures move
FUZZ=3%                  # colour distance still counted as the same

if [ -z "${WINDOW_TEST_IN_XVFB:-}" ]; then
    export WINDOW_TEST_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 ${SCREEN_W}x${SCREEN_H}x24" "$0" "$@"
fi
for tool in openbox wmctrl xprop xmessage; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install_deps.sh installs it)"; exit 1; }
done

build=$1
# A real window with the launcher's own defaults; no sound card needed.
unset SDL_VIDEODRIVER SDL12COMPAT_WINDOW_SCALING SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
export SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
game_pid=
wm_pid=
other_pid=
# shellcheck disable=SC2317  # called by the trap below
cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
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

# Waits up to 5 s for the game's window to have the size $1.
wait_geometry() {
    local g=
    for _ in $(seq 25); do
        g=$(xdotool getwindowgeometry "$window_id" | sed -n 's/ *Geometry: //p')
        [ "$g" = "$1" ] && break
        sleep 0.2
    done
    echo "$g"
}
# Two screenshots $1 seconds apart: "same" when the picture stood still.
still() {
    shot still_a
    sleep "$1"
    shot still_b
    if [ "$(differs still_a still_b.png)" = 0.00 ]; then echo same; else echo moved; fi
}

cd "$tmp" || exit 1
openbox --config-file /dev/null >"$tmp/wm.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.1
done
wmctrl -m >/dev/null 2>&1 || { fail "the window manager did not start"; cat "$tmp/wm.log"; exit 1; }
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

# Its name and class, as the window manager and a dock see them, and its
# icon, which SDL may set a moment after the window shows.
wmctrl -l | grep -q "^0x0*$(printf '%x' "$window_id") .* Voreva Pellu\$" || fail "wmctrl lists no window named Voreva Pellu: $(wmctrl -l)"
xprop -id "$window_id" WM_CLASS | grep -q '"voreva-pellu"' || fail "window class: $(xprop -id "$window_id" WM_CLASS)"
# The whole answer is read before it is searched: grep -q would stop
# reading at the first line and, under pipefail, xprop's broken pipe
# would count as a missing icon.
has_icon() {
    local icon
    icon=$(xprop -id "$window_id" _NET_WM_ICON 2>/dev/null) || return 1
    [[ $icon == *"Icon (48 x 48)"* ]]
}
for _ in $(seq 25); do
    has_icon && break
    sleep 0.2
done
has_icon || fail "the window has no 48 px icon"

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
{ [ -n "$rss" ] && [ "$rss" -le "$MAX_RSS_KB" ]; } || fail "the game holds ${rss:-?} kB, more than $MAX_RSS_KB kB"
shot play
kill -0 "$game_pid" 2>/dev/null || fail "the game ended before ESC"

# P stops the picture (the bubbles and creatures move on every frame of
# play), P again lets it go on.
[ "$(still 1)" = moved ] || fail "the level stands still before any pause"
xdotool key p
sleep 0.5
[ "$(still 2)" = same ] || fail "P does not freeze the picture"
cp "$tmp/still_b.png" "$tmp/paused.png"
xdotool key p
sleep 0.3
[ "$(still 1)" = moved ] || fail "P again does not let the game go on"

# Another window taking the focus pauses it too; the focus back, it goes on.
xmessage -geometry +0+0 "another window" &
other_pid=$!
sleep 1.5
[ "$(still 2)" = same ] || fail "the game plays on without the focus"
kill "$other_pid"
other_pid=
sleep 0.5
xdotool windowactivate --sync "$window_id" 2>/dev/null
sleep 0.5
[ "$(still 1)" = moved ] || fail "the game stays paused with the focus back"

# F11 fills the screen, and F11 again gives the window back.
xdotool key F11
g=$(wait_geometry "${SCREEN_W}x$SCREEN_H")
[ "$g" = "${SCREEN_W}x$SCREEN_H" ] || fail "after F11 the window is $g, not the whole screen"
sleep 0.5
shot fullscreen
xdotool key F11
g=$(wait_geometry "$((320 * SCALE))x$((240 * SCALE))")
[ "$g" = "$((320 * SCALE))x$((240 * SCALE))" ] || fail "after F11 again the window is $g"

# ESC quits even a paused game.
xdotool key p
sleep 0.3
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
# Started with stdout closed (the X connection must not take descriptor 1),
# then its window killed in play, as when the X server or an ssh link goes:
# the game must end by itself, promptly.
"$prefix/bin/voreva-pellu" >&- 2>"$tmp/lost.err" &
game_pid=$!
window_id=
for _ in $(seq 50); do
    window_id=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -1)
    [ -n "$window_id" ] && break
    sleep 0.2
done
if [ -z "$window_id" ]; then
    fail "started with stdout closed: no window within 10 s"
else
    d=$(wait_for title_ref.big.png 30 "$TITLE_MAX_DIFF")
    le "$d" "$TITLE_MAX_DIFF" || fail "started with stdout closed, the window does not show the title ($d % differ)"
    xdotool mousemove --window "$window_id" 10 10
    xdotool key Control_L
    sleep 1
    xdotool windowkill "$window_id"
    ended=
    for _ in $(seq 50); do
        kill -0 "$game_pid" 2>/dev/null || { ended=1; break; }
        sleep 0.1
    done
    [ -n "$ended" ] || fail "the window killed, the game still runs 5 s later: $(ps -o stat=,pcpu= -p "$game_pid")"
fi
[ -n "${ended:-}" ] && game_pid=

if [ -n "${WINDOW_TEST_KEEP:-}" ]; then
    mkdir -p "$WINDOW_TEST_KEEP" && cp "$tmp"/{title_shot,level_shot,play,paused,fullscreen}.png "$WINDOW_TEST_KEEP"/
fi
echo "done after $(elapsed) s"
exit $((failures > 0))
