#!/usr/bin/env bash
# handheld_test.sh -- proves the PortMaster package that
# tools/handheld/build.sh made (build-handheld/voreva-pellu.zip), as far
# as a machine without the handheld can:
# - the zip's layout, the launcher (shellcheck), port.json's fields,
#   gameinfo.xml and the .gptk's button map;
# - the launcher itself, run with a stand-in PortMaster (control.txt, a
#   gptokeyb that notes its arguments) and a stand-in game that notes
#   the directory, arguments and environment the launcher gives it;
# - for each processor the port has (aarch64, armhf), in a minimal Debian
#   11 root of it (its C library and SDL 2 only, from Debian's archive,
#   with no SDL 1.2 or mixer), under qemu, with exactly that directory and
#   environment: the zip's game starts on its bundled
#   libraries (and ends on SIGTERM), and the runner built with it plays
#   every kept replay to its recorded end line, its sound opened at
#   44100 Hz by the doubler over the bundled sdl12-compat, and saves the
#   same frames as this machine, byte for byte;
# - full screen at the largest whole scale on screens of 320 x 240,
#   640 x 480, 720 x 720 and 1280 x 720: this machine's game with the
#   launcher's environment, under Xvfb with a window manager (the same
#   sdl12-compat and game code, but X11 and this machine's SDL 2 where a
#   handheld has KMSDRM).
# What it cannot prove: a real device's video and audio drivers, its SDL 2
# and its firmware's PortMaster and gptokeyb.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
out=$root/build-handheld
zip=$out/voreva-pellu.zip
native=$root/build
start=$(date +%s)
say() { echo "handheld_test ($(($(date +%s) - start)) s): $*"; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ -f "$zip" ] || { echo "FAIL: no $zip (tools/handheld/build.sh makes it)"; exit 1; }
tmp=$(mktemp -d)
game_pid=
# shellcheck disable=SC2317  # called by the trap below
cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

# ---- The zip's layout ---------------------------------------------------------
ports=$tmp/roms/ports
mkdir -p "$ports"
unzip -q "$zip" -d "$ports" || { echo "FAIL: unzip"; exit 1; }
mapfile -t data_files < <("$native/VorevaPellu" --data-files)
mapfile -t archs < <(python3 -c 'import json, sys; print("\n".join(json.load(open(sys.argv[1]))["attr"]["arch"]))' \
                     "$ports/port.json" 2>/dev/null)
