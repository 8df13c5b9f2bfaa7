#!/usr/bin/env bash
# cross_test.sh ARCH [--replays] -- builds the game's library, the runner
# and the unit tests for another processor (arm64, armhf, s390x, or
# mipsel: 32-bit MIPS little-endian, as OpenDingux and RetroFW handhelds
# have) with Debian's cross compiler into build-cross-ARCH/, runs the
# tests there under qemu-user,
# then plays every kept replay (tests/replays) with the data the build
# machine compiled and checks that each ends on the same line as on this
# machine, and that frames saved as pictures are the same bytes.  s390x is
# big-endian: there the game's readers of its little-endian files show
# whether they read them field by field.
#
# The processor's libraries are Debian's, downloaded by an apt of their own
# (tools/cross/sysroot.sh) and unpacked into build-cross-ARCH/sysroot/root
# rather than installed beside this machine's: some (libsdl-mixer1.2-dev)
# cannot be installed for two processors at once, s390x's lag behind this
# machine's versions, and this machine's dpkg is left with the processors
# it had (no dpkg --add-architecture).
# With --replays only the runner is built and only the replays and the
# pictures are compared (the test command runs s390x this way: its
# big-endian reading of the data files is what no other run shows).
# Needs root (or sudo) only to install the cross compiler and
# qemu-user-static when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
arch=${1:-}
only_replays=0
[ "${2:-}" = --replays ] && only_replays=1
case "$arch" in
    arm64) triplet=aarch64-linux-gnu ;;
    armhf) triplet=arm-linux-gnueabihf ;;
    s390x) triplet=s390x-linux-gnu ;;
    mipsel) triplet=mipsel-linux-gnu ;;
    *) echo "usage: tools/cross_test.sh arm64|armhf|s390x|mipsel [--replays]" >&2; exit 2 ;;
esac
start=$(date +%s)
say() { echo "cross_test $arch ($(($(date +%s) - start)) s): $*"; }
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# ---- The tools -------------------------------------------------------------
missing=()
for p in "g++-$triplet" qemu-user-static; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
        -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

# ---- The sysroot: the libraries the game and its tests link, for ARCH -----
# Debian 12's, unpacked by an apt of its own (tools/cross/sysroot.sh):
# this machine's dpkg never learns of the processor.  The C library's
# headers are the cross compiler's own.
out=$root/build-cross-$arch
say "the sysroot for $arch"
tools/cross/sysroot.sh --leave-out libc6-dev --leave-out linux-libc-dev --leave-out libcrypt-dev \
    "$arch" bookworm "$out/sysroot" libsdl1.2-compat-dev libsdl-mixer1.2-dev libgtest-dev
sysroot=$out/sysroot/root

# ---- The build machine's game and data, the reference ---------------------
tools/build.sh
native=$root/build
say "building for $triplet"
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE="$root/tools/cross/toolchain.cmake" \
      -DVP_CROSS_TRIPLET="$triplet" -DVP_SYSROOT="$sysroot" \
      -DVP_DATAGEN=OFF -DVP_DATA_FROM="$native/data" >/dev/null
if [ "$only_replays" -eq 1 ]; then
    cmake --build "$out" -j"$(nproc)" --target vp_run
else
    cmake --build "$out" -j"$(nproc)"
fi

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# ---- The kept replays: the same last line as here ---------------------------
run_cross() { "$out/run/vp_run" "$@"; }
failures=0
for replay in tests/replays/*.vps; do
    options=$(sed -n 's/^# replay: //p' "$replay")
    expect=$(sed -n 's/^# expect: //p' "$replay")
    # shellcheck disable=SC2086  # the options are a word list
    here=$("$native/vp_run" --data "$native/data" $options --script "$replay" | tail -1)
    # shellcheck disable=SC2086
    there=$(run_cross --data "$native/data" $options --script "$replay" | tail -1)
    if [ "$there" = "$here" ] && [ "$here" = "$expect" ]; then
        say "$(basename "$replay"): $there"
    else
        echo "FAIL: $(basename "$replay"): $arch '$there', here '$here', recorded '$expect'"
        failures=$((failures + 1))
    fi
done

# ---- Pictures: the title and frames of every level and the end, byte for byte
pictures=$out/pictures
rm -rf "$pictures"
mkdir -p "$pictures/here" "$pictures/there"
shots=(--seed 1 --frames 7300 --save "0,190,1000-7200/600" --script tests/replays/game_necklace.vps)
"$native/vp_run" --data "$native/data" "${shots[@]}" --out "$pictures/here" \
    --title "$pictures/here/title.png" >/dev/null
run_cross --data "$native/data" "${shots[@]}" --out "$pictures/there" \
    --title "$pictures/there/title.png" >/dev/null
count=0
for picture in "$pictures"/here/*.png; do
    name=$(basename "$picture")
    count=$((count + 1))
    cmp -s "$picture" "$pictures/there/$name" || { echo "FAIL: $name differs on $arch"; failures=$((failures + 1)); }
done
[ "$count" -ge 10 ] || { echo "FAIL: only $count pictures saved"; failures=$((failures + 1)); }

# ---- The unit tests, under qemu ---------------------------------------------
if [ "$only_replays" -eq 1 ]; then
    [ "$failures" -eq 0 ] || { echo "cross_test $arch: $failures failures"; exit 1; }
    say "replays and $count pictures the same as on $(dpkg --print-architecture)"
    exit 0
fi
say "running the tests under qemu"
# The installing, real-window and browser tests try this machine's
# packaging, not the game's code.  The soaks and the autoplayer's climbs
# (minutes of play) and the tests that time the game's start and end stay
# with the build machine, qemu being many times slower.  Death tests fork
# without starting the program again: qemu-user runs a foreign program
# only when asked by name.
(cd "$out" && GTEST_DEATH_TEST_STYLE=fast ctest --output-on-failure -j"$(nproc)" \
     -E '^(install_test|window_test|web_browser|soak_seed[0-9]+|lint)$|AutoplayLevel|HostileStart|TheSoakAccepts') ||
    failures=$((failures + 1))

if [ "$failures" -ne 0 ]; then
    echo "cross_test $arch: $failures failures"
    exit 1
fi
say "tests, replays and $count pictures the same as on $(dpkg --print-architecture)"
