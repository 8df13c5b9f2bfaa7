#!/usr/bin/env bash
# window_test.sh BUILD_DIR -- plays the installed game in a real X window:
# installs it into a temporary prefix, starts it through the launcher
# under Xvfb on a laptop-sized screen with a window manager (Openbox) and
# a 30-pixel panel at the bottom (tint2), presses real keys with xdotool
# (Return starts, walk, Space and Left Alt jump, pause, full screen, mute,
# ESC), compares screenshots with what vp_run renders for the title
# picture and the first frame of level 1, enlarged as the launcher
# enlarges them, and checks the window's name, class and icon, the scale
# it picked to fit the work area with its frame and that the frame lies
# in the middle of that area, that Space makes the hero jump, that a pause
# (P, Return, or another window taking the focus) freezes the picture and
# the key again lets it go on, that F11 fills the screen with a 3 times
# picture centred on black, the exit status, that no "Problem" line
# appeared and the memory the game holds in play.  M writes the settings
# file; a second start reads it back with a key of the player's own
# (start = s) and M there writes it again.  Then starts it with stdout
# closed and kills its window: it must show the title, and end by itself.
set -uo pipefail

SCREEN_W=1366 SCREEN_H=768 # a laptop's screen
PANEL_H=30               # tint2's panel at the bottom
SCALE=2                  # what fits 738 rows with a title bar; checked against the frame below
FULL_SCALE=3             # full screen: the largest whole multiple of 1366 x 768
MAX_RSS_KB=$((40 * 1024)) # the GL stack alone would take more than this
TITLE_MAX_DIFF=0.5       # percent of pixels that may differ on the title
LEVEL_MAX_DIFF=15        # on level 1, whose bubbles and creatures move
FUZZ=3%                  # colour distance still counted as the same

if [ -z "${WINDOW_TEST_IN_XVFB:-}" ]; then
    export WINDOW_TEST_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 ${SCREEN_W}x${SCREEN_H}x24" "$0" "$@"
fi
for tool in openbox tint2 wmctrl xprop xmessage; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install_deps.sh installs it)"; exit 1; }
done

build=$1
# A real window with the launcher's own defaults; no sound card needed.
unset SDL_VIDEODRIVER SDL12COMPAT_WINDOW_SCALING SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
export SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
# The settings file goes here, never into the home of whoever runs the test.
export XDG_CONFIG_HOME=$tmp/config
settings=$XDG_CONFIG_HOME/voreva-pellu/settings
game_pid=
wm_pid=
panel_pid=
other_pid=
# shellcheck disable=SC2317  # called by the trap below
cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null
    [ -n "$panel_pid" ] && kill "$panel_pid" 2>/dev/null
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
# start_game ERR: starts the installed game in the background, its standard
# error into ERR and its standard output wherever the caller's goes, and
# waits up to 10 s for its window: game_pid, and window_id (false if none).
start_game() {
    "$prefix/bin/voreva-pellu" 2>"$1" &
    game_pid=$!
    window_id=
    for _ in $(seq 50); do
        window_id=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -1)
        [ -n "$window_id" ] && return 0
        sleep 0.2
    done
    return 1
}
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
# A panel of PANEL_H rows at the bottom; the window manager then leaves
# it out of the work area.
mkdir -p "$tmp/tint2"
printf 'panel_position = bottom center horizontal\npanel_size = 100%% %d\npanel_items = T\nstrut_policy = follow_size\n' \
    "$PANEL_H" >"$tmp/tint2/tint2rc"
tint2 -c "$tmp/tint2/tint2rc" >"$tmp/panel.log" 2>&1 &
panel_pid=$!
work=
for _ in $(seq 50); do
    work=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.* = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\).*/\1 \2 \3 \4/p')
    [ "$work" = "0 0 $SCREEN_W $((SCREEN_H - PANEL_H))" ] && break
    sleep 0.1
done
[ "$work" = "0 0 $SCREEN_W $((SCREEN_H - PANEL_H))" ] || { fail "the panel left the work area at '$work'"; cat "$tmp/panel.log"; exit 1; }
read -r work_x work_y work_w work_h <<<"$work"

start_game "$tmp/game.err" >"$tmp/game.out" || { fail "no window within 10 s"; cat "$tmp/game.err"; exit 1; }
sleep 1 # the window fits its frame and moves just after it shows
geometry=$(xdotool getwindowgeometry "$window_id" | sed -n 's/ *Geometry: //p')
[ "$geometry" = "$((320 * SCALE))x$((240 * SCALE))" ] || fail "window is $geometry, not $SCALE times 320x240"
# The frame the window manager gave it (left, right, top, bottom): the
# largest whole scale that fits the work area with it is the window's,
# and the frame lies inside that area, in its middle (a pixel either way).
read -r left right top bottom <<<"$(xprop -id "$window_id" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,)"
fits=1
for s in 2 3 4 5 6 7 8; do
    [ $((320 * s + left + right)) -le "$work_w" ] && [ $((240 * s + top + bottom)) -le "$work_h" ] && fits=$s
