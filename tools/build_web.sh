#!/usr/bin/env bash
# Builds the game for web browsers: the vpcore sources and the data the
# data compiler writes, compiled with emscripten into a static folder
# (default build-web/) that any web server can serve:
#   index.html  the page          index.wasm  the game
#   index.js    its loader        index.data  the data files
#
# usage: tools/build_web.sh [--data DIR] [--out DIR] [--no-install]
#   --data DIR     take the data files from DIR (default: compile them with
#                  a native build in build-webnative/)
#   --out DIR      write the folder there (default: build-web/)
#   --no-install   do not install missing packages; fail instead
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

data=""
out="$root/build-web"
install=1
while [ $# -gt 0 ]; do
    case "$1" in
        --data) data=$(cd "$2" && pwd); shift 2 ;;
        --out) mkdir -p "$2"; out=$(cd "$2" && pwd); shift 2 ;;
        --no-install) install=0; shift ;;
        *) echo "usage: tools/build_web.sh [--data DIR] [--out DIR] [--no-install]" >&2; exit 2 ;;
    esac
done

if [ "$install" = 1 ]; then
    tools/install_deps.sh
fi
command -v em++ >/dev/null || { echo "build_web: em++ not found (Debian package emscripten)" >&2; exit 1; }
# Debian's emscripten finds its node modules only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The data: the native data compiler, as for the desktop game.
if [ -z "$data" ]; then
    cmake -S . -B build-webnative -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build-webnative --target data -j"$(nproc)"
    data="$root/build-webnative/data"
fi
preload=()
for f in menu.bmp panel.bmp fin_pic.bmp sprites.bmp blocks.bmp font3.bmp sprites.idx sprites.seq \
         map1 map2 map3 map4 map5 hmap1 hmap2 hmap3 hmap4 hmap5 \
         VorevaPellu.wav bonus.wav collision.wav jump.wav pop.wav; do
    [ -f "$data/$f" ] || { echo "build_web: $data/$f is missing" >&2; exit 1; }
    preload+=(--preload-file "$data/$f@/$f") # the game reads them from its current directory, /
done

# The same sources as the desktop game: the vpcore list of CMakeLists.txt.
mapfile -t sources < <(sed -n '/^add_library(vpcore STATIC/,/)/p' CMakeLists.txt | grep -o 'src/[A-Za-z0-9_]*\.cpp')
[ ${#sources[@]} -gt 0 ] || { echo "build_web: no vpcore sources found in CMakeLists.txt" >&2; exit 1; }

mkdir -p "$out"
rm -f "$out"/index.html "$out"/index.js "$out"/index.wasm "$out"/index.data
# ASYNCIFY lets SDL_Delay and the title's wait hand the tab back to the
# browser.  EXIT_RUNTIME: quitting runs the game's atexit(SDL_Quit), which
# stops the music, and tells the page.  STB_IMAGE: the browser's SDL
# decodes a picture from bytes in memory only with it.  MINIFY_HTML=0:
# this emscripten's HTML minifier crashes at -O2.
em++ -std=c++17 -O2 -Wall -Wextra -Isrc -Iweb \
    "${sources[@]}" web/web_main.cpp web/web_layer.cpp web/glibc_rand.cpp \
    -sASYNCIFY -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sEXIT_RUNTIME -sSTB_IMAGE -sMINIFY_HTML=0 \
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free \
    --js-library web/sdl_web.js --shell-file web/shell.html \
    "${preload[@]}" \
    -o "$out/index.html"
echo "build_web: wrote $out (serve it with: python3 -m http.server -d $out)"
