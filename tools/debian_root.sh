#!/usr/bin/env bash
# debian_root.sh SUITE DIR -- makes DIR a minimal Debian root of release
# SUITE (bookworm, bullseye, ...) for this machine's processor:
# debootstrap --variant=minbase from the Debian archive this machine's apt
# uses, apt's sources for the release, its updates and its security
# updates (tools/debian_sources.sh), and their package lists.  A second
# run with the same SUITE keeps DIR as it is (its lists are brought up to
# date).  Needs root.  The clean-root tests (tests/package_test.sh) copy
# it for each job, so that one debootstrap serves them all.
set -euo pipefail
suite=${1:?usage: tools/debian_root.sh SUITE DIR}
dir=${2:?usage: tools/debian_root.sh SUITE DIR}
tools=$(cd "$(dirname "$0")" && pwd)
sources=$("$tools/debian_sources.sh" "$suite")
archive=$(sed -n 's/^URIs: //p' <<<"$sources" | head -1)
wanted="$suite minbase $archive"
if [ ! -e "$dir.stamp" ] || [ "$(cat "$dir.stamp")" != "$wanted" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    debootstrap --variant=minbase "$suite" "$dir" "$archive" >"$dir.log" 2>&1 ||
        { tail -20 "$dir.log" >&2; echo "debian_root: debootstrap $suite failed" >&2; exit 1; }
    rm -f "$dir/etc/apt/sources.list"
    echo "$sources" >"$dir/etc/apt/sources.list.d/debian.sources"
    echo "$wanted" >"$dir.stamp"
fi
chroot "$dir" apt-get update -q >"$dir.log" 2>&1 ||
    { cat "$dir.log" >&2; echo "debian_root: apt-get update in $dir failed" >&2; exit 1; }
