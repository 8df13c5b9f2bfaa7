#!/bin/bash
# Voreva Pellu.sh -- starts the game on a PortMaster handheld: the port's
# own SDL 1.2 layer and mixer first on the library path (over the
# firmware's SDL 2), the pad turned into the game's keys by gptokeyb, and
# the game full screen at the largest whole scale of the screen.
# tools/handheld/build.sh puts this file into the port's zip as it is.
# shellcheck disable=SC2154  # $directory, $DEVICE_ARCH and $GPTOKEYB are control.txt's

XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
if [ -d "/opt/system/Tools/PortMaster/" ]; then
    controlfolder="/opt/system/Tools/PortMaster"
elif [ -d "/opt/tools/PortMaster/" ]; then
    controlfolder="/opt/tools/PortMaster"
elif [ -d "$XDG_DATA_HOME/PortMaster/" ]; then
    controlfolder="$XDG_DATA_HOME/PortMaster"
else
    controlfolder="/roms/ports/PortMaster"
fi

# PortMaster's own: $directory, $DEVICE_ARCH, $GPTOKEYB, $CFW_NAME,
# get_controls, pm_platform_helper and pm_finish.
# shellcheck source=/dev/null
source "$controlfolder/control.txt"
# shellcheck source=/dev/null
[ -f "$controlfolder/mod_$CFW_NAME.txt" ] && source "$controlfolder/mod_$CFW_NAME.txt"
get_controls

GAMEDIR="/$directory/ports/voreva-pellu"
game="$GAMEDIR/voreva-pellu.$DEVICE_ARCH"
: >"$GAMEDIR/log.txt" && exec > >(tee "$GAMEDIR/log.txt") 2>&1
[ -x "$game" ] || { echo "Voreva Pellu: no game for this processor ($DEVICE_ARCH)"; pm_finish; exit 1; }

# The game reads its data files from the current directory.
cd "$GAMEDIR/data" || exit 1
export LD_LIBRARY_PATH="$GAMEDIR/libs.$DEVICE_ARCH${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
# A video mode of the picture's own 320 x 240, which SDL 2 shows full
# screen at whole multiples only, sharp.
export SDL12COMPAT_WINDOW_SCALING=1
export SDL12COMPAT_SCALE_METHOD=nearest
export VOREVA_PELLU_FULLSCREEN=1
# gptokeyb gives the pad's buttons as keys; the game leaves the pad alone.
export VOREVA_PELLU_PAD_MAPPED=1
# The game's settings file (written only when a setting changes) stays in
# the port's folder.
export XDG_CONFIG_HOME="$GAMEDIR/conf"

$GPTOKEYB "voreva-pellu.$DEVICE_ARCH" -c "$GAMEDIR/voreva-pellu.gptk" &
pm_platform_helper "$game"
"$game"
pm_finish
