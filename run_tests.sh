#!/usr/bin/env bash
# Installs what is missing (every group of tools/install_deps.sh), builds
# everything with warnings as errors and runs every test headless (the
# lint, tools/lint.sh, among them), then again built with the sanitizers
# (tools/sanitizer_run.sh), then the loaders' fuzzers for a short while
# each (tools/fuzz_run.sh), then the kept replays on a big-endian
# processor under qemu (tools/cross_test.sh s390x --replays), then the
# handheld's PortMaster package built (tools/handheld/build.sh) and
# proven in a Debian 11 arm64 root under qemu (tests/handheld_test.sh),
# then the Debian packages built, installed, played and purged
# (tests/package_test.sh).
set -euo pipefail
cd "$(dirname "$0")"
tools/install_deps.sh play test web fuzz lint cross handheld package
tools/build.sh -DVP_WERROR=ON
cd build
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --output-on-failure -j"$(nproc)"
../tools/sanitizer_run.sh
../tools/fuzz_run.sh
../tools/cross_test.sh s390x --replays
../tools/handheld/build.sh
../tests/handheld_test.sh
../tests/package_test.sh .
