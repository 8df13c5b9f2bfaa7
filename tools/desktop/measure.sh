#!/usr/bin/env bash
# measure.sh BUILD_DIR [SECONDS] [ROUNDS] -- what the desktop game costs,
# from one run in one Xvfb with a window manager (Openbox), printed as
# one report:
#  1. instructions a frame (valgrind's callgrind, counted inside
#     game_frame() and the floor's floor_frame) at 1x and 3x, the game in
#     level 1 with the diver standing, beside the floor program
#     (bench/floor.c: the least a frame must do, tiles into the frame and
#     the frame into the window);
#  2. CPU (user + system time, from /proc) of the program and of the X
#     server, and RssAnon (private memory), at 1x and 3x, the median of
#     ROUNDS rounds, each round running in turn the game at both scales,
#     the floor at both scales and the peers found installed (SuperTux,
#     Abe, Nikwi, each at its title menu; none is needed);
#  3. wakeups a second of each of the game's threads (the voluntary and
#     involuntary context switches in /proc/PID/task) at the title, in
#     play, paused (P) and minimised, at 3x, and the instructions a
#     second of the whole process in the same states (callgrind);
#  4. exec to first picture: from the launcher's execve to the first X
#     request after the title picture is read (strace, best of 3).
# SECONDS (default 10) is each sample's length, ROUNDS (default 3).
# BUILD_DIR holds voreva-pellu (the launcher), data/ and
# bench/floor_program.  MEASURE_PARTS=frames,cpu,states,start picks parts.
# Runs itself under xvfb-run; needs xvfb, xdotool, openbox, valgrind, strace.
set -euo pipefail
if [ -z "${MEASURE_IN_XVFB:-}" ]; then
    export MEASURE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
build=$(cd "${1:?usage: measure.sh BUILD_DIR [SECONDS] [ROUNDS]}" && pwd)
seconds=${2:-10}
rounds=${3:-3}
parts=${MEASURE_PARTS:-frames,cpu,states,start}
launcher=$build/voreva-pellu
floor=$build/bench/floor_program
for f in "$launcher" "$floor"; do
    [ -x "$f" ] || { echo "measure.sh: $f is missing (build the tree first)" >&2; exit 1; }
done
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION SDL12COMPAT_WINDOW_SCALING
tmp=$(mktemp -d)
openbox --config-file /dev/null >"$tmp/wm.log" 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null; rm -rf "$tmp"' EXIT
hz=$(getconf CLK_TCK)
has() { case ",$parts," in *",$1,"*) return 0 ;; esac; return 1; }

# The X server of this display: the Xvfb whose arguments hold it.
xserver=
for p in $(pgrep -x Xvfb || true); do
    if tr '\0' '\n' <"/proc/$p/cmdline" | grep -qx -- "$DISPLAY"; then
        xserver=$p
    fi
done
[ -n "$xserver" ] || { echo "measure.sh: no Xvfb found for $DISPLAY" >&2; exit 1; }

