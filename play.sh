#!/usr/bin/env bash
# Installs what playing needs and is missing (tools/install_deps.sh play),
# builds only the game, its data and the launcher (no tests, no tools:
# -DVP_TESTS=OFF), and plays it through the launcher: a window as many
# whole times the game's size as fit the screen, light on the machine.
# Options go to the launcher (build/voreva-pellu --help lists them).
set -euo pipefail
cd "$(dirname "$0")"
tools/install_deps.sh play
tools/build.sh -DVP_TESTS=OFF
exec build/voreva-pellu "$@"
