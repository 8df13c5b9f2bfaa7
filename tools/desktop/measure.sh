#!/usr/bin/env bash
# measure.sh LAUNCHER [SECONDS] -- what the game costs in a real X window,
# through the launcher, once with its light software renderer and once
# with --gl, at the launcher's default scale: the memory it holds (VmRSS
# of /proc/PID/status), the CPU it uses in play over SECONDS (default 30),
# and the time from starting the launcher to the title picture going to
# the X server (from an strace of its system calls).  Runs itself under
# xvfb-run; needs xvfb, xdotool and strace.
set -euo pipefail
if [ -z "${MEASURE_IN_XVFB:-}" ]; then
    export MEASURE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
launcher=$1
seconds=${2:-30}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION SDL12COMPAT_WINDOW_SCALING
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
hz=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; } # utime + stime
wait_window() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --pid "$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
stop() {
    xdotool key Escape
    wait "$1" || true
}

# Launch to title: from the launcher's execve to the first request written
# to the X server after the title picture is read.
title_time() {
    strace -f -ttt -e trace=execve,openat,writev -o "$tmp/trace" "$launcher" "$@" >/dev/null 2>&1 &
    local pid=$!
    wait_window "$pid" || true
    sleep 1
    xdotool key Control_L
    sleep 1
    stop "$pid"
    awk 'NR == 1 { start = $2 }
         /"menu.bmp"/ { menu = 1 }
         menu && /writev\(/ { printf "%.3f", $2 - start; exit }' "$tmp/trace"
}

measure() {
    local name=$1
    shift
    "$launcher" "$@" >/dev/null 2>&1 &
    local pid=$!
    wait_window "$pid"
    sleep 1
    xdotool key Control_L # into level 1; the diver stands, the sea moves
    sleep 3
    local t0 c0 c1 rss
    t0=$(date +%s.%N)
    c0=$(cpu_ticks "$pid")
    sleep "$seconds"
    c1=$(cpu_ticks "$pid")
    rss=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$pid/status")
    local cpu
    cpu=$(awk -v d=$((c1 - c0)) -v hz="$hz" -v t0="$t0" -v t1="$(date +%s.%N)" \
        'BEGIN { printf "%.1f", 100 * d / hz / (t1 - t0) }')
    stop "$pid"
    printf '%-26s VmRSS %6.1f MB   CPU %5s %% over %s s   launch to title %s s\n' \
        "$name" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$cpu" "$seconds" "$(title_time "$@")"
}

measure "software (default), 3x"
measure "--gl, 3x" --gl
measure "software, --scale 1" --scale 1
measure "--gl, --scale 1" --gl --scale 1
