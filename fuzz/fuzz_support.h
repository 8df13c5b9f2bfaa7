// fuzz_support.h -- what the loaders' fuzzers share.
//
// Each fuzzer in this directory feeds libFuzzer's inputs to one checking
// core of the game (the bytes of one kind of data file), and whatever the
// core accepts to the game code that uses it.  A crash, a sanitizer
// report, a hang or a broken promise of the core (fuzz_fail) is a find.
#pragma once

#include <cstddef>
#include <cstdint>

// SDL's dummy video driver, the display, buffer and panel, once.
void fuzz_init_video();
// The same, plus the mixer on the dummy audio driver.
void fuzz_init_audio();
// A blank 16-bit surface of w x h, as the game's pictures are once converted.
struct SDL_Surface* fuzz_blank_surface(int w, int h);
// Prints "fuzz: <message>" and aborts, so libFuzzer keeps the input.
[[noreturn]] void fuzz_fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A refusal must say why, naming the file: fails unless `why` starts with `name`.
void fuzz_check_reason(const char* why, const char* name);
