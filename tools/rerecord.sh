#!/usr/bin/env bash
# Records every kept replay (tests/replays/*.vps) again with the
# autoplayer, after a change of play (a rule, a level, a creature's
# speed), and prints each one's old and new end line.
#
#   tools/rerecord.sh [BUILD_DIR]   (default build; build it first)
#
# Each file is recorded again from its own "# replay:" line: a climb
# (--level L --seed S) is climbed again by the bot on that level and
# seed; a whole game (--seed S) is played again by the bot that gives its
# "# end:" (end=necklace: the bot; end=try-again: the pearl-shy bot,
# --pearls 0; end=game-over: the idle hero, --idle 1).  When the game of
# that seed no longer ends that way, the seeds from 1 on are tried until
# one does (the necklace needs a game that banks enough pearls).  A level
# without a climb of its own (a new level) gets tests/replays/levelN.vps,
# climbed with seed 1.  Fails, after trying every file, if a climb no
# longer reaches the surface or no seed gives a game's end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bot="$build/autoplay"
data="$build/data"
[ -x "$bot" ] || { echo "rerecord: no $bot; build first (tools/build.sh)" >&2; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
climb_frames=3000 # the bot's budget for a climb
max_seed=60       # seeds tried for a whole game's end
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

header() { # FILE KEY: the rest of the "# KEY: " line
    sed -n "s/^# $2: //p" "$1" | head -1
}
option() { # OPTIONS NAME: the value after --NAME
    sed -n "s/.*--$2 \([^ ]*\).*/\1/p" <<<"$1"
}

status=0
levels=$("$build/VorevaPellu" --data-files | grep -c '^map') # a tile map a level
files=()
for n in $(seq 1 "$levels"); do
    f=tests/replays/level$n.vps
    if [ ! -f "$f" ]; then # a new level: its first climb
        printf '# replay: --level %s --seed 1\n' "$n" >"$f"
    fi
done
for f in tests/replays/*.vps; do files+=("$f"); done

# One file recorded again; its lines go to stdout, its failures to stderr.
rerecord() { # FILE
    local f=$1 replay seed level old end found now style s new out
    replay=$(header "$f" replay)
    seed=$(option "$replay" seed)
    level=$(option "$replay" level)
    old=$(header "$f" expect)
    [ -n "$old" ] || old="(none)"
    new="$work/$(basename "$f").new"
    out="$work/$(basename "$f").out"
    if [ -n "$level" ]; then
        if ! "$bot" --data "$data" --level "$level" --seed "$seed" --frames "$climb_frames" --record "$new" \
            >"$out"; then
            echo "$f: the bot no longer climbs level $level with seed $seed within $climb_frames frames" >&2
            return 1
        fi
    else
        end=$(header "$f" end | sed -n 's/^end=\([a-z-]*\).*/\1/p')
        case "$end" in
            necklace) style=() ;;
            try-again) style=(--pearls 0) ;;
            game-over) style=(--idle 1) ;;
            *) echo "$f: no end=necklace|try-again|game-over on its '# end:' line" >&2; return 1 ;;
        esac
        found=""
        for s in "$seed" $(seq 1 "$max_seed"); do
            "$bot" --data "$data" --game --seed "$s" "${style[@]}" --record "$new" >"$out" || true
            if grep -q "^end=$end " "$out"; then
                found=$s
                break
            fi
        done
        if [ -z "$found" ]; then
            echo "$f: no seed up to $max_seed gives a game that ends with end=$end" >&2
            return 1
        fi
        [ "$found" = "$seed" ] || echo "$f: seed $seed no longer ends with end=$end; seed $found does"
    fi
    mv "$new" "$f"
    now=$(header "$f" expect)
    if [ "$now" = "$old" ]; then
        echo "$f: unchanged: $now"
    else
        echo "$f: was: $old"
        echo "$f: now: $now"
    fi
}

# Every file at once, each in its own job; their lines in the files' order.
pids=()
for i in "${!files[@]}"; do
    rerecord "${files[$i]}" >"$work/log$i" 2>&1 &
    pids+=($!)
done
for i in "${!files[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "$work/log$i"
done
exit $status
