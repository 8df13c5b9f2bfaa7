// cli.h -- what the command-line tools share when reading their options
// and the runner's input scripts.
#pragma once

#include "controls.h"

#include <SDL.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

// A whole decimal number, all of `text` and in range; false otherwise.
inline bool parse_long(const char* text, long* out)
{
    char* end;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != 0)
        return false;
    *out = v;
    return true;
}

// A line of a runner script: "FRAME down KEY", "FRAME up KEY" or
// "FRAME quit", an event put on the queue before frame FRAME is played.
struct ScriptEvent {
    long frame;
    Uint8 type; // SDL_KEYDOWN, SDL_KEYUP or SDL_QUIT
    SDLKey key;
};

// The key a script names: LEFT, RIGHT, LALT (jump), LCTRL (start), ESCAPE
// or BACKSPACE; SDLK_UNKNOWN for any other name.
inline SDLKey script_key(const char* name)
{
    static const struct {
        const char* name;
        SDLKey key;
        // clang-format off
    } keys[] = {
        {"LEFT", SDLK_LEFT},     {"RIGHT", SDLK_RIGHT},   {"LALT", SDLK_LALT},
        {"LCTRL", SDLK_LCTRL},   {"ESCAPE", SDLK_ESCAPE}, {"BACKSPACE", SDLK_BACKSPACE},
    };
    // clang-format on
    for (const auto& k : keys)
        if (std::strcmp(name, k.name) == 0)
            return k.key;
    return SDLK_UNKNOWN;
}

// A script being played: its events, in frame order, and the first not yet
// put on the queue.
struct ScriptFeed {
    std::vector<ScriptEvent> events;
    size_t next = 0;

    // Feeds the title screen every event up to and including the next
    // 'down LCTRL', 'down ESCAPE' or quit; false when none is left.
    bool feed_title()
    {
        while (next < events.size()) {
            const ScriptEvent& e = events[next++];
            push_key_event(e.type, e.key);
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && (e.key == SDLK_LCTRL || e.key == SDLK_ESCAPE)))
                return true;
        }
        return false;
    }
    // Feeds every event due before frame `frame` is played.
    void feed_frame(long frame)
    {
        for (; next < events.size() && events[next].frame <= frame; next++)
            push_key_event(events[next].type, events[next].key);
    }
};
