#!/usr/bin/env bash
# Installs what is missing, builds the game and its data, and plays it
# through the launcher: a window scaled three times, light on the machine.
# Options go to the launcher (build/voreva-pellu --help lists them).
set -euo pipefail
cd "$(dirname "$0")"
tools/install_deps.sh
tools/build.sh
exec build/voreva-pellu "$@"
