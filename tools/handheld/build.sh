#!/usr/bin/env bash
# build.sh [--arch aarch64|armhf]... -- builds the game's PortMaster
# package for handhelds: build-handheld/voreva-pellu.zip, for 64-bit ARM
# (aarch64) and 32-bit ARM (armhf) unless --arch names one of them.
#
# The game is built with clang against a Debian 11 root of the handheld's
# processor (tools/cross/sysroot.sh, its last point release): its C
# library is glibc 2.31, as old as these firmwares', and its C++ library
# is linked in.  The SDL 1.2 layer the game needs is bundled in
# libs.ARCH/: sdl12-compat, which only needs SDL 2 at run time (the
# firmwares have it), and SDL_mixer 1.2 with only the WAV support the
# game uses, both built for that root from Debian's source packages
# (Debian 12's: Debian 11 has no sdl12-compat, and its SDL_mixer 1.2
# source files are no longer served here; the mixer's upstream release
# is the same 1.2.12).  Every binary is checked to need no glibc symbol
# newer than 2.31.  The sources, roots and built libraries are kept under
# build-handheld/ for the next run.  The data and the screenshot come
# from this machine's build (tools/build.sh).  Needs root (or sudo) only
# to install what is missing (tools/install_deps.sh handheld).
#
# The zip holds, as PortMaster takes it:
#   Voreva Pellu.sh   the launcher (tools/handheld/port/launcher.sh)
#   port.json gameinfo.xml README.md screenshot.png (640 x 480)
#   voreva-pellu/     voreva-pellu.ARCH, libs.ARCH/, data/, licenses/,
#                     voreva-pellu.gptk (the pad as the game's keys)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
here=$root/tools/handheld
out=$root/build-handheld
GLIBC_MAX=2.31 # Debian 11's; the firmwares have 2.30 to 2.31
SUITE=bullseye
SOURCE_SUITE=bookworm
SCREENSHOT=(--seed 1 --frames 701 --save 700 --script tests/replays/game_necklace.vps) # the shark among bubbles

archs=()
while [ $# -gt 0 ]; do
    case "$1" in
        --arch) archs+=("$2"); shift 2 ;;
        *) echo "usage: tools/handheld/build.sh [--arch aarch64|armhf]..." >&2; exit 2 ;;
    esac
done
[ ${#archs[@]} -gt 0 ] || archs=(aarch64 armhf)
for arch in "${archs[@]}"; do
    case "$arch" in aarch64 | armhf) ;; *) echo "build.sh: no arch '$arch' (aarch64, armhf)" >&2; exit 2 ;; esac
done
start=$(date +%s)
say() { echo "handheld ($(($(date +%s) - start)) s): $*"; }
jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6

tools/install_deps.sh play test handheld

