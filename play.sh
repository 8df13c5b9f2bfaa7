#!/usr/bin/env bash
# Installs what is missing, builds the game and its data, and plays.
set -euo pipefail
cd "$(dirname "$0")"
tools/install_deps.sh
tools/build.sh
cd build/data            # the game reads its files from the current directory
exec ../VorevaPellu
