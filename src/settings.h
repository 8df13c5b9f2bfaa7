// settings.h -- the desktop program's settings, remembered from one game
// to the next in $XDG_CONFIG_HOME/voreva-pellu/settings (~/.config when
// that is not set): the window's scale, full screen, mute, the music's and
// the effects' volumes and the key map.  A plain text file, one setting a
// line ("jump = x, space"), with comments saying what each one takes.
//
// Only the desktop program reads it (load_settings, from run_game); the
// headless runner, the bot, the soak, the tests and the browser page never
// do, and play with the defaults.  It is written only when the player
// changes something: M or F11 while playing (remember_setting), or the
// launcher's --save.  The launcher's options win over it for that game.
//
// The settings module owns nothing the others write; it sets the desktop
// module's flags and volumes and the controls module's key map.
#pragma once

#include "controls.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int VOLUME_MAX = 10;                       // the settings' loudest: the levels the data files have
constexpr size_t SETTINGS_MAX_BYTES = 16 * 1024;     // a longer file is refused
constexpr const char* SETTINGS_DIR = "voreva-pellu"; // under $XDG_CONFIG_HOME
constexpr const char* SETTINGS_FILE = "settings";

// What a settings file says.  A key list whose first key is SDLK_UNKNOWN
// was not given: the action keeps its default keys.
struct sSettings {
    int scale;          // 0: fit the work area; else 1 to FIT_MAX_SCALE
    bool fullscreen;    // start in full screen
    bool mute;          // start without music and effects
    int music_volume;   // 0 to VOLUME_MAX
    int effects_volume; // 0 to VOLUME_MAX
    SDLKey keys[NB_KEY_ACTIONS][KEYS_PER_ACTION];
};

// The settings of a game with no file.
void default_settings(sSettings& s);

// Reads settings text (of `size` bytes; `source` names it in messages)
// into s, the key map changed to match: settings the text does not name
// keep what s had.  On the first line that is not a setting, an unknown
// name or a value that cannot be had, gives false with "SOURCE:LINE: what
// is wrong" in `why`; s and the key map are then partly changed, and the
// caller goes back to the defaults.
bool parse_settings(const char* text, size_t size, const char* source, sSettings& s, char* why, size_t why_size);

// The file's text for s: every setting, commented; the keys of the actions
// s gives keys, and the defaults of the others as comments.
std::string settings_text(const sSettings& s);

// The settings file's path for this user; false when neither
// XDG_CONFIG_HOME nor HOME says where it goes.
bool settings_path(std::string& path);

// Writes s into the file at `path`, making its directory when it is
// missing; through a temporary file renamed over it, so a failed write
// leaves the old file whole.  False with the reason in `why`.
bool write_settings(const std::string& path, const sSettings& s, char* why, size_t why_size);

// The desktop program's start-up, before init_desktop: reads the settings
// file (a missing one is the defaults; an unreadable or broken one gives
// one line naming the file and the line, and the defaults), then the
// launcher's wishes on top (VOREVA_PELLU_KEYS, lines "ACTION = KEYS";
// VOREVA_PELLU_MUTE, VOREVA_PELLU_FULLSCREEN and SDL12COMPAT_WINDOW_SCALING
// are read by init_desktop), and applies them: the key map, the volumes,
// mute, full screen, and the scale unless one is asked for.  With
// VOREVA_PELLU_SAVE=1 it writes what this game plays with into the file.
void load_settings();

// A setting the player changed while playing.
enum SettingChange { CHANGED_MUTE, CHANGED_FULLSCREEN };
// Writes the file with that change, when load_settings has read it in
// this process; the other settings stay as the file had them (not what the
// launcher's options made of them).  A failed write says so in one line.
void remember_setting(SettingChange what, bool value);
