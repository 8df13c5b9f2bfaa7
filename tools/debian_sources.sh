#!/usr/bin/env bash
# debian_sources.sh SUITE -- prints the apt sources (deb822) of Debian
# release SUITE (bookworm, bullseye, ...) from the Debian archive and
# security archive this machine's apt uses, for an apt or a root of our
# own (tools/cross/sysroot.sh, tools/debian_root.sh): the release, its
# updates and its security updates, main only, signed by Debian's keys.
# --point-release leaves out the security archive (an old release's last
# point release, whose security files are no longer served).
set -euo pipefail
point_release=0
[ "${1:-}" = --point-release ] && { point_release=1; shift; }
suite=${1:?usage: tools/debian_sources.sh [--point-release] SUITE}
# shellcheck disable=SC2016  # apt's own $(FIELD) names, not the shell's
sources=$(apt-get indextargets --format '$(LABEL) $(REPO_URI)' 2>/dev/null | sort -u)
archive=$(awk '$1 == "Debian" { print $2; exit }' <<<"$sources")
security=$(awk '$1 == "Debian-Security" { print $2; exit }' <<<"$sources")
archive=${archive:-http://deb.debian.org/debian/}
security=${security:-http://deb.debian.org/debian-security/}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: %s\n' \
    "$archive" "$suite" "$suite" "$keyring"
[ "$point_release" -eq 1 ] && exit 0
printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\nSigned-By: %s\n' \
    "$security" "$suite" "$keyring"
