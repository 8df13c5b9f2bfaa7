// sdl_kind.h -- which SDL 1.2 the game is running on, found at run time.
//
// The game is written to the SDL 1.2 interface, which two libraries
// give: sdl12-compat, SDL 1.2 drawn and played through SDL 2 (a Linux
// desktop's SDL 1.2 today, and the one the handheld package bundles), and
// the classic SDL 1.2 that older systems and some handheld firmwares
// ship.  A few of the game's ways to the screen and the speaker are for
// sdl12-compat alone: the sound doubler (sound_out.h), which spares
// SDL 2's resampler, and the scaled window that sdl12-compat enlarges or
// whose SDL 2 surface present() writes (gfx.h).  They ask here; with a
// classic SDL the game opens its video mode and its mixer the ordinary
// SDL 1.2 way.  Nothing here is state: the answer comes from the library
// loaded, so the same binary takes either.
#pragma once

// The first patch level sdl12-compat gives as its version (1.2.50 on);
// the classic SDL 1.2 stopped at 1.2.15.
constexpr int SDL12COMPAT_FIRST_PATCH = 50;

// True when the SDL 1.2 linked at run time is sdl12-compat over SDL 2.
bool sdl_over_sdl2();
