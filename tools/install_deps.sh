#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, play and test,
# only those that are missing.  Uses sudo when not run as root.
set -euo pipefail

packages=(build-essential cmake pkg-config
          libsdl1.2-compat-dev libsdl-mixer1.2-dev libcairo2-dev
          libgtest-dev libbenchmark-dev
          xvfb xauth xdotool imagemagick openbox wmctrl x11-utils)   # the real-window test

packages+=(emscripten chromium python3-websocket opus-tools)   # the browser version (its music encoder) and its test

packages+=(clang-14 libclang-rt-14-dev)   # the loaders' fuzzers (libFuzzer)

packages+=(shellcheck pyflakes3 clang-format)   # the lint (tools/lint.sh) and the style file

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
