#!/usr/bin/env bash
# Builds the loaders' fuzzers (fuzz/) with clang, libFuzzer, ASan and UBSan
# into build-fuzz/, and runs each for a short while (VP_FUZZ_SECONDS,
# 20 s by default) from the seed corpora the normal build's data compiler
# wrote into build/fuzz_seeds.  A crash, a sanitizer report, a hang over
# 10 s or a broken promise of a loader fails the run; the input that did
# it is kept in build-fuzz/fuzz/ as crash-*, timeout-* or oom-*.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${VP_FUZZ_SECONDS:-20}"
if [ ! -d build/fuzz_seeds ]; then
    echo "fuzz run: no seeds in build/fuzz_seeds; build the game first (tools/build.sh)" >&2
    exit 1
fi
CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVP_FUZZ=ON \
    -DVP_FUZZ_SEEDS="$PWD/build/fuzz_seeds" -DVP_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build build-fuzz -j"$(nproc)"
cd build-fuzz
ctest --output-on-failure -j"$(nproc)"
echo "fuzz run: no find"
