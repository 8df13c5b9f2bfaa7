// fuzz_wav.cpp -- the sounds: an accepted file is rebuilt under the
// game's own plain header and handed to the mixer both as an effect and
// as the music, as the game hands it.
#include "fuzz_support.h"

#include "snd.h"

#include <SDL_mixer.h>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_init_audio();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sWavInfo info;
    if (check_wav(data, size, &info) != nullptr)
        return 0;
    if (info.data_at < WAV_PLAIN_HEADER || info.data_at + info.data_bytes > size || info.data_bytes == 0)
        fuzz_fail("accepted samples %zu..%zu of %zu bytes", info.data_at, info.data_at + info.data_bytes, size);
    // The game rebuilds the header in the file's own buffer.
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(size));
    std::memcpy(bytes, data, size);
    const uint8_t* plain = rebuild_wav(bytes, info);
    const int plain_size = int(WAV_PLAIN_HEADER + info.data_bytes);
    if (Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(plain, plain_size), 1))
        Mix_FreeChunk(chunk);
    if (Mix_Music* music = Mix_LoadMUSType_RW(SDL_RWFromConstMem(plain, plain_size), MUS_WAV, 1))
        Mix_FreeMusic(music);
    std::free(bytes);
    return 0;
}
