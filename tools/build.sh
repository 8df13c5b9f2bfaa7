#!/usr/bin/env bash
# Configures and builds everything into build/: the game, the data
# compiler and the data it writes (build/data), the runner, the tools and
# the tests.  Arguments go to cmake after the defaults (the test command
# passes -DVP_WERROR=ON; ./play.sh passes -DVP_TESTS=OFF, which builds
# only the game, its data and the launcher).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVP_TESTS=ON "$@" >/dev/null
cmake --build build -j"$(nproc)"