done
[ "$fits" = "$SCALE" ] || fail "with a frame of $left,$right,$top,$bottom the work area fits $fits times, not $SCALE"
read -r win_x win_y <<<"$(xdotool getwindowgeometry "$window_id" | sed -n 's/ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')"
outer_w=$((320 * SCALE + left + right)) outer_h=$((240 * SCALE + top + bottom))
frame_x=$((win_x - left)) frame_y=$((win_y - top))
echo "window ${geometry} at $win_x,$win_y, frame $left,$right,$top,$bottom, work area $work"
{ [ "$frame_x" -ge "$work_x" ] && [ "$frame_y" -ge "$work_y" ] &&
    [ $((frame_x + outer_w)) -le $((work_x + work_w)) ] && [ $((frame_y + outer_h)) -le $((work_y + work_h)) ]; } ||
    fail "the window's frame at $frame_x,$frame_y (${outer_w}x$outer_h) is not inside the work area $work"
for d in $((2 * (frame_x - work_x) - (work_w - outer_w))) $((2 * (frame_y - work_y) - (work_h - outer_h))); do
    [ "${d#-}" -le 2 ] || fail "the window is not in the middle of the work area (off by $d half pixels)"
done
xdotool mousemove --window "$window_id" 10 10 # keys go to the window under the pointer


# Generous waits: a busy machine may take seconds to open the window.
d=$(wait_for title_ref.big.png 30 "$TITLE_MAX_DIFF")
echo "title after $(elapsed) s: $d % of pixels differ"
le "$d" "$TITLE_MAX_DIFF" || fail "the window does not show the title ($d % differ)"
cp "$tmp/now.png" "$tmp/title_shot.png"
import -window root "$tmp/desktop.png" 2>/dev/null # the whole screen: window, title bar, panel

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

xdotool key Return # beside Left Ctrl, Return starts
d=$(wait_for frame_00000.big.png 15 "$LEVEL_MAX_DIFF")
echo "level 1: $d % of pixels differ from its first frame"
le "$d" "$LEVEL_MAX_DIFF" || fail "the window does not show level 1 ($d % differ)"
cp "$tmp/now.png" "$tmp/level_shot.png"

sleep 2.6 # the get-ready pause, 64 frames

# Space jumps: the hero's brass helmet (colours only he wears on level 1)
# rises well above where it stood.
helmet_top() {
    local opaque=() c
    for c in '#DE8129' '#CDA14A' '#C56D20' '#BD6118' '#BD5910'; do opaque+=(-opaque "$c"); done
    # Below the panel, whose brass rims are of the same colours.
    convert "$tmp/$1.png" -crop "+0+$((40 * SCALE))" +repage -fuzz 2% -fill '#FF00FF' "${opaque[@]}" \
        -fill black +opaque '#FF00FF' -format '%@' info: |
        sed -n 's/^[0-9]*x[0-9]*+[0-9]*+\([0-9]*\)$/\1/p'
}
shot stand
stand_y=$(helmet_top stand)
# Held a while, so that a loaded machine still reads it down in a frame (a
# press and its release read in the same frame would cancel out).
xdotool keydown space
jump_y=$stand_y
for i in 1 2 3 4 5 6 7 8; do
    shot "jump$i"
    y=$(helmet_top "jump$i")
    [ -n "$y" ] && [ -n "$jump_y" ] && [ "$y" -lt "$jump_y" ] && jump_y=$y
    [ "$i" = 3 ] && xdotool keyup space
    sleep 0.1
done
echo "Space: the hero's helmet from row ${stand_y:-?} up to row ${jump_y:-?}"
{ [ -n "$stand_y" ] && [ -n "$jump_y" ] && [ "$jump_y" -le $((stand_y - 8 * SCALE)) ]; } ||
    fail "Space did not make the hero jump (helmet at ${stand_y:-none}, then ${jump_y:-none})"
sleep 1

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

# Return pauses too (a console's Start button), and keypad Enter resumes.
xdotool key Return
sleep 0.5
[ "$(still 2)" = same ] || fail "Return does not freeze the picture"
xdotool key KP_Enter
sleep 0.3
[ "$(still 1)" = moved ] || fail "keypad Enter does not let the game go on"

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

# Nothing changed yet, so nothing was written.
[ -e "$settings" ] && fail "the settings file was written before anything changed: $(cat "$settings")"

