// autoplay_main.cpp -- the autoplay tool: the bot plays one level, or a
// whole game, of a new game started from the title screen, headless, and
// writes the keys it pressed as a runner script that vp_run replays into
// exactly the same game.
#include "cli.h"
#include "autoplay_bot.h"
#include "game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// Parses the command line, runs one level or one whole game with the chosen bot style, prints how
// it went and, if asked, saves the keys. The order in main() matters: the script is read and the
// recording opened while relative paths still start at the caller's directory, and only then does
// it enter the data directory and set the style, ahead of play. Two branches follow, game or
// replay and single level; each hands its result to write_recording before printing. The exit
// status is 0 for success, 2 for a run that fell short and 64 for a bad option or path.
static const char USAGE[] = "usage: autoplay --data DIR [options]\n"
                            "The bot plays from the title screen, headless: one level until the hero\n"
                            "reaches the surface, or with --game a whole game until it is back at the\n"
                            "title screen, or until the frames run out.\n"
                            "\n"
                            "  --data DIR      directory holding the game's data files (required)\n"
                            "  --level N       level to play, 1..5 (default 1)\n"
                            "  --game          play a whole game: every level, each tally, the action\n"
                            "                  key after a lost life, to the end screen\n"
                            "  --idle 1        with --game: the hero never moves; the action key only\n"
                            "                  goes on after each message (a game lost for want of air)\n"
                            "  --pearls 0|1    1 (default): go for pearls; 0: keep clear of them\n"
                            "  --seed N        random seed (default 1)\n"
                            "  --frames N      give up after N frames (default 3000, 40000 with --game)\n"
                            "  --record FILE   write the keys pressed as a vp_run script\n"
                            "  --replay FILE   play FILE into the game as vp_run does (with --seed and\n"
                            "                  --frames) and tell how the game ended\n"
                            "  --trace N       print the hero's place every N frames (one level)\n"
                            "\n"
                            "One level prints the runner's final line for the frames played, then\n"
                            "  oxygen=U hits=N hit_frames=N\n"
                            "  surfaced=0|1 frames=N\n"
                            "and exits with status 0 when the hero surfaced, 2 when he did not.\n"
                            "A game prints a line for each attempt at a level,\n"
                            "  level=L surfaced=0|1 frames=N oxygen=U hits=N pearls=N\n"
                            "then the runner's final line, then\n"
                            "  levels=N lives_lost=N hits=N\n"
                            "  end=necklace|try-again|game-over|none pearls=N score=N lives=N frames=N\n"
                            "and exits with status 0 when it reached an end screen, 2 when not.\n"
                            "A recording replays with the options on its '# replay:' line:\n"
                            "  vp_run --data DIR [--level N] --seed S --frames N --script FILE\n";

// Added to a whole game's frame count on its replay line: a game of 12000 frames is recorded with
// --frames 12100. A single level gets no such margin.
static constexpr long RUNNER_SPARE = 100; // frames

// Since this never returns, callers need no else after a failed check. Unreadable files and
// directories end here too, so 64 stays distinct from the 2 of a lost run.
[[noreturn]] static void usage_error(const std::string& what)
{
    std::fprintf(stderr, "autoplay: %s\n%s", what.c_str(), USAGE);
    std::exit(64);
}

// Takes over `out` and closes it, so the caller must not use it afterwards. The header texts must
// each be a single line, because only their first line gets the leading '#'.
static void write_recording(FILE* out, const std::string& what, const std::string& replay, const std::string& expect,
                            const std::string& end, const std::vector<std::string>& script)
{
    std::fprintf(out, "# Recorded by autoplay: %s.\n", what.c_str());
    std::fprintf(out, "# replay: %s\n", replay.c_str());
    std::fprintf(out, "# expect: %s\n", expect.c_str());
    // A one-level recording passes an empty text and so has no end line.
    if (!end.empty())
        std::fprintf(out, "# end: %s\n", end.c_str());
    for (const std::string& line : script)
        std::fprintf(out, "%s\n", line.c_str());
    std::fclose(out);
}

