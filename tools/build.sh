#!/usr/bin/env bash
# Configures and builds everything into build/: the game, the data
# compiler and the data it writes (build/data), the runner, the tests.
# Arguments go to cmake (the test command passes -DVP_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"$(nproc)"
