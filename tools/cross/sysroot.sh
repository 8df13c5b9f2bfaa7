#!/usr/bin/env bash
# sysroot.sh [--leave-out PKG]... [--alone PKG]... [--point-release]
#            ARCH SUITE DIR PACKAGE...
# -- unpacks Debian's PACKAGEs for processor ARCH from release SUITE
# (bookworm, bullseye, ...), with everything they depend on, into
# DIR/root, a sysroot for a cross compiler.  Nothing of this machine's dpkg or apt changes: an apt of its
# own, with its state, package lists and cache in DIR/apt, knows only ARCH
# and SUITE, works out what to fetch as on an empty machine of that
# processor (no Recommends) and downloads it; the packages are unpacked
# with dpkg-deb, never installed.  It reaches the same Debian archive as
# this machine's apt (tools/debian_sources.sh), and this machine's apt
# settings apply.  A second run with the same arguments
# reuses DIR; other arguments make it anew.  --leave-out PKG fetches PKG
# as a dependency but does not unpack it: the C library's headers, which
# the cross compiler brings in its own version (a sysroot's newer
# pthread.h beside the compiler's older bits/ does not compile).  --alone
# PKG fetches and unpacks PKG without what it depends on (the headers of a
# library that is loaded at run time, not linked).  --point-release leaves
# out the release's security archive: an old release's last point release,
# which a device's root is more like, where the security archive's own
# files are no longer served.  Needs no root.
set -euo pipefail
leave_out=()
alone=()
point_release=0
while [ $# -gt 0 ]; do
    case "$1" in
        --leave-out) leave_out+=("$2"); shift 2 ;;
        --alone) alone+=("$2"); shift 2 ;;
        --point-release) point_release=1; shift ;;
        *) break ;;
    esac
done
usage="usage: tools/cross/sysroot.sh [--leave-out PKG]... [--alone PKG]... [--point-release] ARCH SUITE DIR PACKAGE..."
[ $# -ge 4 ] || { echo "$usage" >&2; exit 2; }
arch=$1 suite=$2 dir=$3
shift 3
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
root=$dir/root
wanted="$arch $suite $* without ${leave_out[*]}"
[ ${#alone[@]} -eq 0 ] || wanted+=" alone ${alone[*]}"
[ "$point_release" -eq 0 ] || wanted+=" point release"
if [ -e "$root/.stamp" ] && [ "$(cat "$root/.stamp")" = "$wanted" ]; then
    exit 0
fi
rm -rf "$root" "$dir/apt"
mkdir -p "$root" "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" "$dir/apt/sources.list.d"
: >"$dir/apt/status"

# The Debian archive and its security archive this machine's apt uses.
point=()
[ "$point_release" -eq 0 ] || point=(--point-release)
"$(dirname "$0")/../debian_sources.sh" "${point[@]}" "$suite" >"$dir/apt/sources.list.d/debian.sources"

apt_own=(-o APT::Architecture="$arch" -o APT::Architectures::="$arch"
         -o Dir::State::status="$dir/apt/status"
         -o Dir::State::extended_states="$dir/apt/extended_states"
         -o Dir::State::Lists="$dir/apt/lists"
         -o Dir::Cache="$dir/apt/cache"
         -o Dir::Etc::SourceList=/dev/null
         -o Dir::Etc::SourceParts="$dir/apt/sources.list.d"
         -o APT::Install-Recommends=0)
# Downloads as whoever runs this, into DIR, which apt's own user may not reach.
apt_own+=(-o APT::Sandbox::User="$(id -un)")
apt-get -q "${apt_own[@]}" update >"$dir/apt/update.log" 2>&1 ||
    { cat "$dir/apt/update.log" >&2; echo "sysroot: apt-get update for $arch $suite failed" >&2; exit 1; }
mapfile -t debs < <(apt-get -s -q "${apt_own[@]}" install "$@" | awk '$1 == "Inst" { print $2 }')
[ ${#debs[@]} -gt 0 ] || { echo "sysroot: apt found nothing to fetch for $arch $suite" >&2; exit 1; }
debs+=("${alone[@]}")
mkdir -p "$dir/debs"
(cd "$dir/debs" && apt-get download -q "${apt_own[@]}" "${debs[@]}" >/dev/null)
for deb in "$dir"/debs/*.deb; do
    name=${deb##*/}
    [[ " ${leave_out[*]} " =~ \ ${name%%_*}\  ]] || dpkg-deb -x "$deb" "$root"
done
# Links that name absolute paths point into the sysroot instead.
find "$root" -type l -lname '/*' | while read -r link; do
    ln -sfn "$root$(readlink "$link")" "$link"
done
rm -rf "$dir/debs"
echo "$wanted" >"$root/.stamp"