int main(int argc, char** argv)
{
    const char* data = nullptr;
    const char* record = nullptr;
    const char* replay = nullptr;
    // -1 stands for "no --frames given", which no accepted value can be; a trace of 0 means no
    // trace.
    long level = 1, seed = 1, frames = -1, trace = 0, pearls = 1, idle = 0;
    bool game = false;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        // Tested before a value is fetched, since this option has none and may come last on the
        // command line.
        if (a == "--game") {
            game = true;
            continue;
        }
        if (i + 1 >= argc)
            usage_error("missing value after " + a);
        // Whatever follows an option is its value, even if it starts with dashes: "--record
        // --game" records to a file named --game. The extra step of i keeps the loop from reading
        // the value as an option.
        const char* v = argv[++i];
        // The numeric cases do their work in the condition, hence the empty statements. A number
        // that fails to parse or is out of range matches no later case and ends in usage_error, as
        // an unknown option does. When an option is repeated, the last value wins.
        if (a == "--data")
            data = v;
        else if (a == "--record")
            record = v;
        else if (a == "--replay")
            replay = v;
        else if (a == "--level" && parse_long(v, &level) && level >= 1 && level <= NB_LEVELS)
            ;
        else if (a == "--seed" && parse_long(v, &seed))
            ;
        else if (a == "--frames" && parse_long(v, &frames) && frames >= 0)
            ;
        else if (a == "--trace" && parse_long(v, &trace) && trace > 0)
            ;
        else if (a == "--pearls" && parse_long(v, &pearls) && (pearls == 0 || pearls == 1))
            ;
        else if (a == "--idle" && parse_long(v, &idle) && (idle == 0 || idle == 1))
            ;
        else
            usage_error("bad option " + a + " " + v);
    }
    if (!data)
        usage_error("--data DIR is required");
    // Must wait until all options are read, as --game or --replay may come after others. An
    // explicit --frames 0 is kept.
    if (frames < 0)
        frames = game || replay ? 40000 : 3000;

    std::string script_text;
    if (replay) { // read before entering the data directory
        std::ifstream in(replay);
        if (!in)
            usage_error(std::string("cannot read ") + replay);
        std::ostringstream text;
        text << in.rdbuf();
        script_text = text.str();
    }
    FILE* out = nullptr;
    if (record) { // opened before entering the data directory
        // Mode "w" empties the file at once; the replay script is already in memory, so both
        // options may name the same file.
        out = std::fopen(record, "w");
        if (!out)
            usage_error(std::string("cannot write ") + record);
    }
    if (chdir(data) != 0)
        usage_error(std::string("cannot enter data directory ") + data);
    BotStyle style;
    style.pearls = pearls == 1;
    bot_set_style(style);

    // With both options given, --replay wins over --game. --level and --trace have no effect in
    // this branch.
    if (replay || game) {
        const GameResult r = replay ? replay_game(script_text, unsigned(seed), frames)
                                    : autoplay_game(unsigned(seed), frames, idle == 1);
        if (out) {
            // An idle hero is named first, whatever --pearls says.
            const std::string what = std::string(idle     ? "an idle hero"
                                                 : pearls ? "the bot"
                                                          : "the pearl-shy bot") +
                                     ", a whole game, seed " + std::to_string(seed) + ", " + r.end_line;
            // Frames to spare: a runner that stops before them shows the
            // game went back to its title screen and found no start key.
            write_recording(out, what,
                            "--seed " + std::to_string(seed) + " --frames " + std::to_string(r.frames + RUNNER_SPARE),
                            r.final_line, r.end_line, r.script);
        }
        for (const std::string& a : r.attempts)
            std::printf("%s\n", a.c_str());
        std::printf("%s\nlevels=%d lives_lost=%d hits=%d\n%s\n", r.final_line.c_str(), r.levels_finished, r.lives_lost,
                    r.hits, r.end_line.c_str());
        std::fflush(stdout);
        // A replay is judged like a played game: any end other than "none" counts as success.
        return r.end == "none" ? 2 : 0;
    }

    const AutoplayResult r = autoplay_level(int(level), unsigned(seed), frames);
    if (out) {
        char what[120];
        // The level is one digit and the two other numbers take at most 20 characters each, so the
        // text stays within the 120 bytes.
        std::snprintf(what, sizeof what, "level %ld, seed %ld, %s after %ld frames", level, seed,
                      r.surfaced ? "the hero surfaced" : "the hero did not surface", r.frames);
        write_recording(out, what,
                        "--level " + std::to_string(level) + " --seed " + std::to_string(seed) + " --frames " +
                            std::to_string(r.frames),
                        r.final_line, "", r.script);
    }
    // Testing trace in the condition also keeps a step of 0 from looping forever. With --trace 100
    // and 250 recorded places, it prints frames 0, 100 and 200.
    for (long f = 0; trace > 0 && f < long(r.hero_y.size()); f += trace)
        std::printf("frame %ld: hero %d,%d\n", f, r.hero_x[f], r.hero_y[f]);
    std::printf("%s\noxygen=%.2f hits=%d hit_frames=%d\nsurfaced=%d frames=%ld\n", r.final_line.c_str(), r.oxygen,
                r.hits, r.hit_frames, r.surfaced ? 1 : 0, r.frames);
    // Exit handlers run before the C library's own final flush, so the result is pushed out here
    // first.
    std::fflush(stdout);
    // Straight out: the game's own exit handlers would print nothing more.
    return r.surfaced ? 0 : 2;
}