# The peers found installed, as "label|command".
peers=()
for p in "SuperTux (title menu)|supertux2" "Abe (title)|abe" "Nikwi (title menu)|nikwi"; do
    cmd=${p#*|}
    path=$(command -v "$cmd" || true)
    [ -n "$path" ] || [ ! -x "/usr/games/$cmd" ] || path=/usr/games/$cmd
    [ -z "$path" ] || peers+=("${p%|*}|$path")
done

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; } # utime + stime
window_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1; }
wait_window() { # PID [TRIES of 0.1 s]
    for _ in $(seq "${2:-300}"); do
        [ -n "$(window_of "$1")" ] && return 0
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
stop() { # a program that ignores SIGTERM (Abe does) gets SIGKILL after 5 s
    kill "$1" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# sample NAME KEY COMMAND...: one line "NAME program_cpu x_cpu rssanon_kb".
sample() {
    local name=$1 key=$2
    shift 2
    "$@" >/dev/null 2>&1 &
    local pid=$!
    wait_window "$pid" || { echo "measure.sh: $name shows no window" >&2; stop "$pid"; return 0; }
    sleep 2
    [ "$key" = - ] || xdotool key "$key"
    sleep 3
    local t0 c0 x0 c1 x1 t1 rss
    t0=$(date +%s.%N) c0=$(cpu_ticks "$pid") x0=$(cpu_ticks "$xserver")
    sleep "$seconds"
    c1=$(cpu_ticks "$pid") x1=$(cpu_ticks "$xserver") t1=$(date +%s.%N)
    rss=$(awk '$1 == "RssAnon:" { print $2 }' "/proc/$pid/status")
    stop "$pid"
    awk -v n="$name" -v g=$((c1 - c0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" -v rss="$rss" \
        'BEGIN { printf "%s %.2f %.2f %d\n", n, 100 * g / hz / (t1 - t0), 100 * x / hz / (t1 - t0), rss }'
}

# frames_of SCALE PROGRAM: instructions a frame under callgrind, "M".
frames_of() {
    local scale=$1 what=$2 pid out toggle
    out=$tmp/cg.$what.$scale
    if [ "$what" = game ]; then
        toggle='game_frame()'
        valgrind --tool=callgrind --trace-children=yes --toggle-collect="$toggle" \
            --callgrind-out-file="$out.%p" "$launcher" --scale "$scale" >/dev/null 2>&1 &
    else
        toggle=floor_frame
        valgrind --tool=callgrind --toggle-collect="$toggle" --callgrind-out-file="$out.%p" \
            "$floor" --data "$build/data" --scale "$scale" >"$tmp/floor.out" 2>&1 &
    fi
    pid=$!
    wait_window "$pid" 3000 || { echo "measure.sh: $what under valgrind shows no window" >&2; stop "$pid"; return 0; }
    sleep 5
    [ "$what" = floor ] || xdotool key Control_L
    sleep "$seconds"
    xdotool key --window "$(window_of "$pid")" Escape 2>/dev/null || true
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done # its last frame and the dump
    stop "$pid"
    for f in "$out".*; do
        callgrind_annotate --tree=calling --inclusive=yes "$f" 2>/dev/null |
            awk -v t="$toggle" '/PROGRAM TOTALS/ { gsub(",", "", $1); ir = $1 }
                index($0, t " (") && match($0, /\([0-9]+x\)/) { calls = substr($0, RSTART + 1, RLENGTH - 3) }
                END { if (calls > 0) printf "%.2f\n", ir / calls / 1e6 }'
    done | tail -n 1
}

# Per-thread context switches of PID: "TID comm count" lines.
switches() {
    local t
    for t in /proc/"$1"/task/*; do
        [ -r "$t/status" ] || continue
        printf '%s %s %s\n' "${t##*/}" "$(tr ' ' _ <"$t/comm")" \
            "$(awk '/^(non)?voluntary_ctxt_switches:/ { s += $2 } END { print s }' "$t/status")"
    done
}
# wakeups PID STATE: "STATE total name=rate ..." over SECONDS.
wakeups() {
    local a=$tmp/sw.a b=$tmp/sw.b t0 t1
    t0=$(date +%s.%N)
    switches "$1" >"$a"
    sleep "$seconds"
    switches "$1" >"$b"
    t1=$(date +%s.%N)
    awk -v s="$2" -v dt="$(echo "$t1 - $t0" | bc)" 'NR == FNR { c[$1] = $3; next }
        ($1 in c) { r = ($3 - c[$1]) / dt; tot += r; line = line sprintf(" %s=%.1f", $2, r) }
        END { printf "%-10s %7.1f %s\n", s, tot, line }' "$a" "$b"
}

# The four states, in one game: title, play (Ctrl), paused (P), and
# minimised (P again, then the window manager minimises the window).
# states_walk PID MEASURE: MEASURE PID STATE runs in each.
states_walk() {
    local pid=$1 measure=$2 win
    win=$(window_of "$pid")
    sleep 3
    "$measure" "$pid" title
    xdotool key --window "$win" Control_L
    sleep 3
    "$measure" "$pid" play
    xdotool key --window "$win" p
    sleep 2
    "$measure" "$pid" paused
    xdotool key --window "$win" p
    sleep 1
    xdotool windowminimize "$win"
    sleep 2
    "$measure" "$pid" minimised
}

# instructions PID STATE: the whole process's instructions a second over
# SECONDS, from callgrind's counters zeroed and dumped.
instructions() {
    local n0 n1
    callgrind_control -z "$1" >/dev/null 2>&1 || true
    n0=$(date +%s.%N)
    sleep "$seconds"
    callgrind_control --dump="$2" "$1" >/dev/null 2>&1 || true
    n1=$(date +%s.%N)
    local f ir=0
    for f in "$tmp"/cgs.*; do
        grep -qx "desc: Trigger: dump $2" "$f" 2>/dev/null || continue
        ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$f")
        rm -f "$f"
    done
    awk -v s="$2" -v ir="$ir" -v dt="$(echo "$n1 - $n0" | bc)" 'BEGIN { printf "%-10s %8.3f M\n", s, ir / dt / 1e6 }'
}

echo "Measured with $0 $build $seconds $rounds"
echo "(one Xvfb with Openbox; load average $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores)"

if has frames; then
    echo
    echo "Instructions a frame (callgrind, ${seconds} s of level 1, the diver standing; the floor: bench/floor.c)"
    printf '%-6s %12s %12s %12s\n' scale game floor game/floor
    for scale in 1 3; do
        g=$(frames_of "$scale" game)
        f=$(frames_of "$scale" floor)
        grep -q 'direct=1' "$tmp/floor.out" 2>/dev/null || f=
        awk -v s="$scale" -v g="$g" -v f="$f" 'BEGIN { printf "%-6s %10s M %10s M %11s\n", s "x", (g == "" ? "?" : g),
            (f == "" ? "?" : f), (g != "" && f + 0 > 0 ? sprintf("%.2fx", g / f) : "?") }'
    done
fi

if has cpu; then
    for r in $(seq "$rounds"); do
        sample game3 Control_L "$launcher" --scale 3
        sample game1 Control_L "$launcher" --scale 1
        sample floor3 - "$floor" --data "$build/data" --scale 3
        sample floor1 - "$floor" --data "$build/data" --scale 1
        for p in "${peers[@]}"; do
            sample "peer:${p%%|*}" - "${p#*|}"
        done
        echo "round $r of $rounds done" >&2
    done >"$tmp/samples"
    echo
    echo "In play, median of $rounds rounds of ${seconds} s, the programs in turn (CPU: % of one core)"
    awk '
    function median(list,    a, i, j, t, n) {
        n = split(list, a, " ")
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { k = $1; for (i = 2; i < NF - 2; i++) k = k "_" $i
      if (!(k in seen)) { seen[k] = 1; order[++n] = k }
      g[k] = g[k] " " $(NF - 2); x[k] = x[k] " " $(NF - 1); t[k] = t[k] " " ($(NF - 2) + $(NF - 1)); m[k] = m[k] " " $NF }
    END {
        label["game3"] = "voreva-pellu --scale 3"; label["game1"] = "voreva-pellu --scale 1"
        label["floor3"] = "floor program, 3x"; label["floor1"] = "floor program, 1x"
        printf "%-26s %28s %10s\n", "program", "CPU with X server (prog + X)", "RssAnon"
        for (i = 1; i <= n; i++) {
            k = order[i]; l = k in label ? label[k] : k; sub(/^peer:/, "", l); gsub(/_/, " ", l)
            cpu[k] = median(t[k])
            printf "%-26s %8.2f %% (%5.2f + %5.2f) %7.1f MB\n", l, cpu[k], median(g[k]), median(x[k]), median(m[k]) / 1024
        }
        for (s = 1; s <= 3; s += 2)
            if (("floor" s) in cpu && cpu["floor" s] > 0)
                printf "the game over the floor at %dx: %.2fx the CPU\n", s, cpu["game" s] / cpu["floor" s]
    }' "$tmp/samples"
fi

if has states; then
    echo
    echo "Wakeups a second, the whole process and each thread (context switches over ${seconds} s, 3x)"
    "$launcher" --scale 3 >/dev/null 2>&1 &
    pid=$!
    wait_window "$pid"
    states_walk "$pid" wakeups
    stop "$pid"
    echo
    echo "Instructions a second of the whole process (callgrind, ${seconds} s, 3x)"
    valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$tmp/cgs.%p" \
        "$launcher" --scale 3 >/dev/null 2>&1 &
    pid=$!
    if wait_window "$pid" 3000; then
        states_walk "$pid" instructions
    else
        echo "measure.sh: the game under valgrind shows no window" >&2
    fi
    stop "$pid"
fi

if has start; then
    echo
    echo "Exec to first picture (strace: the launcher's execve to the first X request after menu.bmp is read, best of 3)"
    for scale in 3 1; do
        best=
        for _ in 1 2 3; do
            strace -f -ttt -e trace=execve,openat,writev,sendmsg -o "$tmp/st" "$launcher" --scale "$scale" >/dev/null 2>&1 &
            pid=$!
            sleep 4
            stop "$pid"
            ms=$(awk '/execve\(/ && t0 == "" { t0 = $2 }
                /openat\(.*menu\.bmp/ && !/ENOENT/ { seen = 1; next }
                seen && /(writev|sendmsg)\(/ { printf "%.0f", ($2 - t0) * 1000; exit }' "$tmp/st")
            [ -z "$ms" ] || { [ -n "$best" ] && [ "$best" -le "$ms" ]; } || best=$ms
        done
        echo "${scale}x: ${best:-?} ms"
    done
fi
