#!/usr/bin/env bash
# screenshots.sh BUILD_DIR OUT_DIR [DATA_DIR] -- makes the pictures the
# AppStream description shows (tools/desktop/voreva-pellu.metainfo.xml.in),
# from the runner (BUILD_DIR/vp_run) playing the data compiled in DATA_DIR
# (BUILD_DIR/data by default):
# title.png (the title screen), level.png (a frame of the first level's
# kept climb) and necklace.png (the end of the kept whole game that brings
# back the necklace), each enlarged three times to 960 x 720 with sharp
# pixels, as the game shows them on a laptop.  They go to the game's web
# page, where the description's URLs point; the test of the description
# (tests/metadata_test.sh) makes them and checks their sizes.
set -euo pipefail
[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: tools/screenshots.sh BUILD_DIR OUT_DIR [DATA_DIR]" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
data=$(cd "${3:-$build/data}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
run() { "$build/vp_run" --data "$data" --out "$tmp" "$@" >/dev/null; }

run --frames 1 --title "$tmp/title.png"
run --level 1 --seed 1 --frames 301 --save 300 --script "$src/tests/replays/level1.vps"
mv "$tmp/frame_00300.png" "$tmp/level.png"
# The whole game's last frame is the necklace; the replay says which it is.
necklace=$src/tests/replays/game_necklace.vps
last=$(sed -n 's/^# expect: frames=\([0-9]*\) .*/\1/p' "$necklace")
# shellcheck disable=SC2046  # the replay's options are a word list
run $(sed -n 's/^# replay: //p' "$necklace") --save $((last - 1)) --script "$necklace"
mv "$tmp/frame_$(printf %05d $((last - 1))).png" "$tmp/necklace.png"
for name in title level necklace; do
    convert "$tmp/$name.png" -sample 300% -strip "$out/$name.png" # no dates: the same bytes each time
done
