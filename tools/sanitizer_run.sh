#!/usr/bin/env bash
# Builds the game, its tools and its tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (-O1, no benchmarks), then
# runs there the tests labelled unit, data and play: the modules' tests,
# the data files' and their loaders', the soaks, the kept replays and a
# climb of every level by the bot (AutoplayLevel) with its replay; then
# the music's threads under ThreadSanitizer (build-tsan/).
# Any report stops the program that made it and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

# halt_on_error: the first report ends the program with a failure.
# fast_unwind_on_malloc=0: whole allocation stacks, so that the one leak
# of SDL itself is recognised by tools/lsan.supp.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:fast_unwind_on_malloc=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

jobs="$(nproc)"
# The data is the normal build's (build/data): the data compiler is not
# run again.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVP_SANITIZE=ON \
      -DVP_DATA_FROM="$PWD/build/data" >/dev/null
cmake --build build-asan -j"$jobs"

cd build-asan
# Left to the normal build: the tests of the install and the package, of a
# real window and another SDL library, of the browser page and the lint
# (they try the packaging, the page or the text, not the game's code);
# the data compiler's timing, which the sanitizers only slow down; and the
# bot's model against the game, frame by frame (AutoplayModel: a second
# climb of every level, for the model's rules, not its memory).
ctest --output-on-failure -j"$jobs" -L '^(unit|data|play)$' \
    -E '^(GameData.CompilerIsDeterministicAndQuick|Levels/AutoplayModel\..*)$'
# ThreadSanitizer over the threads' shared data: the music's read-ahead
# between its reader and the mixer, its tests with slowed reads, a paced
# game and a whole kept game (tests/music_test.cpp).
cd ..
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVP_TSAN=ON -DVP_DATAGEN=OFF \
      -DVP_DATA_FROM="$PWD/build/data" >/dev/null
cmake --build build-tsan -j"$jobs" --target vp_run music_test hostile_test
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/music_test
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/hostile_test --gtest_filter='WavStream.*'
echo "sanitizer run: no report"
