// vp_run.cpp -- the headless runner: plays the real game from a data
// directory with a fixed random seed and an input script, as fast as it
// can (no 40 ms sleep), and saves chosen frames as PNG pictures of exactly
// what the display showed.  Tests, replays and reviewers use it; the game
// itself takes no options.
#include "cli.h"
#include "Voreva_Pellu.h"
#include "controls.h"
#include "game.h"
#include "gfx.h"
#include "maps.h"
#include "player.h"
#include "png_write.h"
#include "sdl_kind.h"
#include "sound_out.h"
#include "snd.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

static const char USAGE[] = "usage: vp_run --data DIR [options]\n"
                            "Plays the game headless from the data files in DIR.\n"
                            "\n"
                            "  --data DIR      directory holding the game's data files (required)\n"
                            "  --seed N        random seed (default 1)\n"
                            "  --script FILE   input script, a regular file of at most 16 MB\n"
                            "                  (default: press LCTRL at the first title)\n"
                            "  --frames N      stop after N frames of play (default 1000)\n"
                            "  --save LIST     frames to save: N, A-B, A-B/STEP, comma separated (at\n"
                            "                  most 1000 items), or all\n"
                            "  --out DIR       where saved frames go, as frame_NNNNN.png (default .)\n"
                            "  --title FILE    also save the title screen as FILE\n"
                            "  --level N       start the game at level N (a review aid)\n"
                            "  --at X,Y        put the hero at world pixels X,Y at each level start\n"
                            "                  (inside the level: X below 320, Y below 2048)\n"
                            "  --pace 1        sleep 40 ms after each frame, as the game does, so that\n"
                            "                  the sound keeps its real pace (a recording made with\n"
                            "                  SDL_AUDIODRIVER=disk hears the game as a player does)\n"
                            "  --sdl-line 1    after start-up, print on standard error which SDL runs\n"
                            "                  the game and how its sound opened:\n"
                            "                  sdl=1.2.V over_sdl2=0|1 mixer=HZ device=HZ doubled=0|1\n"
                            "                  (mixer=0 device=0 without sound)\n"
                            "  --slow-reads MS each read of the music's file first waits MS ms (0 to\n"
                            "                  10000), as a slow or sleeping disk would: the music's\n"
                            "                  read-ahead keeps the frames at their pace\n"
                            "\n"
                            "Input script: one event a line (of at most 255 characters), '#' starts\n"
                            "a comment:\n"
                            "  FRAME down KEY     key pressed before frame FRAME is played\n"
                            "  FRAME up KEY       key released before frame FRAME\n"
                            "  FRAME quit         a quit event (closing the window)\n"
                            "KEY is LEFT, RIGHT, LALT (jump), LCTRL (start), ESCAPE or BACKSPACE.\n"
                            "Frames count from 0, across levels.  Whenever the game shows its title\n"
                            "screen, the runner feeds it every event up to and including the next\n"
                            "'down LCTRL', 'down ESCAPE' or quit; with none left, the run ends.\n"
                            "ESCAPE or quit at the title ends the run, as it ends the game.\n"
                            "\n"
                            "At the end one line is printed on standard output:\n"
                            "  frames=N level=L lives=L score=S pearls=P hero=X,Y\n"
                            "The run ends after --frames frames, on ESC or quit (status 0), or when\n"
                            "the game stops itself (its own status, e.g. 1 on a missing data file).\n";

// Filled once, before play starts, by read_script or with main's single default event; afterwards
// the title and frame hooks share it.
static ScriptFeed script;

// Feeds the title screen (a play_games hook).
static bool push_title_events()
{
    return script.feed_title();
}

// Ends with status 2. Its callers all run before main registers report, so a bad command line
// prints no final "frames=" line.
[[noreturn]] static void usage_error(const std::string& message)
{
    std::fprintf(stderr, "vp_run: %s\n\n%s", message.c_str(), USAGE);
    std::exit(2);
}

// A script is read whole, as the game reads its data files: a regular
// file (a FIFO, a device or a directory is refused without blocking),
// at most SCRIPT_MAX_BYTES, lines of at most SCRIPT_MAX_LINE characters.
static constexpr size_t SCRIPT_MAX_BYTES = 16u << 20; // a whole kept game's is 12 kB
static constexpr size_t SCRIPT_MAX_LINE = 255;

