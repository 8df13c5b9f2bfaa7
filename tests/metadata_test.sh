#!/usr/bin/env bash
# metadata_test.sh versions BUILD_DIR VERSION -- the release VERSION (the
# CMake project's) is the one that debian/changelog, NEWS.md and the
# AppStream releases name first, on the same date; installed (staged under
# a DESTDIR), the launcher's --version and the manual page say it; the
# AppStream description passes `appstreamcli validate --pedantic --no-net`
# with nothing to say, the menu entry passes desktop-file-validate, the
# two are named after the id they give, and the package's Homepage and
# licence are the description's and LICENSE's.
#
# metadata_test.sh screenshots BUILD_DIR DATA_DIR -- tools/screenshots.sh
# makes every picture the description shows, at the size it gives, from
# the data in DATA_DIR.
set -uo pipefail
mode=${1:-}
build=$(cd "${2:?usage: metadata_test.sh versions|screenshots BUILD_DIR [VERSION]}" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
metainfo_in=$src/tools/desktop/voreva-pellu.metainfo.xml.in
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (tools/install_deps.sh test installs $2)"; exit 1; }; }

case $mode in
versions)
    version=${3:?the version}
    need appstreamcli appstream
    need desktop-file-validate desktop-file-utils
    # ---- Where the release is written down by hand ---------------------------
    changelog_version=$(sed -n '1s/^voreva-pellu (\([^)]*\)).*/\1/p' "$src/debian/changelog")
    changelog_date=$(sed -n '/^ -- /{s/^ -- .*>  //p;q}' "$src/debian/changelog")
    changelog_date=$(date -u -d "$changelog_date" +%F 2>/dev/null)
    news=$(grep -m1 '^## ' "$src/NEWS.md")
    release=$(grep -m1 -o '<release version="[^"]*" date="[^"]*"' "$metainfo_in")
    [ "$changelog_version" = "$version" ] || fail "debian/changelog's first version is '$changelog_version', not $version"
    [ "$news" = "## $version ($changelog_date)" ] ||
        fail "NEWS.md's first release is '$news', not '## $version ($changelog_date)' as in debian/changelog"
    [ "$release" = "<release version=\"$version\" date=\"$changelog_date\"" ] ||
        fail "the AppStream file's first release is '$release', not $version of $changelog_date"

    # ---- What the install writes --------------------------------------------
    stage=$tmp/stage
    DESTDIR=$stage cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1 ||
        { cat "$tmp/install.log"; echo "FAIL: install"; exit 1; }
    desktop=("$stage"/usr/share/applications/*.desktop)
    # The launcher the menu entry starts (in /usr/bin, or /usr/games in the package).
    launcher=$(sed -n 's/^Exec="\(.*\)"$/\1/p' "${desktop[0]}")
    got=$("$stage$launcher" --version)
    [ "$got" = "voreva-pellu $version" ] || fail "the launcher's --version says '$got'"
    head -1 "$stage/usr/share/man/man6/voreva-pellu.6" | grep -qF "\"voreva-pellu $version\"" ||
        fail "the manual page's header is '$(head -1 "$stage/usr/share/man/man6/voreva-pellu.6")'"
    metainfo=("$stage"/usr/share/metainfo/*.metainfo.xml)
    { [ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ]; } || fail "not one AppStream file: ${metainfo[*]}"
    { [ ${#desktop[@]} -eq 1 ] && [ -f "${desktop[0]}" ]; } || fail "not one menu entry: ${desktop[*]}"
    id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "${metainfo[0]}")
    [ "${metainfo[0]##*/}" = "$id.metainfo.xml" ] || fail "the AppStream file ${metainfo[0]##*/} is not named after its id $id"
    [ "${desktop[0]##*/}" = "$id.desktop" ] || fail "the menu entry ${desktop[0]##*/} is not named after the id $id"
    grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "${metainfo[0]}" ||
        fail "the AppStream file does not launch $id.desktop"
    appstreamcli validate --pedantic --no-net "${metainfo[0]}" >"$tmp/appstream.txt" 2>&1 ||
        fail "appstreamcli validate --pedantic: $(cat "$tmp/appstream.txt")"
    grep -q '^[EWIP]: ' "$tmp/appstream.txt" && fail "appstreamcli has something to say: $(cat "$tmp/appstream.txt")"
    desktop-file-validate "${desktop[0]}" >"$tmp/desktop.txt" 2>&1 || fail "desktop-file-validate: $(cat "$tmp/desktop.txt")"
    [ -s "$tmp/desktop.txt" ] && fail "desktop-file-validate has something to say: $(cat "$tmp/desktop.txt")"

    # ---- The package says the same ------------------------------------------
    homepage=$(sed -n 's|.*<url type="homepage">\(.*\)</url>.*|\1|p' "$metainfo_in")
    grep -qx "Homepage: $homepage" "$src/debian/control" || fail "debian/control's Homepage is not $homepage"
    # The text after the last "License: Expat", its lines unindented.
    awk '/^License: Expat$/ { text = ""; on = 1; next } on { text = text $0 "\n" } END { printf "%s", text }' \
        "$src/debian/copyright" | sed 's/^ //; s/^\.$//' >"$tmp/copyright_expat"
    tail -n +3 "$src/LICENSE" | diff - "$tmp/copyright_expat" >/dev/null ||
        fail "LICENSE and debian/copyright's Expat text differ"
    ;;
screenshots)
    need convert imagemagick
    "$src/tools/screenshots.sh" "$build" "$tmp/shots" "${3:?the data directory}" || fail "tools/screenshots.sh"
    count=0
    while read -r width height name; do
        count=$((count + 1))
        got=$(identify -format '%m %wx%h' "$tmp/shots/$name" 2>/dev/null)
        [ "$got" = "PNG ${width}x$height" ] || fail "screenshot $name: '$got', the description says ${width}x$height"
    done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/]*\)</image>.*|\1 \2 \3|p' "$metainfo_in")
    [ "$count" -ge 3 ] || fail "the description shows $count screenshots"
    ;;
*)
    echo "usage: metadata_test.sh versions BUILD_DIR VERSION | screenshots BUILD_DIR DATA_DIR" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ] && echo "metadata ($mode): all checks passed"
exit $((failures > 0))
