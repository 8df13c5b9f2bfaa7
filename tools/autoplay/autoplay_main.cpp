// autoplay_main.cpp -- the autoplay tool: the bot plays one level of a
// new game, headless, and writes the keys it pressed as a runner script
// that vp_run replays into exactly the same game.
#include "cli.h"
#include "autoplay_bot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static const char USAGE[] =
    "usage: autoplay --data DIR [options]\n"
    "The bot plays one level from the title screen, headless, until the hero\n"
    "reaches the surface or the frames run out.\n"
    "\n"
    "  --data DIR      directory holding the game's data files (required)\n"
    "  --level N       level to play, 1..5 (default 1)\n"
    "  --seed N        random seed (default 1)\n"
    "  --frames N      give up after N frames of play (default 3000)\n"
    "  --record FILE   write the keys pressed as a vp_run script\n"
    "  --trace N       print the hero's place every N frames\n"
    "\n"
    "Prints the runner's final line for the frames played, then\n"
    "  surfaced=0|1 frames=N\n"
    "Exit status 0 when the hero surfaced, 2 when he did not.\n"
    "The recording replays with:\n"
    "  vp_run --data DIR --level N --seed S --frames N --script FILE\n";

[[noreturn]] static void usage_error(const std::string& what)
{
    std::fprintf(stderr, "autoplay: %s\n%s", what.c_str(), USAGE);
    std::exit(64);
}

int main(int argc, char** argv)
{
    const char* data = nullptr;
    const char* record = nullptr;
    long level = 1, seed = 1, frames = 3000, trace = 0;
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
        else if (a == "--record")
            record = v;
        else if (a == "--level" && parse_long(v, &level) && level >= 1 && level <= 5)
            ;
        else if (a == "--seed" && parse_long(v, &seed))
            ;
        else if (a == "--frames" && parse_long(v, &frames) && frames >= 0)
            ;
        else if (a == "--trace" && parse_long(v, &trace) && trace > 0)
            ;
        else
            usage_error("bad option " + a + " " + v);
    }
    if (!data)
        usage_error("--data DIR is required");

    FILE* out = nullptr;
    if (record) { // opened before entering the data directory
        out = std::fopen(record, "w");
        if (!out)
            usage_error(std::string("cannot write ") + record);
    }
    if (chdir(data) != 0)
        usage_error(std::string("cannot enter data directory ") + data);

    const AutoplayResult r = autoplay_level(int(level), unsigned(seed), frames);
    if (out) {
        std::fprintf(out, "# Recorded by autoplay: level %ld, seed %ld, %s after %ld frames.\n", level, seed,
                     r.surfaced ? "the hero surfaced" : "the hero did not surface", r.frames);
        std::fprintf(out, "# replay: --level %ld --seed %ld --frames %ld\n", level, seed, r.frames);
        std::fprintf(out, "# expect: %s\n", r.final_line.c_str());
        for (const std::string& line : r.script)
            std::fprintf(out, "%s\n", line.c_str());
        std::fclose(out);
    }
    for (long f = 0; trace > 0 && f < long(r.hero_y.size()); f += trace)
        std::printf("frame %ld: hero %d,%d\n", f, r.hero_x[f], r.hero_y[f]);
    std::printf("%s\nsurfaced=%d frames=%ld\n", r.final_line.c_str(), r.surfaced ? 1 : 0, r.frames);
    std::fflush(stdout);
    // Straight out: the game's own exit handlers would print nothing more.
    return r.surfaced ? 0 : 2;
}
