// web_layer.h -- what the browser build adds around the game: the page's
// options, the frame count the page can watch, and the desktop's rand().
// Built only with emscripten.
#pragma once

// An integer option from the page's address (?seed=7&stop=120), or
// `fallback` when it is absent or not a number.
long web_option(const char* name, long fallback);

// Tells the page that frame `frame` of play is on the canvas.
void web_frame_shown(long frame);

// Holds the game with frame `frame` on the canvas, for good: the page's
// "stop" option, used to look at one moment of a game.
[[noreturn]] void web_hold(long frame);
