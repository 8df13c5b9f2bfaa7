#!/usr/bin/env bash
# install_deps.sh [GROUP]... -- installs the Debian 12 packages that the
# named jobs need, only those that are missing.  Uses sudo when not run
# as root.  With no group it installs every group (as before groups).
#
#   play     build the game, its data and the launcher, and play it (./play.sh)
#   test     the headless tests, the benchmarks and the real-window tests
#   web      the browser version (its music encoder) and its test
#   fuzz     the loaders' fuzzers (libFuzzer)
#   lint     the lint (tools/lint.sh) and the style file
#   cross    the other processors' builds under qemu (tools/cross_test.sh)
#   handheld the PortMaster package and its proof under qemu (tools/handheld/)
#   package  the Debian packages, their checks and the clean-root tests
#
# A new package goes into the group of the job that needs it: one more
# word in that group's list below.  A new group is one more list named
# group_NAME and one more line above.
# shellcheck disable=SC2034  # the group_ lists are read through declare -n
set -euo pipefail

group_play=(build-essential cmake pkg-config
            libsdl1.2-compat-dev libsdl-mixer1.2-dev libcairo2-dev)
group_test=(libgtest-dev libbenchmark-dev
            xvfb xauth xdotool imagemagick openbox tint2 wmctrl x11-utils   # the real-window test (tint2: a panel)
            appstream desktop-file-utils   # the AppStream file's and the menu entry's checks
            valgrind)   # helgrind over the desktop game (tests/helgrind_test.sh)
group_web=(emscripten chromium python3-websocket opus-tools)
group_fuzz=(clang-14 libclang-rt-14-dev)
group_lint=(shellcheck pyflakes3 clang-format)
group_cross=(qemu-user-static g++-s390x-linux-gnu)
group_handheld=(clang-14 lld-14 llvm-14 qemu-user-static dpkg-dev autotools-dev make zip unzip
                imagemagick python3 shellcheck)
group_package=(debhelper dpkg-dev lintian debootstrap autopkgtest
               xvfb xauth xdotool imagemagick)   # the installed game's window, seen from outside its root
all_groups=(play test web fuzz lint cross handheld package)

[ $# -gt 0 ] || set -- "${all_groups[@]}"
packages=()
for group in "$@"; do
    if [[ ! " ${all_groups[*]} " =~ \ $group\  ]]; then
        echo "install_deps: no group '$group' (groups: ${all_groups[*]})" >&2
        exit 2
    fi
    declare -n list="group_$group"
    packages+=("${list[@]}")
    unset -n list
done

missing=()
for p in "${packages[@]}"; do
    [[ " ${missing[*]} " =~ \ $p\  ]] && continue
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q -o DPkg::Lock::Timeout=600 "${missing[@]}"
