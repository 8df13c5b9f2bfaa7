// settings.cpp -- the settings file: read, checked line by line, applied,
// and written when the player changes something.  See settings.h.
#include "settings.h"

#include "desktop.h"
#include "gfx.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// Turns settings text into an sSettings and a matching key map at start-up, and turns an sSettings
// back into commented text for the file. load_settings has to run first: read_file supplies the
// file's values or the defaults, the launcher's options change a copy of them, and apply_settings
// hands that copy to the start-up variables. The statics below keep the file's own values apart
// from that copy, so remember_setting can rewrite the file with a single change and leave out
// options meant for one game. Until load_settings has run, remember_setting writes nothing.
static bool settings_loaded;    // load_settings has read the file in this process
// Once options are given this may differ from what the game plays with; load_settings replaces it
// with the merged values only when a save is asked for.
static sSettings file_settings; // what the file says, kept to be written back
// Stays empty when settings_path finds no place for the file, and the writers test for that before
// they touch the disk.
static std::string file_path;

void default_settings(sSettings& s)
{
    s.scale = 0;
    s.fullscreen = false;
    s.mute = false;
    s.music_volume = VOLUME_MAX;
    s.effects_volume = VOLUME_MAX;
    // An unknown first key marks the action as not given, so settings_text writes its defaults as
    // a comment instead of fixing them in the file.
    for (auto& keys : s.keys)
        for (SDLKey& k : keys)
            k = SDLK_UNKNOWN;
}

// ---- reading -----------------------------------------------------------------

static std::string trimmed(const std::string& t)
{
    // Counting \r as blank lets a file with \r\n line ends parse like any other, since
    // parse_settings cuts lines at \n alone.
    const size_t a = t.find_first_not_of(" \t\r");
    // A text of blanks only has no first character to cut from, so it ends here and b below is
    // always found.
    if (a == std::string::npos)
        return "";
    const size_t b = t.find_last_not_of(" \t\r");
    return t.substr(a, b - a + 1);
}

// Takes either word in any letter case; on anything else out keeps its value, so the caller can
// report the text and leave the setting alone.
static bool yes_no(const std::string& v, bool& out)
{
    if (strcasecmp(v.c_str(), "yes") == 0)
        out = true;
    else if (strcasecmp(v.c_str(), "no") == 0)
        out = false;
    else
        return false;
    return true;
}

// A whole number from lo to hi, nothing else.
static bool number_in(const std::string& v, int lo, int hi, int& out)
{
    // Three digits at most keep atoi far from overflow, and the digit test refuses signs, blanks
    // and fractions. Leading zeros pass: "007" is read as 7.
    if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int n = std::atoi(v.c_str());
    if (n < lo || n > hi)
        return false;
    // Written only after the range test, so a refused number leaves the caller's setting as it
    // was.
    out = n;
    return true;
}

// One line "NAME = VALUE" into s; false with the reason.
static bool parse_line(const std::string& name, const std::string& value, sSettings& s, char* why, size_t why_size)
{
    bool flag;
    if (name == "scale") {
        if (strcasecmp(value.c_str(), "fit") == 0) {
            s.scale = 0;
            return true;
        }
        // The range starts at 1, so a written 0 is refused and "fit" is the one way to get the
        // stored 0.
        if (number_in(value, 1, FIT_MAX_SCALE, s.scale))
            return true;
        std::snprintf(why, why_size, "scale takes fit or a whole number from 1 to %d, not '%s'", FIT_MAX_SCALE,
                      value.c_str());
        return false;
    }
    if (name == "fullscreen" || name == "mute") {
        if (!yes_no(value, flag)) {
            std::snprintf(why, why_size, "%s takes yes or no, not '%s'", name.c_str(), value.c_str());
            return false;
        }
        (name == "mute" ? s.mute : s.fullscreen) = flag;
        return true;
    }
    if (name == "music-volume" || name == "effects-volume") {
        if (!number_in(value, 0, VOLUME_MAX, name == "music-volume" ? s.music_volume : s.effects_volume)) {
            std::snprintf(why, why_size, "%s takes a whole number from 0 to %d, not '%s'", name.c_str(), VOLUME_MAX,
                          value.c_str());
            return false;
        }
        return true;
    }
    // A name that is none of the fixed settings must be an action of the key map; NB_KEY_ACTIONS
    // is the answer for no such action.
    const KeyAction action = action_named(name.c_str());
    if (action == NB_KEY_ACTIONS) {
        std::snprintf(why, why_size, "no setting is named '%s'", name.c_str());
        return false;
    }
    SDLKey keys[KEYS_PER_ACTION];
    int n = 0;
    size_t at = 0;
    // The test is <= so that the piece after a last comma is looked up too. For "x, space" the
    // comma is at 1 and gives "x"; the search from 2 finds none, so comma becomes 8 and gives
    // "space"; at is then 9, past the size of 8, and the loop ends.
    while (at <= value.size()) {
        size_t comma = value.find(',', at);
        if (comma == std::string::npos)
            comma = value.size();
        const std::string key = trimmed(value.substr(at, comma - at));
        // Tested before the store below, because one key too many would land past the end of keys.
        if (n == KEYS_PER_ACTION) {
            std::snprintf(why, why_size, "%s takes at most %d keys", name.c_str(), KEYS_PER_ACTION);
            return false;
        }
        keys[n] = key_named(key.c_str());
        if (keys[n] == SDLK_UNKNOWN) {
            std::snprintf(why, why_size, "no key is named '%s' (names as in 'left ctrl, return, space, x')",
                          key.c_str());
            return false;
        }
        n++;
        at = comma + 1;
    }
    char clash[160];
    // The key map is changed before s, so a refused list leaves this action's keys in s untouched.
    if (!set_action_keys(action, keys, n, clash, sizeof clash)) {
        std::snprintf(why, why_size, "%s: %s", name.c_str(), clash);
        return false;
    }
    // Slots past the n keys given are filled with SDLK_UNKNOWN, which wipes a longer earlier list
    // and gives key_list its stopping mark.
    for (int k = 0; k < KEYS_PER_ACTION; k++)
        s.keys[action][k] = k < n ? keys[k] : SDLK_UNKNOWN;
    return true;
}