[ ${#archs[@]} -gt 0 ] || { echo "FAIL: port.json names no processor"; exit 1; }
expected=("Voreva Pellu.sh" port.json gameinfo.xml README.md screenshot.png
          voreva-pellu/voreva-pellu.gptk
          voreva-pellu/licenses/voreva-pellu.txt voreva-pellu/licenses/sdl12-compat.txt
          voreva-pellu/licenses/SDL_mixer.txt)
for arch in "${archs[@]}"; do
    expected+=("voreva-pellu/voreva-pellu.$arch" "voreva-pellu/libs.$arch/libSDL-1.2.so.0"
               "voreva-pellu/libs.$arch/libSDL_mixer-1.2.so.0")
done
for f in "${data_files[@]}"; do expected+=("voreva-pellu/data/$f"); done
for f in "${expected[@]}"; do
    [ -f "$ports/$f" ] || fail "the zip has no $f"
done
# Nothing beside them but more licences.
while read -r f; do
    case "$f" in */ | voreva-pellu/licenses/*) continue ;; esac
    [[ " ${expected[*]} " == *" $f "* ]] || fail "the zip holds $f, which the port does not use"
done < <(unzip -Z1 "$zip")
for f in "${data_files[@]}"; do
    cmp -s "$ports/voreva-pellu/data/$f" "$native/data/$f" || fail "data/$f is not this build's"
done
[ "$(identify -format '%wx%h' "$ports/screenshot.png" 2>/dev/null)" = 640x480 ] || fail "screenshot.png is not 640 x 480"
[ -x "$ports/Voreva Pellu.sh" ] || fail "the launcher lost its x bit"
for arch in "${archs[@]}"; do
    case "$arch" in aarch64) want=AArch64 ;; armhf) want=ARM ;; *) want="no processor of ours" ;; esac
    game=$ports/voreva-pellu/voreva-pellu.$arch
    [ -x "$game" ] || fail "voreva-pellu.$arch lost its x bit"
    machine=$(LC_ALL=C readelf -h "$game" 2>/dev/null | sed -n 's/^ *Machine: *//p')
    [ "$machine" = "$want" ] || fail "voreva-pellu.$arch is for '$machine'"
    for f in "$game" "$ports/voreva-pellu/libs.$arch"/*; do
        ! LC_ALL=C readelf -d "$f" | grep -qE 'RPATH|RUNPATH' || fail "$(basename "$f") ($arch) has a run path"
    done
done
shellcheck -s bash "$ports/Voreva Pellu.sh" || fail "shellcheck finds fault with the launcher"
say "layout: $(unzip -Z1 "$zip" | grep -vc '/$') files, $(stat -c %s "$zip") bytes, for ${archs[*]}"

# ---- port.json, gameinfo.xml, the .gptk -------------------------------------------
python3 - "$ports" <<'EOF' || fail "port.json or gameinfo.xml"
import json, os, sys
import xml.etree.ElementTree as ET
ports = sys.argv[1]
bad = []
p = json.load(open(os.path.join(ports, "port.json")))
def want(cond, what):
    if not cond:
        bad.append(what)
want(isinstance(p.get("version"), int), "port.json: version is no number")
want(p.get("name") == "voreva-pellu.zip", "port.json: name is not the zip's")
items = p.get("items", [])
want(items == ["Voreva Pellu.sh", "voreva-pellu"], "port.json: items %r" % items)
for i in items:
    want(os.path.exists(os.path.join(ports, i)), "port.json: item %s is not in the zip" % i)
a = p.get("attr", {})
for key in ("title", "desc", "inst"):
    want(isinstance(a.get(key), str) and a[key].strip(), "port.json: attr.%s is empty" % key)
want(a.get("title") == "Voreva Pellu", "port.json: attr.title")
want(isinstance(a.get("porter"), list) and a["porter"], "port.json: attr.porter")
want(isinstance(a.get("genres"), list) and a["genres"], "port.json: attr.genres")
want(a.get("rtr") is True, "port.json: not ready to run")
want(a.get("arch") == sorted(x[len("voreva-pellu."):] for x in os.listdir(os.path.join(ports, "voreva-pellu"))
                             if x.startswith("voreva-pellu.") and not x.endswith(".gptk")),
     "port.json: attr.arch %r is not the games in the zip" % a.get("arch"))
want(set(a.get("arch", [])) <= {"aarch64", "armhf"}, "port.json: attr.arch %r" % a.get("arch"))
g = ET.parse(os.path.join(ports, "gameinfo.xml")).getroot().find("game")
want(g is not None, "gameinfo.xml: no game")
if g is not None:
    want(g.findtext("path") == "./Voreva Pellu.sh", "gameinfo.xml: path")
    want(g.findtext("name") == "Voreva Pellu", "gameinfo.xml: name")
    image = g.findtext("image") or ""
    want(os.path.isfile(os.path.join(ports, image)), "gameinfo.xml: image %r is not in the zip" % image)
    want((g.findtext("desc") or "").strip(), "gameinfo.xml: no desc")
for b in bad:
    print("FAIL: " + b)
sys.exit(1 if bad else 0)
EOF
# The pad as the game's keys: every button once, and nothing else.
declare -A map=([up]=up [down]=down [left]=left [right]=right [a]=leftalt [b]=leftctrl
                [start]=enter [back]=esc [r1]=backspace [hotkey]=back
                [left_analog_up]=up [left_analog_down]=down [left_analog_left]=left [left_analog_right]=right)
declare -A seen=()
while IFS= read -r line; do
    line=${line%%#*}
    [[ $line =~ ^[[:space:]]*$ ]] && continue
    if [[ $line =~ ^[[:space:]]*([a-z0-9_]+)[[:space:]]*=[[:space:]]*([a-z0-9_]+)[[:space:]]*$ ]]; then
        button=${BASH_REMATCH[1]} key=${BASH_REMATCH[2]}
        [ -z "${seen[$button]:-}" ] || fail ".gptk: $button given twice"
        seen[$button]=$key
        [ "${map[$button]:-}" = "$key" ] || fail ".gptk: $button = $key, the game wants '${map[$button]:-nothing}'"
    else
        fail ".gptk: a line that is no 'button = key': $line"
    fi
done <"$ports/voreva-pellu/voreva-pellu.gptk"
for button in "${!map[@]}"; do
    [ -n "${seen[$button]:-}" ] || fail ".gptk: no $button"
done

# ---- Each processor: the launcher, the root, the game and the runner -------------
gamedir=$ports/voreva-pellu
pm=$tmp/xdg/PortMaster
mkdir -p "$pm"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/gptokeyb.args"\n' "$tmp" >"$tmp/gptokeyb"
chmod +x "$tmp/gptokeyb"
mkdir -p "$tmp/here" "$tmp/there"
shots=(--seed 1 --frames 7300 --save "0,190,1000-7200/600" --script "$root/tests/replays/game_necklace.vps")
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$native/vp_run" --data "$native/data" "${shots[@]}" \
    --out "$tmp/here" --title "$tmp/here/title.png" >/dev/null
game_env=()
prove() {
    local arch=$1 deb_arch triplet qemu loader
    case "$arch" in
        aarch64) deb_arch=arm64 triplet=aarch64-linux-gnu qemu=qemu-aarch64-static loader=ld-linux-aarch64.so.1 ;;
        armhf) deb_arch=armhf triplet=arm-linux-gnueabihf qemu=qemu-arm-static loader=ld-linux-armhf.so.3 ;;
        *) fail "no proof for $arch"; return ;;
    esac
    # The launcher, with a stand-in PortMaster and game.
    for d in /opt/system/Tools/PortMaster /opt/tools/PortMaster; do
        [ ! -d "$d" ] || { fail "this machine has $d, which the launcher would take"; return; }
    done
    rm -f "$tmp"/game.* "$tmp/gptokeyb.args" "$tmp/finished" "$gamedir/log.txt"
    cat >"$pm/control.txt" <<EOF
directory="${tmp#/}/roms"
DEVICE_ARCH=$arch
CFW_NAME=test
GPTOKEYB="$tmp/gptokeyb"
get_controls() { :; }
pm_platform_helper() { echo "\$1" >"$tmp/helper"; }
pm_finish() { echo finished >"$tmp/finished"; }
EOF
    game=$gamedir/voreva-pellu.$arch
    mv "$game" "$tmp/game.real"
    cat >"$game" <<EOF
#!/bin/sh
pwd >"$tmp/game.pwd"
echo "\$#" >"$tmp/game.argc"
env >"$tmp/game.env"
EOF
    chmod +x "$game"
    (cd "$tmp" && env -i PATH="$PATH" HOME="$tmp" XDG_DATA_HOME="$tmp/xdg" bash "$ports/Voreva Pellu.sh" >/dev/null 2>&1)
    mv "$tmp/game.real" "$game"
    if [ ! -f "$tmp/game.pwd" ]; then
        fail "the launcher did not start the game on $arch"
        return
    else
        [ "$(realpath "$(cat "$tmp/game.pwd")")" = "$(realpath "$gamedir/data")" ] || fail "the game starts in $(cat "$tmp/game.pwd")"
        [ "$(cat "$tmp/game.argc")" = 0 ] || fail "the game is given $(cat "$tmp/game.argc") arguments"
        # What the launcher set for the game, beside what it was started with.
        mapfile -t game_env < <(grep -E '^(LD_LIBRARY_PATH|XDG_CONFIG_HOME|SDL[A-Z0-9_]*|VOREVA_PELLU_[A-Z_]*)=' "$tmp/game.env")
        say "$arch: the launcher's environment: ${game_env[*]}"
        libpath=$(sed -n 's/^LD_LIBRARY_PATH=//p' "$tmp/game.env")
        [ "$(realpath "${libpath%%:*}")" = "$(realpath "$gamedir/libs.$arch")" ] ||
            fail "the library path starts with '${libpath%%:*}', not the port's libs.$arch"
        grep -qx 'VOREVA_PELLU_PAD_MAPPED=1' "$tmp/game.env" || fail "the launcher leaves the pad to the game beside gptokeyb"
        grep -qx 'VOREVA_PELLU_FULLSCREEN=1' "$tmp/game.env" || fail "the launcher does not ask for full screen"
        grep -qx "XDG_CONFIG_HOME=$gamedir/conf" "$tmp/game.env" || fail "the settings are not kept in the port's folder"
    fi
    mapfile -t gptk_args <"$tmp/gptokeyb.args" 2>/dev/null
    [ "${gptk_args[*]:-}" = "voreva-pellu.$arch -c $gamedir/voreva-pellu.gptk" ] ||
        fail "gptokeyb started with '${gptk_args[*]:-nothing}'"
    [ -f "$tmp/finished" ] || fail "the launcher did not call pm_finish"
    [ -f "$gamedir/log.txt" ] || fail "the launcher made no log.txt"

    # The Debian 11 root: its C library and SDL 2 only.
    say "$arch: the Debian 11 $deb_arch root (libc6 and libsdl2-2.0-0)"
    tools/cross/sysroot.sh --point-release "$deb_arch" bullseye "$out/$arch/device" libsdl2-2.0-0 ||
        { fail "the Debian 11 $deb_arch root"; return; }
    device=$out/$arch/device/root
    [ -e "$device/lib/$triplet/libc-2.31.so" ] || fail "the root's C library is not glibc 2.31"
    others=$(find "$device" -name 'libSDL-1.2*' -o -name 'libSDL_mixer*' -o -name 'libstdc++*' | head -3)
    [ -z "$others" ] || fail "the root has its own $others"

    # Runs a program of the processor in the root under qemu, with the launcher's
    # environment and directory, headless.
    device_run=(env -i PATH="$PATH" "${game_env[@]}" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
                "$qemu" -L "$device")
    on_device() { (cd "$gamedir/data" && exec "${device_run[@]}" "$@"); }
    links=$(on_device "$device/lib/$loader" --list "$game" 2>&1)
    for lib in libSDL-1.2.so.0 libSDL_mixer-1.2.so.0; do
        grep -q "$lib => $gamedir/libs.$arch/$lib" <<<"$links" || fail "the game does not take the port's $lib"
    done
    ! grep -q 'not found' <<<"$links" || fail "libraries missing: $(grep 'not found' <<<"$links" | tr -d '\t')"

    # The zip's game itself: it starts, shows the title and ends on SIGTERM.
    (cd "$gamedir/data" && exec "${device_run[@]}" "$game") >"$tmp/game.out" 2>&1 &
    game_pid=$! # the emulator itself
    for _ in $(seq 100); do
        grep -q 'Sons charg' "$tmp/game.out" && break
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.2
    done
    sleep 1 # into the title's wait
    if kill -0 "$game_pid" 2>/dev/null; then
        # What it runs on, from the emulator's own mappings: the port's SDL 1.2
        # layer and mixer, and the root's SDL 2 (which sdl12-compat opens itself).
        maps=$(awk '{ print $6 }' "/proc/$game_pid/maps" | sort -u)
        for lib in "$gamedir/libs.$arch/libSDL-1.2.so.0" "$gamedir/libs.$arch/libSDL_mixer-1.2.so.0" \
                   "$device/usr/lib/$triplet/libSDL2-2.0.so.0.14.0"; do
            grep -qx "$lib" <<<"$maps" || fail "the running game has not loaded $lib"
        done
        ! grep -E 'libSDL|libSDL_mixer' <<<"$maps" | grep -vE "^($gamedir|$device)/" ||
            fail "the running game loaded an SDL from elsewhere"
        kill -TERM "$game_pid"
        wait "$game_pid"
        status=$?
        # Headless it has no window to close: SIGTERM ends it, or SDL turns it into a quit.
        [ "$status" -eq 0 ] || [ "$status" -eq 143 ] || fail "the game ended with status $status on SIGTERM"
    else
        wait "$game_pid"
        fail "the game stopped by itself: $(tr '\n' ' ' <"$tmp/game.out")"
    fi
    game_pid=
    grep -q 'Sons charg' "$tmp/game.out" || fail "the game did not load its sounds: $(tr '\n' ' ' <"$tmp/game.out")"
    ! grep -q Problem "$tmp/game.out" || fail "the game said: $(grep Problem "$tmp/game.out")"
    say "$arch: the zip's game ran in the root on its own SDL 1.2 layer and the root's SDL 2 2.0.14"

    # The runner built beside it: the sound, the kept replays, the frames.
    runner=$out/$arch/game/vp_run
    line=$(on_device "$runner" --data . --frames 1 --sdl-line 1 2>&1 >/dev/null)
    say "$arch: $line"
    [[ $line =~ ^sdl=1\.2\.[0-9]+\ over_sdl2=1\ mixer=22050\ device=44100\ doubled=1$ ]] ||
        fail "the sound on the bundled sdl12-compat: '$line'"
    for replay in "$root"/tests/replays/*.vps; do
        options=$(sed -n 's/^# replay: //p' "$replay")
        expect=$(sed -n 's/^# expect: //p' "$replay")
        # shellcheck disable=SC2086  # the options are a word list
        got=$(on_device "$runner" --data . $options --script "$replay" | tail -1)
        if [ "$got" = "$expect" ]; then
            say "$arch: $(basename "$replay"): $got"
        else
            fail "$(basename "$replay") on $arch: '$got', recorded '$expect'"
        fi
    done
    rm -rf "$tmp/there"
    mkdir -p "$tmp/there"
    on_device "$runner" --data . "${shots[@]}" --out "$tmp/there" --title "$tmp/there/title.png" >/dev/null
    count=0
    for picture in "$tmp"/here/*.png; do
        count=$((count + 1))
        cmp -s "$picture" "$tmp/there/$(basename "$picture")" || fail "$(basename "$picture") differs on $arch"
    done
    [ "$count" -ge 10 ] || fail "only $count frames saved"
    say "$arch: $count frames the same bytes as on $(dpkg --print-architecture)"
}
for arch in "${archs[@]}"; do
    prove "$arch"
done

# ---- Full screen at the largest whole scale ---------------------------------------
if command -v xvfb-run >/dev/null && command -v openbox >/dev/null; then
    # The launcher's settings but the library path, which is the handheld's.
    native_env=()
    for v in "${game_env[@]}"; do
        [[ $v == LD_LIBRARY_PATH=* ]] || native_env+=("$v")
    done
    for screen in 320x240:1 640x480:2 720x720:2 1280x720:3; do
        size=${screen%:*} scale=${screen#*:}
        convert "$tmp/here/title.png" -scale $((scale * 100))% -background black -gravity center \
            -extent "$size" "$tmp/want.png"
        # shellcheck disable=SC2016  # expanded by the inner shell
        xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
            openbox >/dev/null 2>&1 & wm=$!
            sleep 0.5
            (cd "$1" && exec "${@:4}" "$2" >/dev/null 2>&1) & game=$!
            for _ in $(seq 40); do
                sleep 0.25
                import -window root "$3" 2>/dev/null &&
                    [ "$(compare -metric AE -fuzz 3% "$3" "$(dirname "$3")/want.png" null: 2>&1)" = 0 ] && break
            done
            kill $game $wm 2>/dev/null; wait' _ \
            "$native/data" "$native/VorevaPellu" "$tmp/shown.png" env SDL_AUDIODRIVER=dummy "${native_env[@]}"
        ae=$(compare -metric AE -fuzz 3% "$tmp/shown.png" "$tmp/want.png" null: 2>&1)
        if [ "$ae" = 0 ]; then
            say "full screen on $size: ${scale}x, centred"
        else
            cp "$tmp/shown.png" "$out/fullscreen_$size.png"
            fail "full screen on $size is not the title at ${scale}x, centred ($ae pixels; build-handheld/fullscreen_$size.png)"
        fi
    done
else
    fail "xvfb-run and openbox are needed for the full-screen check (tools/install_deps.sh test)"
fi

if [ "$failures" -ne 0 ]; then
    echo "handheld_test: $failures failures"
    exit 1
fi
say "the package plays every kept replay in Debian 11 roots of ${archs[*]} with the same frames"
