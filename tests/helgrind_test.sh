#!/usr/bin/env bash
# helgrind_test.sh BUILD_DIR -- the desktop game under valgrind's helgrind
# in a real X window (Xvfb and Openbox), played with the window test's
# keys: start, walk, jump, pause and go on, full screen and back, mute,
# quit.  Fails on any data race helgrind reports, between the game's own
# threads (the main one, the mixer's, the music's reader) or inside SDL
# as the game calls it, but the one tools/helgrind.supp explains.
set -uo pipefail

if [ -z "${HELGRIND_TEST_IN_XVFB:-}" ]; then
    export HELGRIND_TEST_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1366x768x24" "$0" "$@"
fi
for tool in valgrind openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install_deps.sh test installs it)"; exit 1; }
done
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
unset SDL_VIDEODRIVER SDL12COMPAT_WINDOW_SCALING
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
tmp=$(mktemp -d)
export XDG_CONFIG_HOME=$tmp/config # no settings file of whoever runs the test
game_pid=
wm_pid=
# shellcheck disable=SC2317  # called by the trap below
cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

openbox --config-file /dev/null >"$tmp/wm.log" 2>&1 &
wm_pid=$!
sleep 1
# One log a process: SDL may start a helper program of its own.
(cd "$build/data" && exec valgrind --tool=helgrind --suppressions="$source_dir/tools/helgrind.supp" \
    --log-file="$tmp/helgrind.%p.log" "$build/VorevaPellu") >"$tmp/game.out" 2>&1 &
game_pid=$!
window=
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --class voreva-pellu 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "FAIL: no window within 60 s"; cat "$tmp/game.out"; exit 1; }
sleep 3
key() { xdotool "$@"; sleep 1; }
key key Return # start
sleep 4        # the get-ready pause, slow under helgrind
key keydown space; sleep 1; key keyup space
key keydown Right; sleep 1; key keyup Right
key keydown Alt_L; sleep 1; key keyup Alt_L
key keydown Left; sleep 1; key keyup Left
key key p; key key p      # pause: the sound device closed, then opened again
key key F11; sleep 1; key key F11
key key m; key key m      # mute and back
key key Escape; sleep 3   # the title
key key Escape            # quit
status=
for _ in $(seq 120); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
        wait "$game_pid"
        status=$?
        break
    fi
    sleep 1
done
game_pid_left=$game_pid
game_pid=
[ -n "$status" ] || { echo "FAIL: the game did not end after ESC"; kill -9 "$game_pid_left"; exit 1; }

failures=0
[ "$status" = 0 ] || { echo "FAIL: the game ended with status $status"; failures=$((failures + 1)); }
log=$tmp/helgrind.log
cat "$tmp"/helgrind.*.log >"$log"
grep -q 'ERROR SUMMARY' "$log" || { echo "FAIL: helgrind wrote no summary"; exit 1; }
threads=$(grep -c 'was created' "$log")
races=$(grep -c 'Possible data race' "$log")
echo "helgrind: $races data races; $(grep -o 'ERROR SUMMARY.*' "$log" | paste -sd ' ')"
if [ "$races" -gt 0 ]; then
    echo "FAIL: helgrind saw data races ($threads threads named in its reports):"
    sed 's/^==[0-9]*== \{0,1\}//' "$log" | awk '/Possible data race/ { show = 1 } /^-{20}/ { show = 0 } show'
    failures=$((failures + 1))
fi
[ "$failures" = 0 ] && echo "helgrind test: no race"
exit $((failures > 0))