static void read_script(const char* path)
{
    char why[300];
    size_t size = 0;
    uint8_t* bytes = read_whole_file(path, SCRIPT_MAX_BYTES, &size, why, sizeof why);
    if (!bytes)
        usage_error(std::string("script ") + why);
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    std::free(bytes);
    int lineno = 0;
    long last = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        lineno++;
        const std::string where = std::string(path) + ":" + std::to_string(lineno) + ": ";
        if (line.size() > SCRIPT_MAX_LINE)
            usage_error(where + "a line longer than " + std::to_string(SCRIPT_MAX_LINE) + " characters");
        if (line.find('\0') != std::string::npos)
            usage_error(where + "a NUL byte");
        line = line.substr(0, line.find('#'));
        char frame[32], what[32], key[32];
        const int n = std::sscanf(line.c_str(), "%31s %31s %31s", frame, what, key);
        if (n <= 0)
            continue;
        ScriptEvent e{};
        if (!parse_long(frame, &e.frame) || e.frame < 0)
            usage_error(where + "bad frame number");
        if (e.frame < last)
            usage_error(where + "events must be in frame order");
        last = e.frame;
        if (n == 2 && std::strcmp(what, "quit") == 0) {
            e.type = SDL_QUIT;
        } else if (n == 3 && (std::strcmp(what, "down") == 0 || std::strcmp(what, "up") == 0)) {
            e.type = what[0] == 'd' ? SDL_KEYDOWN : SDL_KEYUP;
            e.key = script_key(key);
            if (e.key == SDLK_UNKNOWN)
                usage_error(where + "unknown key " + key);
        } else {
            usage_error(where + "expected 'FRAME down KEY', 'FRAME up KEY' or 'FRAME quit'");
        }
        script.events.push_back(e);
    }
}

// "all", or a comma list of N, A-B and A-B/STEP, kept as the ranges they
// are (a range of two thousand million frames takes no more room than one).
struct SaveRange {
    long first, last, step;
};
static constexpr size_t SAVE_MAX_ITEMS = 1000;
static bool save_all;
static std::vector<SaveRange> save_ranges;

// One item of --save; false when it is not N, A-B or A-B/STEP with
// 0 <= A <= B and STEP >= 1.
static bool parse_save_item(const std::string& item, SaveRange* r)
{
    const size_t slash = item.find('/');
    const std::string range = item.substr(0, slash);
    const size_t dash = range.find('-');
    r->step = 1;
    if (slash != std::string::npos && (dash == std::string::npos || !parse_long(item.c_str() + slash + 1, &r->step)))
        return false;
    if (!parse_long(range.substr(0, dash).c_str(), &r->first))
        return false;
    r->last = r->first;
    if (dash != std::string::npos && !parse_long(range.c_str() + dash + 1, &r->last))
        return false;
    return r->first >= 0 && r->last >= r->first && r->step >= 1;
}

static void parse_save(const char* text)
{
    if (std::strcmp(text, "all") == 0) {
        save_all = true;
        return;
    }
    const std::string list = text;
    for (size_t pos = 0; pos <= list.size();) {
        size_t comma = list.find(',', pos);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string item = list.substr(pos, comma - pos);
        SaveRange r;
        if (!parse_save_item(item, &r))
            usage_error("bad --save item " + item);
        if (save_ranges.size() == SAVE_MAX_ITEMS)
            usage_error("--save takes at most " + std::to_string(SAVE_MAX_ITEMS) + " items");
        save_ranges.push_back(r);
        pos = comma + 1;
    }
}

static bool saved(long frame)
{
    if (save_all)
        return true;
    for (const SaveRange& r : save_ranges)
        if (frame >= r.first && frame <= r.last && (frame - r.first) % r.step == 0)
            return true;
    return false;
}

// Resolves against the current directory, so it must be called before chdir. If that directory
// cannot be read, the path comes back unchanged.
static std::string absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}

// The run as the options set it.
static long frames_run; // frames of play made and shown
static long max_frames = 1000;
// 0 means no --level was given, as the option accepts 1 to NB_LEVELS.
static long start_level;
// A separate flag, because 0,0 is itself a position that can be asked for.
static bool at;
static int at_x, at_y;
static std::string out = ".", title_png;
static bool first_title = true;

// --slow-reads: the music's reads of its file, each delayed (on the
// music's reader thread, which calls nothing of SDL's).
static long slow_reads_ms;
static ssize_t slow_pread(int fd, void* buf, size_t count, off_t offset)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(slow_reads_ms));
    return pread(fd, buf, count, offset);
}

// The result line; a standard output that cannot take it (a full disk)
// fails the run, as any write that fails does.
static void report()
{
    char line[FINAL_LINE_SIZE];
    format_final_line(line, sizeof line, frames_run);
    std::printf("%s\n", line);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "vp_run: cannot write the result line: %s\n", std::strerror(errno));
        _exit(1); // the last exit handler: the run's end, failed
    }
}