# ---- This machine's game: the data, their names, the screenshot -------------
tools/build.sh
native=$root/build
mapfile -t data_files < <("$native/VorevaPellu" --data-files)
[ ${#data_files[@]} -gt 0 ] || { echo "build.sh: the game names no data files" >&2; exit 1; }

# ---- Debian's source packages of the bundled libraries ------------------------
# An apt of its own, as tools/cross/sysroot.sh has, knowing only the
# source lists of SOURCE_SUITE; apt checks what it fetches against the
# suite's signed index.
src=$out/src
fetch_sources() {
    rm -rf "$src"
    mkdir -p "$src/apt/lists/partial" "$src/apt/cache/archives/partial" "$src/apt/sources.list.d" "$src/get"
    : >"$src/apt/status"
    # shellcheck disable=SC2016  # apt's own $(FIELD) names
    archive=$(apt-get indextargets --format '$(LABEL) $(REPO_URI)' 2>/dev/null |
              awk '$1 == "Debian" { print $2; exit }')
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
        "${archive:-http://deb.debian.org/debian/}" "$SOURCE_SUITE" \
        /usr/share/keyrings/debian-archive-keyring.gpg >"$src/apt/sources.list.d/debian.sources"
    local apt_own=(-o Dir::State::status="$src/apt/status" -o Dir::State::Lists="$src/apt/lists"
                   -o Dir::Cache="$src/apt/cache" -o Dir::Etc::SourceList=/dev/null
                   -o Dir::Etc::SourceParts="$src/apt/sources.list.d"
                   -o APT::Sandbox::User="$(id -un)")
    apt-get -q "${apt_own[@]}" update >"$src/apt/update.log" 2>&1 ||
        { cat "$src/apt/update.log" >&2; echo "build.sh: apt-get update of the sources failed" >&2; exit 1; }
    (cd "$src/get" && apt-get -q "${apt_own[@]}" source --download-only sdl12-compat sdl-mixer1.2 >/dev/null)
    local dsc name
    for dsc in "$src"/get/*.dsc; do
        name=$(sed -n 's/^Source: //p' "$dsc")
        # apt checked the files against the suite's signed index; the
        # uploader's own signature needs a keyring this machine lacks.
        dpkg-source -x "$dsc" "$src/$name" >"$src/$name.log" 2>&1 ||
            { cat "$src/$name.log" >&2; echo "build.sh: dpkg-source -x $dsc failed" >&2; exit 1; }
        echo "$name $(sed -n 's/^Version: //p' "$dsc")" >>"$src/versions"
    done
    rm -rf "$src/get" "$src/apt"
    if [ ! -d "$src/sdl12-compat" ] || [ ! -d "$src/sdl-mixer1.2" ]; then
        echo "build.sh: the source packages were not unpacked" >&2
        exit 1
    fi
    sort -o "$src/versions" "$src/versions"
    echo "$SOURCE_SUITE" >"$src/.stamp"
}
if [ ! -e "$src/.stamp" ] || [ "$(cat "$src/.stamp")" != "$SOURCE_SUITE" ]; then
    say "fetching the source packages of sdl12-compat and SDL_mixer 1.2 ($SOURCE_SUITE)"
    fetch_sources
fi
say "sources: $(tr '\n' ' ' <"$src/versions")"

newest_glibc() {
    llvm-objdump-14 -T "$1" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -1
}
older_or_same() { [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -1)" = "$2" ]; }

# ---- For each processor: the root, the libraries, the game --------------------
for arch in "${archs[@]}"; do
    case "$arch" in
        aarch64) deb_arch=arm64 triplet=aarch64-linux-gnu ;;
        armhf) deb_arch=armhf triplet=arm-linux-gnueabihf ;;
    esac
    work=$out/$arch
    say "$arch: the Debian 11 root to build against"
    # The C and C++ libraries with their headers; SDL 2's and X's headers
    # alone (sdl12-compat loads SDL 2 at run time); GoogleTest's, which the
    # game's build looks for although only the game and the runner are built.
    tools/cross/sysroot.sh --point-release --alone libsdl2-dev --alone libx11-dev --alone x11proto-dev \
        --alone libgtest-dev --alone libgmock-dev \
        "$deb_arch" "$SUITE" "$work/sysroot" libc6-dev libstdc++-10-dev libgcc-10-dev
    sysroot=$work/sysroot/root
    stage=$work/stage
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake" -DVP_CROSS_TRIPLET="$triplet"
               -DVP_SYSROOT="$sysroot" -DVP_STAGE="$stage")

    # sdl12-compat with its own CMake build; SDL_mixer 1.2 with its own
    # configure (its 2012 config.sub knows no aarch64: this machine's, as
    # Debian's build does), only the WAV reader enabled.
    compat_flags=(-DCMAKE_BUILD_TYPE=Release -DSDL12TESTS=OFF -DSTATICDEVEL=OFF
                  -DSDL2_INCLUDE_DIR="$sysroot/usr/include/SDL2")
    mixer_flags=(--disable-static --disable-sdltest --enable-music-wave --disable-music-cmd
                 --disable-music-mod --disable-music-mod-modplug --disable-music-midi
                 --disable-music-timidity-midi --disable-music-native-midi --disable-music-fluidsynth-midi
                 --disable-music-ogg --disable-music-flac --disable-music-mp3 --disable-music-mp3-mad-gpl
                 --disable-smpegtest)
    recipe="$(tr '\n' ' ' <"$src/versions")$triplet ${compat_flags[*]} ${mixer_flags[*]} $(sha256sum <"$here/toolchain.cmake")"
    if [ ! -e "$stage/.stamp" ] || [ "$(cat "$stage/.stamp")" != "$recipe" ]; then
        t0=$(date +%s)
        rm -rf "$stage" "$work/sdl12-compat" "$work/sdl-mixer1.2"
        say "$arch: building sdl12-compat"
        if ! (cmake -S "$src/sdl12-compat" -B "$work/sdl12-compat" "${toolchain[@]}" "${compat_flags[@]}" \
                  -DCMAKE_INSTALL_PREFIX="$stage" &&
              cmake --build "$work/sdl12-compat" -j"$jobs" &&
              cmake --install "$work/sdl12-compat") >"$work/sdl12-compat.log" 2>&1; then
            tail -20 "$work/sdl12-compat.log" >&2
            echo "build.sh: sdl12-compat failed" >&2
            exit 1
        fi
        say "$arch: building SDL_mixer 1.2 (WAV only)"
        cp -a "$src/sdl-mixer1.2" "$work/sdl-mixer1.2"
        cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$work/sdl-mixer1.2/build-scripts/"
        cpu_flags=""
        [ "$arch" = armhf ] && cpu_flags="-march=armv7-a -mthumb -mfpu=vfpv3-d16 -mfloat-abi=hard"
        # The stage's sdl-config gives no -L (Debian's multiarch change to it).
        if ! (cd "$work/sdl-mixer1.2" &&
              ./configure --host="$triplet" --prefix="$stage" --with-sdl-prefix="$stage" "${mixer_flags[@]}" \
                  CC="clang-14 --target=$triplet --sysroot=$sysroot -fuse-ld=lld $cpu_flags" CFLAGS="-O2" \
                  LDFLAGS="-static-libgcc -L$stage/lib" &&
              make -j"$jobs" && make install) >"$work/sdl-mixer1.2.log" 2>&1; then
            tail -20 "$work/sdl-mixer1.2.log" >&2
            echo "build.sh: SDL_mixer failed" >&2
            exit 1
        fi
        grep -q -- '-DWAV_MUSIC' "$work/sdl-mixer1.2/Makefile" ||
            { echo "build.sh: SDL_mixer was configured without WAV music" >&2; exit 1; }
        echo "$recipe" >"$stage/.stamp"
        say "$arch: the two libraries built in $(($(date +%s) - t0)) s"
    fi

    say "$arch: building the game"
    game=$work/game
    cmake -S . -B "$game" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVP_WERROR=ON "${toolchain[@]}" \
        -DVP_DATAGEN=OFF -DVP_DATA_FROM="$native/data" >/dev/null
    cmake --build "$game" -j"$jobs" --target VorevaPellu vp_run >/dev/null

    for binary in "$game/VorevaPellu" "$game/vp_run" "$stage/lib/libSDL-1.2.so.0" "$stage/lib/libSDL_mixer-1.2.so.0"; do
        newest=$(newest_glibc "$binary")
        older_or_same "$newest" "$GLIBC_MAX" ||
            { echo "build.sh: $binary needs glibc $newest, newer than $GLIBC_MAX" >&2; exit 1; }
        say "$arch: $(basename "$binary") needs glibc $newest at most"
    done
done

# ---- The port's tree and its zip --------------------------------------------------
port=$out/port
rm -rf "$port" "$out/voreva-pellu.zip"
game_dir=$port/voreva-pellu
mkdir -p "$game_dir/data" "$game_dir/licenses"
install -m 755 "$here/port/launcher.sh" "$port/Voreva Pellu.sh"
install -m 644 "$here/port/gameinfo.xml" "$here/port/README.md" "$port/"
# port.json names the processors this zip has games for.
python3 - "$here/port/port.json" "$port/port.json" "${archs[@]}" <<'EOF'
import json, sys
port = json.load(open(sys.argv[1]))
port["attr"]["arch"] = sorted(set(sys.argv[3:]))
with open(sys.argv[2], "w") as f:
    json.dump(port, f, indent=2)
    f.write("\n")
EOF
install -m 644 "$here/port/voreva-pellu.gptk" "$game_dir/"
for f in "${data_files[@]}"; do
    install -m 644 "$native/data/$f" "$game_dir/data/"
done
shots=$out/screenshot
rm -rf "$shots"
mkdir -p "$shots"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$native/vp_run" --data "$native/data" "${SCREENSHOT[@]}" \
    --out "$shots" >/dev/null
convert "$shots/frame_00700.png" -scale 200% "$port/screenshot.png"

# Licences: ours, the two bundled libraries' (their own texts and Debian's
# account of them), and the C++ runtime linked into the game.
ours=LICENSE
[ -f "$ours" ] || ours=debian/copyright
install -m 644 "$ours" "$game_dir/licenses/voreva-pellu.txt"
install -m 644 "$src/sdl12-compat/LICENSE.txt" "$game_dir/licenses/sdl12-compat.txt"
install -m 644 "$src/sdl12-compat/debian/copyright" "$game_dir/licenses/sdl12-compat.debian-copyright"
install -m 644 "$src/sdl-mixer1.2/COPYING" "$game_dir/licenses/SDL_mixer.txt"
install -m 644 "$src/sdl-mixer1.2/debian/copyright" "$game_dir/licenses/SDL_mixer.debian-copyright"
install -m 644 "$out/${archs[0]}/sysroot/root/usr/share/doc/gcc-10-base/copyright" \
    "$game_dir/licenses/gcc-runtime.debian-copyright"

for arch in "${archs[@]}"; do
    work=$out/$arch
    llvm-strip-14 -o "$game_dir/voreva-pellu.$arch" "$work/game/VorevaPellu"
    chmod 755 "$game_dir/voreva-pellu.$arch"
    mkdir -p "$game_dir/libs.$arch"
    for lib in libSDL-1.2.so.0 libSDL_mixer-1.2.so.0; do
        llvm-strip-14 -o "$game_dir/libs.$arch/$lib" "$(readlink -f "$work/stage/lib/$lib")"
        chmod 644 "$game_dir/libs.$arch/$lib"
    done
done
(cd "$port" && zip -q -r -X "$out/voreva-pellu.zip" "Voreva Pellu.sh" port.json gameinfo.xml README.md \
     screenshot.png voreva-pellu)
say "wrote $out/voreva-pellu.zip: $(stat -c %s "$out/voreva-pellu.zip") bytes, $(unzip -Z1 "$out/voreva-pellu.zip" | grep -vc '/$') files"