# F11 fills the screen, and F11 again gives the window back.
xdotool key F11
g=$(wait_geometry "${SCREEN_W}x$SCREEN_H")
[ "$g" = "${SCREEN_W}x$SCREEN_H" ] || fail "after F11 the window is $g, not the whole screen"
sleep 0.5
shot fullscreen
# The picture FULL_SCALE times, centred: black beside and above it, the
# game's own pixels just inside its edges.
colour_at() { convert "$tmp/fullscreen.png" -format "%[pixel:p{$1,$2}]" info:; }
pic_x=$(((SCREEN_W - 320 * FULL_SCALE) / 2)) pic_y=$(((SCREEN_H - 240 * FULL_SCALE) / 2))
for at in "$((pic_x - 1)) $((SCREEN_H / 2))" "$((pic_x + 320 * FULL_SCALE)) $((SCREEN_H / 2))" \
    "$((SCREEN_W / 2)) $((pic_y - 1))"; do
    # shellcheck disable=SC2086  # x and y
    c=$(colour_at $at)
    case $c in black | 'srgb(0,0,0)' | 'rgb(0,0,0)') ;; *) fail "full screen: $c at $at, not the black round the picture" ;; esac
done
for at in "$pic_x $((SCREEN_H / 2))" "$((pic_x + 320 * FULL_SCALE - 1)) $((SCREEN_H / 2))" "$((SCREEN_W / 2)) $pic_y"; do
    # shellcheck disable=SC2086
    c=$(colour_at $at)
    case $c in black | 'srgb(0,0,0)' | 'rgb(0,0,0)') fail "full screen: black at $at, inside a $FULL_SCALE times picture" ;; esac
done
xdotool key F11
g=$(wait_geometry "$((320 * SCALE))x$((240 * SCALE))")
[ "$g" = "$((320 * SCALE))x$((240 * SCALE))" ] || fail "after F11 again the window is $g"

# F11 and back wrote the settings file (full screen, then not); M too.
xdotool key m
sleep 0.5
grep -qx 'mute = yes' "$settings" 2>/dev/null || fail "M did not write mute = yes into $settings"
grep -qx 'fullscreen = no' "$settings" 2>/dev/null || fail "F11 twice does not leave fullscreen = no in $settings"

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

# A restart reads the file back, with a key of the player's own added by
# hand: S starts, Return no longer does; M then unmutes (the file said
# mute) and the file keeps the player's key.
echo "start = s" >>"$settings"
if ! start_game "$tmp/again.err" >"$tmp/again.out"; then
    fail "the second start: no window within 10 s"
else
    d=$(wait_for title_ref.big.png 30 "$TITLE_MAX_DIFF")
    le "$d" "$TITLE_MAX_DIFF" || fail "the second start does not show the title ($d % differ)"
    xdotool mousemove --window "$window_id" 10 10
    xdotool key Return
    sleep 1
    shot now
    d=$(differs now title_ref.big.png)
    le "$d" "$TITLE_MAX_DIFF" || fail "Return still starts with start = s in the settings ($d % differ from the title)"
    xdotool key s
    d=$(wait_for frame_00000.big.png 15 "$LEVEL_MAX_DIFF")
    le "$d" "$LEVEL_MAX_DIFF" || fail "S (start = s in the settings) does not start level 1 ($d % differ)"
    xdotool key m
    sleep 0.5
    grep -qx 'mute = no' "$settings" || fail "M after a muted start did not write mute = no: $(cat "$settings")"
    grep -qx 'start = s' "$settings" || fail "the player's start = s is gone from the settings: $(cat "$settings")"
    xdotool key Escape
    for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$game_pid" 2>/dev/null && fail "the second start did not end at ESC"
fi
wait "$game_pid" 2>/dev/null
game_pid=
grep -h -i 'Problem\|settings:' "$tmp/again.out" "$tmp/again.err" && fail "the second start said something of its settings"
# Started with stdout closed (the X connection must not take descriptor 1),
# then its window killed in play, as when the X server or an ssh link goes:
# the game must end by itself, promptly.
if ! start_game "$tmp/lost.err" >&-; then
    fail "started with stdout closed: no window within 10 s"
else
    d=$(wait_for title_ref.big.png 30 "$TITLE_MAX_DIFF")
    le "$d" "$TITLE_MAX_DIFF" || fail "started with stdout closed, the window does not show the title ($d % differ)"
    xdotool mousemove --window "$window_id" 10 10
    xdotool key s # the settings file's start key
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
    mkdir -p "$WINDOW_TEST_KEEP" && cp "$tmp"/{desktop,title_shot,level_shot,stand,jump3,play,paused,fullscreen}.png "$WINDOW_TEST_KEEP"/
fi
echo "done after $(elapsed) s"
exit $((failures > 0))