// Saves the screen as `path`, or ends the run with status 1 and a line.
static void save_png(const std::string& path)
{
    if (!save_surface_png(screen, path.c_str())) {
        std::fprintf(stderr, "vp_run: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::exit(1);
    }
}

static void after_title()
{
    if (first_title && !title_png.empty())
        save_png(title_png);
    first_title = false;
}

// --at X,Y: world pixels inside the level (0 to 319, 0 to 2047).
static bool parse_at(const char* v)
{
    const char* comma = std::strchr(v, ',');
    long x, y;
    if (!comma || !parse_long(std::string(v, comma).c_str(), &x) || !parse_long(comma + 1, &y))
        return false;
    if (x < 0 || x >= MAP_W || y < 0 || y >= MAP_H)
        usage_error(std::string("--at ") + v + ": not inside the level (X from 0 to " + std::to_string(MAP_W - 1) +
                    ", Y from 0 to " + std::to_string(MAP_H - 1) + ")");
    at_x = int(x);
    at_y = int(y);
    return true;
}

// Overrides the level after the new game has been set up, and does so for every new game of the
// run, not just the first.
static void after_new_game()
{
    if (start_level)
        num_map = uint16_t(start_level);
}

static void after_init_level(long)
{
    if (at) {
        player_x = px_fix(at_x);
        player_y = px_fix(at_y);
    }
}

// Frames count from 0, so --frames 3 plays 0, 1 and 2, and --frames 0 plays none. The limit is
// tested first, so events due at the stopping frame are not fed.
static bool before_frame(long frame)
{
    if (frame >= max_frames)
        return false;
    script.feed_frame(frame);
    return true;
}

static void after_frame(long frame)
{
    if (saved(frame)) {
        char name[64];
        std::snprintf(name, sizeof name, "/frame_%05ld.png", frame);
        save_png(out + name);
    }
    frames_run = frame + 1;
}

// Which SDL the game started on and how its sound opened (--sdl-line).
static void print_sdl_line()
{
    const SDL_version* v = SDL_Linked_Version();
    int mixer_rate = 0, channels = 0;
    Uint16 format = 0;
    const bool sound = Mix_QuerySpec(&mixer_rate, &format, &channels) != 0;
    std::fprintf(stderr, "sdl=%d.%d.%d over_sdl2=%d mixer=%d device=%d doubled=%d\n", v->major, v->minor, v->patch,
                 sdl_over_sdl2() ? 1 : 0, sound ? mixer_rate : 0, sound ? nb_device_rate : 0,
                 sound ? flag_sound_doubled : 0);
}

int main(int argc, char** argv)
{
    const char* data = nullptr;
    const char* script_path = nullptr;
    long seed = 1;
    long pace = 0;
    long sdl_line = 0;

    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (i + 1 >= argc)
            usage_error("missing value after " + a);
        const char* v = argv[++i];
        if (a == "--data")
            data = v;
        else if (a == "--seed" && parse_long(v, &seed))
            ;
        else if (a == "--script")
            script_path = v;
        else if (a == "--frames" && parse_long(v, &max_frames) && max_frames >= 0)
            ;
        else if (a == "--save")
            parse_save(v);
        else if (a == "--out")
            out = v;
        else if (a == "--title")
            title_png = v;
        else if (a == "--level" && parse_long(v, &start_level) && start_level >= 1 && start_level <= NB_LEVELS)
            ;
        else if (a == "--at" && parse_at(v))
            at = true;
        else if (a == "--pace" && parse_long(v, &pace) && (pace == 0 || pace == 1))
            ;
        else if (a == "--sdl-line" && parse_long(v, &sdl_line) && (sdl_line == 0 || sdl_line == 1))
            ;
        else if (a == "--slow-reads" && parse_long(v, &slow_reads_ms) && slow_reads_ms >= 0 && slow_reads_ms <= 10000)
            ;
        else
            usage_error("bad option " + a + " " + v);
    }
    if (!data)
        usage_error("--data DIR is required");

    if (script_path)
        read_script(script_path);
    else
        script.events.push_back({0, SDL_KEYDOWN, SDLK_LCTRL});
    out = absolute(out);
    if (!title_png.empty())
        title_png = absolute(title_png);
    if (chdir(data) != 0)
        usage_error(std::string("cannot enter data directory ") + data);

    if (slow_reads_ms > 0)
        music_ahead.read_at = slow_pread;
    std::atexit(report); // also when the game stops itself
    game_startup(unsigned(seed));
    if (sdl_line)
        print_sdl_line();
    sPlayHooks hooks;
    hooks.before_title = push_title_events; // ESCAPE or quit at the title ends the run
    hooks.after_title = after_title;
    hooks.after_new_game = after_new_game;
    hooks.after_init_level = after_init_level;
    hooks.before_frame = before_frame;
    hooks.after_frame = after_frame;
    hooks.frame_delay_ms = pace ? FRAME_DELAY_MS : 0; // as fast as it can, or at the game's pace
    play_games(hooks);
    return 0;
}
