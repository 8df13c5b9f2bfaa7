#!/usr/bin/env bash
# Measures how hard each level is: the autoplayer climbs every level on
# seeds 1..N (default 20), then plays N whole games, and prints the
# markdown tables kept in data/levels/README.md.
#
#   tools/level_table.sh [BUILD_DIR] [N] [KEEP_DIR]   (default build, 20)
#
# With KEEP_DIR the bot's answers are kept there, and a run that was cut
# short picks up where it stopped (a climb or game already answered there
# is not played again): delete the directory after changing a level.
#
# Per level: how many seeds reached the surface, then the median over the
# climbs that did of the frames taken, the oxygen left (of 64), the
# creature hits and the pearls taken.  Per game: how many reached the
# necklace, and the median pearls banked.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seeds=${2:-20}
bot="$build/autoplay"
data="$build/data"
levels=$("$build/VorevaPellu" --data-files | grep -c '^map') # a tile map a level
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs=$(nproc)
if [ -n "${3:-}" ]; then
    work=$3
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi

# A bot stopped by a signal still prints its last line (the game takes
# SIGTERM as a quit), so a job that is signalled keeps no answer.
climb() {   # level seed
    trap 'exit 1' INT TERM
    [ -s "$work/l$1_s$2" ] && return 0
    "$bot" --data "$data" --level "$1" --seed "$2" --frames 4000 2>/dev/null >"$work/l$1_s$2.part" || true
    mv "$work/l$1_s$2.part" "$work/l$1_s$2"
}
game() {    # seed
    trap 'exit 1' INT TERM
    [ -s "$work/g$1" ] && return 0
    "$bot" --data "$data" --game --seed "$1" 2>/dev/null >"$work/g$1.part" || true
    mv "$work/g$1.part" "$work/g$1"
}
export -f climb game
export bot data work

# The single quotes are meant: each job's words are expanded by its own shell.
# shellcheck disable=SC2016
for l in $(seq 1 "$levels"); do
    for s in $(seq 1 "$seeds"); do echo "climb $l $s"; done
done | xargs -P "$jobs" -L 1 bash -c '"$0" "$@"'
# shellcheck disable=SC2016
for s in $(seq 1 "$seeds"); do echo "game $s"; done | xargs -P "$jobs" -L 1 bash -c '"$0" "$@"'

median() { sort -g | awk '{v[NR]=$1} END {if (NR==0) print "-"; else if (NR%2) print v[(NR+1)/2]; else printf "%g\n", (v[NR/2]+v[NR/2+1])/2}'; }
field() { grep -o "$1=[0-9.]*" | head -1 | cut -d= -f2; }

echo "| level | climbed | frames | oxygen left | hits | pearls |"
echo "|---|---|---|---|---|---|"
for l in $(seq 1 "$levels"); do
    up=0
    : >"$work/f" ; : >"$work/o" ; : >"$work/h" ; : >"$work/p"
    for s in $(seq 1 "$seeds"); do
        r="$work/l${l}_s$s"
        grep -q '^surfaced=1' "$r" || continue
        up=$((up + 1))
        grep '^surfaced=' "$r" | field frames >>"$work/f"
        grep '^oxygen=' "$r" | field oxygen >>"$work/o"
        grep '^oxygen=' "$r" | field hits >>"$work/h"
        grep '^frames=' "$r" | field pearls >>"$work/p"
    done
    echo "| $l | $up/$seeds | $(median <"$work/f") | $(median <"$work/o") | $(median <"$work/h") | $(median <"$work/p") |"
done
echo
necklace=0
: >"$work/p"
for s in $(seq 1 "$seeds"); do
    grep -q '^end=necklace' "$work/g$s" && necklace=$((necklace + 1))
    grep '^end=' "$work/g$s" | field pearls >>"$work/p" || true
done
echo "Whole games: $necklace of $seeds reach the necklace; median pearls banked $(median <"$work/p")."
