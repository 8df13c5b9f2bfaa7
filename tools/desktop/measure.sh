#!/usr/bin/env bash
# measure.sh LAUNCHER [SECONDS] [ROUNDS] -- what the game costs in a real X
# window, beside a peer.  Each round starts, one after the other, the
# launcher at --scale 3, the launcher at --scale 1 and SuperTux (when
# installed), so that a busy machine weighs on all three alike.  Each
# program plays for SECONDS (default 20): ours in level 1 with the diver
# standing, SuperTux at its title menu.  Printed for each: the median
# over ROUNDS (default 3) of the CPU it used (user + system time of the
# game and of the X server, from /proc) and of its VmRSS, then how many
# times lighter the 3x window is than SuperTux, and what the 3x window
# costs over the 1x one.  With MEASURE_CALLGRIND=1 it also counts, under
# valgrind's callgrind, the instructions of one game frame at each scale
# (ROUNDS 0 then gives only those).
# Runs itself under xvfb-run; needs xvfb, xdotool (and valgrind).
set -euo pipefail
if [ -z "${MEASURE_IN_XVFB:-}" ]; then
    export MEASURE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
launcher=$1
seconds=${2:-20}
rounds=${3:-3}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION SDL12COMPAT_WINDOW_SCALING
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
hz=$(getconf CLK_TCK)
supertux=$(command -v supertux2 || true)
[ -n "$supertux" ] || [ ! -x /usr/games/supertux2 ] || supertux=/usr/games/supertux2

# The X server of this display: the Xvfb whose arguments hold it.
xserver=
for p in $(pgrep -x Xvfb || true); do
    if tr '\0' '\n' <"/proc/$p/cmdline" | grep -qx -- "$DISPLAY"; then
        xserver=$p
    fi
done
[ -n "$xserver" ] || { echo "measure.sh: no Xvfb found for $DISPLAY" >&2; exit 1; }

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; } # utime + stime
wait_window() {
    for _ in $(seq 300); do
        xdotool search --onlyvisible --pid "$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# run NAME START_KEY COMMAND...: one sample, "NAME game_cpu x_cpu rss_kb".
run() {
    local name=$1 key=$2
    shift 2
    "$@" >/dev/null 2>&1 &
    local pid=$!
    wait_window "$pid"
    sleep 2
    [ "$key" = - ] || xdotool key "$key"
    sleep 3
    local t0 c0 x0 c1 x1 t1 rss
    t0=$(date +%s.%N) c0=$(cpu_ticks "$pid") x0=$(cpu_ticks "$xserver")
    sleep "$seconds"
    c1=$(cpu_ticks "$pid") x1=$(cpu_ticks "$xserver") t1=$(date +%s.%N)
    rss=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" || true
    awk -v n="$name" -v g=$((c1 - c0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" -v rss="$rss" \
        'BEGIN { printf "%s %.2f %.2f %d\n", n, 100 * g / hz / (t1 - t0), 100 * x / hz / (t1 - t0), rss }'
}

for r in $(seq "$rounds"); do
    run ours3 Control_L "$launcher" --scale 3
    run ours1 Control_L "$launcher" --scale 1
    [ -z "$supertux" ] || run supertux - "$supertux"
    echo "round $r of $rounds done" >&2
done >"$tmp/samples"

# Medians a program, then the table and the ratios.
awk '
function median(list, n,    a, i, j, t) {
    n = split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
{ g[$1] = g[$1] " " $2; x[$1] = x[$1] " " $3; t[$1] = t[$1] " " ($2 + $3); m[$1] = m[$1] " " $4 }
END {
    label["ours3"] = "voreva-pellu --scale 3"; label["ours1"] = "voreva-pellu --scale 1"; label["supertux"] = "SuperTux (title menu)"
    printf "%-24s %24s %10s\n", "program (median)", "CPU: game + X server", "VmRSS"
    for (k = 0; k < 3; k++) {
        p = k == 0 ? "ours3" : k == 1 ? "ours1" : "supertux"
        if (!(p in g)) continue
        cpu[p] = median(t[p]); rss[p] = median(m[p]) / 1024
        printf "%-24s %6.2f %% (%.2f + %.2f) %7.1f MB\n", label[p], cpu[p], median(g[p]), median(x[p]), rss[p]
    }
    if ("ours1" in cpu && cpu["ours1"] > 0)
        printf "3x window over 1x window: %.2fx the CPU, %.2fx the memory\n", cpu["ours3"] / cpu["ours1"], rss["ours3"] / rss["ours1"]
    if ("supertux" in cpu && cpu["ours3"] > 0)
        printf "SuperTux over the 3x window: %.1fx the CPU, %.1fx the memory\n", cpu["supertux"] / cpu["ours3"], rss["supertux"] / rss["ours3"]
}' "$tmp/samples"

[ "${MEASURE_CALLGRIND:-0}" = 1 ] || exit 0
# Instructions a frame: the game under callgrind, counting only inside
# game_frame(); the frames are the calls of flip() it makes.
for scale in 3 1; do
    valgrind --tool=callgrind --trace-children=yes --toggle-collect='game_frame()' \
        --callgrind-out-file="$tmp/cg.$scale.%p" "$launcher" --scale "$scale" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 10); do # slow under valgrind: up to 5 minutes
        wait_window "$pid" && break
    done
    sleep 5
    xdotool key Control_L
    sleep "$seconds"
    xdotool key Escape
    sleep 10 # its last frame and the dump
    kill "$pid" 2>/dev/null || true
    wait "$pid" || true
    for f in "$tmp"/cg."$scale".*; do
        callgrind_annotate --tree=calling --inclusive=yes "$f" 2>/dev/null |
            awk -v s="$scale" '/PROGRAM TOTALS/ { gsub(",", "", $1); ir = $1 }
                /=> .*flip\(\) \(/ { n = $NF; gsub(/[()x]/, "", n); frames = n }
                END { if (frames > 0) printf "instructions a game frame at %sx: %.2f M (%d frames)\n", s, ir / frames / 1e6, frames }'
    done
done