bool parse_settings(const char* text, size_t size, const char* source, sSettings& s, char* why, size_t why_size)
{
    size_t start = 0;
    int line_no = 0;
    while (start < size) {
        const char* nl = static_cast<const char*>(std::memchr(text + start, '\n', size - start));
        // A last line without a newline runs to the end of the text; start then becomes size + 1,
        // which ends the loop. For "a\nb" the lines end at 1 and 3, and start goes 0, 2, 4.
        const size_t end = nl ? size_t(nl - text) : size;
        const std::string line = trimmed(std::string(text + start, end - start));
        start = end + 1;
        // Counted before blank lines and comments are skipped, so the number in a message is the
        // one a text editor shows.
        line_no++;
        if (line.empty() || line[0] == '#')
            continue;
        char reason[200];
        const size_t eq = line.find('=');
        // Looked for first because the later steps pass the text on as C strings, which would stop
        // at the NUL and could accept a cut value.
        if (line.find('\0') != std::string::npos) {
            std::snprintf(reason, sizeof reason, "a NUL byte: this is no text file");
        } else if (eq == std::string::npos) {
            std::snprintf(reason, sizeof reason, "no '=' (a setting is NAME = VALUE)");
        } else {
            // Only the first '=' splits the line, so any later one belongs to the value. The name
            // is lowered here because parse_line compares it exactly; the value keeps its case for
            // messages and key names.
            std::string name = trimmed(line.substr(0, eq));
            for (char& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if (parse_line(name, trimmed(line.substr(eq + 1)), s, reason, sizeof reason))
                continue;
        }
        // Reached only after a failure, since a line that was taken has already gone on to the
        // next. The lines before it stay applied.
        std::snprintf(why, why_size, "%s:%d: %s", source, line_no, reason);
        return false;
    }
    return true;
}

// ---- writing -----------------------------------------------------------------

static std::string key_list(const SDLKey* keys)
{
    // Stops at the first SDLK_UNKNOWN, so an action not given yields an empty text. The names and
    // commas are in the form parse_line reads back.
    std::string t;
    for (int k = 0; k < KEYS_PER_ACTION && keys[k] != SDLK_UNKNOWN; k++)
        t += (k ? ", " : "") + std::string(SDL_GetKeyName(keys[k]));
    return t;
}

std::string settings_text(const sSettings& s)
{
    std::string t = "# Voreva Pellu's settings.  The game reads them as it starts, and writes\n"
                    "# this file when you change one while playing (M, F11) or start it with\n"
                    "# voreva-pellu --save.  One setting a line, NAME = VALUE; a line that\n"
                    "# starts with # is a comment.  The launcher's options win over these.\n"
                    "\n"
                    "# The window: fit (as many whole times the game's 320 x 240 picture as fit\n"
                    "# the desktop's work area) or a whole number from 1 to 8.\n";
    t += "scale = " + (s.scale == 0 ? std::string("fit") : std::to_string(s.scale)) + "\n";
    t += "# Start in full screen (F11 switches): yes or no.\n";
    t += std::string("fullscreen = ") + (s.fullscreen ? "yes" : "no") + "\n";
    t += "# Start without music and effects (M switches): yes or no.\n";
    t += std::string("mute = ") + (s.mute ? "yes" : "no") + "\n";
    t += "# How loud, from 0 (silent) to 10 (as the game's sounds are made).\n";
    t += "music-volume = " + std::to_string(s.music_volume) + "\n";
    t += "effects-volume = " + std::to_string(s.effects_volume) + "\n";
    t += "\n"
         "# Keys: an action, then one to four keys as SDL names them (left ctrl,\n"
         "# right alt, return, enter (the keypad's), space, up, x, f5, ...),\n"
         "# separated by commas.  A key does one thing a screen: Return may start\n"
         "# at the title and pause in play, but it cannot also jump.  A key an\n"
         "# action has only by default is taken from it.  The defaults:\n";
    // Two passes keep the commented defaults together under the heading just written, with the
    // keys really given after them. A default left as a comment is not read back, so it follows
    // the program if its defaults change.
    for (int a = 0; a < NB_KEY_ACTIONS; a++)
        if (s.keys[a][0] == SDLK_UNKNOWN)
            t += "# " + std::string(tab_key_actions[a].name) + " = " + key_list(tab_key_actions[a].defaults) + "\n";
    for (int a = 0; a < NB_KEY_ACTIONS; a++)
        if (s.keys[a][0] != SDLK_UNKNOWN)
            t += std::string(tab_key_actions[a].name) + " = " + key_list(s.keys[a]) + "\n";
    return t;
}

bool settings_path(std::string& path)
{
    // An empty or relative XDG_CONFIG_HOME falls through to HOME. When neither serves, path is
    // left as it came, which keeps file_path empty.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/') // a relative one is to be ignored
        path = xdg;
    else if (home && *home)
        path = std::string(home) + "/.config";
    else
        return false;
    path += std::string("/") + SETTINGS_DIR + "/" + SETTINGS_FILE;
    return true;
}

// Makes every missing directory of the path's (0700 for ours, as the
// XDG rules ask of the base directory).
static bool make_dirs(const std::string& path, char* why, size_t why_size)
{
    // The search starts at 1 to pass the root's slash, and the file name is never made because no
    // slash follows it: "/a/b/settings" makes "/a", then "/a/b".
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        // A directory that is already there is the usual case, so EEXIST counts as success.
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            std::snprintf(why, why_size, "%s: %s", dir.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool write_settings(const std::string& path, const sSettings& s, char* why, size_t why_size)
{
    if (!make_dirs(path, why, why_size))
        return false;
    // The temporary file sits in the same directory because rename replaces a file in one step
    // only within one file system.
    const std::string text = settings_text(s), temp = path + ".new";
    // O_TRUNC clears what an interrupted write may have left under this name, and O_NOFOLLOW makes
    // the open fail if the name is a symbolic link.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        std::snprintf(why, why_size, "%s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    size_t done = 0;
    // write may take only part of the text, so the loop goes on from what is done; a call
    // interrupted by a signal is tried again.
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // Kept now because close may change errno. A short write that set no error is reported as a
    // full disk.
    const int write_errno = done == text.size() ? 0 : errno ? errno : ENOSPC;
    // The order matters: close runs on every path, and rename is reached only when the whole text
    // was written and closed without error, so the old file is never replaced by a partial one.
    if (close(fd) != 0 || write_errno != 0 || rename(temp.c_str(), path.c_str()) != 0) {
        std::snprintf(why, why_size, "%s: %s", path.c_str(), std::strerror(write_errno ? write_errno : errno));
        // Comes after the message is made, since unlink may change the errno it reports.
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// ---- the desktop program -------------------------------------------------------

// The settings that s and the key map now hold, applied to the desktop's
// start: volumes, mute, full screen and the scale.
static void apply_settings(const sSettings& s)
{
    nb_music_volume = s.music_volume;
    nb_effects_volume = s.effects_volume;
    flag_start_mute = s.mute;
    flag_start_fullscreen = s.fullscreen;
    nb_start_scale = s.scale;
}

// The file's settings, or the defaults when it is missing (silently: the
// first game has none), unreadable or broken (with a line).
static void read_file(sSettings& s)
{
    // The defaults go in first because parse_settings changes only what the text names, and the
    // early returns below rely on them.
    default_settings(s);
    reset_key_map();
    if (!settings_path(file_path))
        return;
    settings_source = file_path.c_str();
    struct stat st;
    // Only a missing file is passed over in silence; any other stat error goes on to the read,
    // whose failure is printed.
    if (stat(file_path.c_str(), &st) != 0 && errno == ENOENT)
        return;
    char why[400] = "";
    size_t size = 0;
    uint8_t* bytes = read_whole_file(file_path.c_str(), SETTINGS_MAX_BYTES, &size, why, sizeof why);
    bool ok =
        bytes && parse_settings(reinterpret_cast<const char*>(bytes), size, file_path.c_str(), s, why, sizeof why);
    std::free(bytes);
    if (!ok) {
        std::printf("settings: %s; the game plays with the default settings\n", why);
        std::fflush(stdout);
        // The lines before the bad one have already changed s and the key map, so both are reset
        // together.
        default_settings(s);
        reset_key_map();
    }
}

void load_settings()
{
    read_file(file_settings);
    settings_loaded = true;
    // Options change this copy, while file_settings goes on holding what the file said.
    sSettings now = file_settings;
    // The launcher's --key options, a line each: they may take keys from
    // the file's too.  One that cannot be had is said and left out.
    if (const char* keys = std::getenv("VOREVA_PELLU_KEYS")) {
        settle_key_map();
        for (const char* line = keys; *line;) {
            const char* nl = std::strchr(line, '\n');
            const size_t size = nl ? size_t(nl - line) : std::strlen(line);
            const std::string option(line, size);
            // Steps over the newline if there is one; on the last line it lands on the closing
            // NUL, which ends the loop.
            line += size + (nl ? 1 : 0);
            if (trimmed(option).empty())
                continue;
            const std::string name = trimmed(option.substr(0, option.find('=')));
            char why[400];
            // Each option is tried on a copy, so one that fails leaves the earlier accepted ones
            // in now as they were.
            sSettings tried = now;
            // Without this test parse_settings would also take lines such as "scale = 2", which
            // are settings but not actions.
            if (action_named(name.c_str()) == NB_KEY_ACTIONS)
                std::snprintf(why, sizeof why, "no action is named '%s'", name.c_str());
            else if (parse_settings(option.data(), option.size(), "--key", tried, why, sizeof why)) {
                now = tried;
                continue;
            }
            // parse_settings writes "--key:1: reason"; skipping the 4 characters of ":1: " leaves
            // the reason alone. The unknown action's message has no such mark and is printed
            // whole.
            const char* reason = std::strstr(why, ":1: "); // the option's one line needs no number
            std::printf("voreva-pellu --key %s: %s; that option is left out\n", option.c_str(),
                        reason ? reason + 4 : why);
            std::fflush(stdout);
        }
    }
    // --save: what this game plays with becomes the file's.
    const char* save = std::getenv("VOREVA_PELLU_SAVE");
    if (save && std::strcmp(save, "1") == 0) {
        // An option may have taken keys from another action, so the lists are copied from the key
        // map as it now stands. Actions given by neither the file nor an option stay unknown and
        // are saved as commented defaults.
        for (int a = 0; a < NB_KEY_ACTIONS; a++)
            if (now.keys[a][0] != SDLK_UNKNOWN || file_settings.keys[a][0] != SDLK_UNKNOWN)
                for (int k = 0; k < KEYS_PER_ACTION; k++)
                    now.keys[a][k] = tab_key_map[a][k];
        const char* scale = std::getenv("SDL12COMPAT_WINDOW_SCALING");
        // Anything that whole_scale does not turn into a positive number leaves the scale as the
        // file had it.
        if (scale && whole_scale(scale) > 0)
            now.scale = whole_scale(scale);
        const char* mute = std::getenv("VOREVA_PELLU_MUTE");
        // The variable can only switch mute on: unset or any value but "1" keeps the file's
        // choice. Full screen below works the same way.
        if (mute && std::strcmp(mute, "1") == 0)
            now.mute = true;
        const char* full = std::getenv("VOREVA_PELLU_FULLSCREEN");
        if (full && std::strcmp(full, "1") == 0)
            now.fullscreen = true;
        // From here remember_setting builds on the merged values, so a later M or F11 does not
        // undo this save.
        file_settings = now;
        char why[400];
        if (file_path.empty())
            std::printf("settings: neither XDG_CONFIG_HOME nor HOME is set; nothing is saved\n");
        else if (write_settings(file_path, file_settings, why, sizeof why))
            std::printf("settings saved in %s\n", file_path.c_str());
        else
            std::printf("settings cannot be saved: %s\n", why);
        std::fflush(stdout);
    }
    apply_settings(now);
}

void remember_setting(SettingChange what, bool value)
{
    if (!settings_loaded || file_path.empty())
        return;
    bool& setting = what == CHANGED_MUTE ? file_settings.mute : file_settings.fullscreen;
    // An unchanged value costs no write, and it does not create a file that is not there yet.
    if (setting == value)
        return;
    // Kept even when the write below fails, so the next change that can be written carries this
    // one too.
    setting = value;
    char why[400];
    if (!write_settings(file_path, file_settings, why, sizeof why)) {
        std::printf("settings cannot be saved: %s\n", why);
        std::fflush(stdout);
    }
}
