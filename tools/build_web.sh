#!/usr/bin/env bash
# Builds the game for web browsers: the vpcore sources and the data the
# data compiler writes, compiled with emscripten into a static folder
# (default build-web/) that any web server can serve; tools/web_pack.py
# says what it holds: the page index.html, the game's three files named
# by their digest (index.<digest>.js, .wasm, .data), a service worker, a
# web app manifest, icons and licence notices, and beside the page and the
# big files their gzip-compressed copies (NAME.gz), for a server that
# sends those to browsers that take them (web/serve.py does).
#
# The data package carries the music as music.ogg (Opus in Ogg, encoded
# here from the data compiler's VorevaPellu.wav) instead of the WAV file:
# at a bit rate chosen from the music's length, so that a longer loop
# still keeps the page's download small.
#
# usage: tools/build_web.sh [--data DIR] [--out DIR] [--zip] [--no-install]
#   --data DIR     take the data files from DIR (default: compile them with
#                  a native build in build-webnative/)
#   --out DIR      write the folder there (default: build-web/)
#   --zip          also write voreva-pellu-web.zip beside the folder: the
#                  folder without the compressed copies, index.html at its
#                  top, as itch.io takes a web game
#   --no-install   do not install missing packages; fail instead
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

data=""
out="$root/build-web"
install=1
zip=0
while [ $# -gt 0 ]; do
    case "$1" in
        --data) data=$(cd "$2" && pwd); shift 2 ;;
        --out) mkdir -p "$2"; out=$(cd "$2" && pwd); shift 2 ;;
        --zip) zip=1; shift ;;
        --no-install) install=0; shift ;;
        *) echo "usage: tools/build_web.sh [--data DIR] [--out DIR] [--zip] [--no-install]" >&2; exit 2 ;;
    esac
done

if [ "$install" = 1 ]; then
    tools/install_deps.sh play web
fi
command -v em++ >/dev/null || { echo "build_web: em++ not found (Debian package emscripten)" >&2; exit 1; }
command -v opusenc >/dev/null || { echo "build_web: opusenc not found (Debian package opus-tools)" >&2; exit 1; }
# Debian's emscripten finds its node modules only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The data: the native data compiler, as for the desktop game.  The names
# of the files come from the native game (VorevaPellu --data-files), the
# one beside the data directory of a build.
if [ -z "$data" ]; then
    cmake -S . -B build-webnative -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build-webnative --target data VorevaPellu -j"$(nproc)"
    data="$root/build-webnative/data"
fi
[ -x "$data/../VorevaPellu" ] || { echo "build_web: no game beside $data to name its data files" >&2; exit 1; }
mapfile -t files < <("$data/../VorevaPellu" --data-files)
[ ${#files[@]} -gt 0 ] || { echo "build_web: the game names no data files" >&2; exit 1; }
preload=()
for f in "${files[@]}"; do
    case "$f" in VorevaPellu.wav | icon.bmp) continue ;; esac # the music goes as music.ogg; no window icon
    [ -f "$data/$f" ] || { echo "build_web: $data/$f is missing" >&2; exit 1; }
    preload+=(--preload-file "$data/$f@/$f") # the game reads them from its current directory, /
done

# The same sources as the desktop game: the vpcore list of CMakeLists.txt.
mapfile -t sources < <(sed -n '/^add_library(vpcore STATIC/,/)/p' CMakeLists.txt | grep -o 'src/[A-Za-z0-9_]*\.cpp')
[ ${#sources[@]} -gt 0 ] || { echo "build_web: no vpcore sources found in CMakeLists.txt" >&2; exit 1; }

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The music: Opus at 64 kbit/s, or less when the loop is so long that it
# would pass MUSIC_BUDGET bytes at its nominal rate (Opus runs some 15 %
# over it on this music); never under 24 kbit/s.  A fixed stream serial
# number: the same music gives the same file.
MUSIC_BUDGET=700000
[ -f "$data/VorevaPellu.wav" ] || { echo "build_web: $data/VorevaPellu.wav is missing" >&2; exit 1; }
seconds=$(python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); print(w.getnframes() / w.getframerate())' \
          "$data/VorevaPellu.wav")
kbps=$(python3 -c 'import sys; print(max(24, min(64, int(int(sys.argv[1]) * 8 / 1000 / float(sys.argv[2])))))' \
       "$MUSIC_BUDGET" "$seconds")
opusenc --quiet --music --serial 1 --bitrate "$kbps" "$data/VorevaPellu.wav" "$work/music.ogg"
echo "build_web: music ${seconds} s, Opus ${kbps} kbit/s, $(stat -c %s "$work/music.ogg") bytes"
preload+=(--preload-file "$work/music.ogg@/music.ogg")
# ASYNCIFY lets SDL_Delay, the title's wait and the page's holds (the
# imports listed) hand the tab back to the browser.  EXIT_RUNTIME: a game
# that ends on an error runs its atexit(SDL_Quit), which stops the music,
# and tells the page.  STB_IMAGE: the browser's SDL decodes a picture
# from bytes in memory only with it.  The page (web/shell.html) is not
# emscripten's: it downloads and checks the three files itself.
em++ -std=c++17 -O2 -Wall -Wextra -Isrc -Iweb \
    "${sources[@]}" web/web_main.cpp web/web_layer.cpp \
    -sASYNCIFY -sASYNCIFY_IMPORTS=SDL_WaitEvent,vp_web_frame_shown,vp_web_wait_play_again \
    -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sEXIT_RUNTIME -sSTB_IMAGE \
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free \
    --js-library web/sdl_web.js \
    "${preload[@]}" \
    -o "$work/index.js"

pack=(--work "$work" --data "$data" --web web --out "$out")
[ -f LICENSE ] && pack+=(--licence LICENSE)
[ "$zip" = 1 ] && pack+=(--zip "$(dirname "$out")/voreva-pellu-web.zip")
python3 tools/web_pack.py "${pack[@]}"
echo "build_web: wrote $out (serve it with: python3 web/serve.py $out)"
