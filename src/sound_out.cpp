// sound_out.cpp -- the mixer's 22050 Hz stream doubled to the device's
// 44100 Hz.  See sound_out.h.
#include "sound_out.h"

#include <SDL.h>
#include <cmath>
#include <cstring>

uint8_t flag_double_sound;
uint8_t flag_sound_doubled;
int nb_device_rate;

static constexpr double KAISER_DB = 80.0; // the window's stop-band attenuation, as SDL 2's
static constexpr int WORK_FRAMES = 512;   // input frames doubled at a time
static constexpr int FRAME_SAMPLES = AUDIO_CHANNELS;

// Odd sample n + 1/2 = sum over j of tap[j] * (x[n - j] + x[n + 1 + j]).
static float tap[DOUBLE_TAPS];
static bool taps_ready;
// The last DOUBLE_HISTORY input frames, then the frames being doubled,
// each sample converted once.
static float work[(DOUBLE_HISTORY + WORK_FRAMES) * FRAME_SAMPLES];

// I0, the modified Bessel function of the first kind, by its series.
static double bessel_i0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; term > 1e-21 * sum; k++) {
        const double f = x / (2.0 * k);
        term *= f * f;
        sum += term;
    }
    return sum;
}

static void make_taps()
{
    const double beta = 0.1102 * (KAISER_DB - 8.7); // Kaiser's rule for that attenuation
    double sum = 0;
    for (int j = 0; j < DOUBLE_TAPS; j++) {
        // Right at the half frame: SDL 2's table lookup lands 1/1024 frame off.
        const double t = j + 0.5; // input frames from the odd sample
        const double u = t / DOUBLE_TAPS;
        const double window = bessel_i0(beta * std::sqrt(1 - u * u)) / bessel_i0(beta);
        const double value = std::sin(M_PI * t) / (M_PI * t) * window;
        tap[j] = float(value);
        sum += 2 * value;
    }
    // Deliberately a touch off SDL 2's: scaled so that a steady level comes
    // out steady, where the cut sinc's taps add up to 0.99985.
    for (float& t : tap)
        t = float(t / sum);
    taps_ready = true;
}

static int16_t to_sample(float v)
{
    v += v < 0 ? -0.5f : 0.5f;
    if (v >= 32767.0f)
        return 32767;
    if (v <= -32768.0f)
        return -32768;
    return int16_t(v);
}

void reset_doubler()
{
    if (!taps_ready)
        make_taps();
    std::memset(work, 0, sizeof work);
}

void double_sound(const int16_t* in, int frames, int16_t* out)
{
    if (!taps_ready)
        reset_doubler();
    while (frames > 0) {
        const int n = frames < WORK_FRAMES ? frames : WORK_FRAMES;
        float* fresh = work + DOUBLE_HISTORY * FRAME_SAMPLES;
        for (int k = 0; k < n * FRAME_SAMPLES; k++)
            fresh[k] = in[k];
        // Frame i of `work` arriving doubles frame i - DOUBLE_TAPS.
        for (int i = DOUBLE_HISTORY; i < DOUBLE_HISTORY + n; i++) {
            const float* x = work + (i - DOUBLE_TAPS) * FRAME_SAMPLES;
            for (int c = 0; c < FRAME_SAMPLES; c++) {
                float odd = 0;
#pragma GCC unroll 8 // the taps written out: the loop costs more than the sums
                for (int j = 0; j < DOUBLE_TAPS; j++)
                    odd += tap[j] * (x[c - j * FRAME_SAMPLES] + x[c + (1 + j) * FRAME_SAMPLES]);
                out[c] = int16_t(x[c]);
                out[FRAME_SAMPLES + c] = to_sample(odd);
            }
            out += 2 * FRAME_SAMPLES;
        }
        std::memmove(work, work + n * FRAME_SAMPLES, DOUBLE_HISTORY * FRAME_SAMPLES * sizeof *work);
        in += n * FRAME_SAMPLES;
        frames -= n;
    }
}

// The browser's SDL plays the mixer's rate itself; a static SDL cannot be
// reached behind ours.
#if !defined(__EMSCRIPTEN__) && !defined(VP_NO_SOUND_DOUBLER)
#include <dlfcn.h>

static constexpr int MAX_MIXER_FRAMES = 8192; // a larger mixing buffer goes to SDL as it is
static constexpr int FRAME_BYTES = FRAME_SAMPLES * int(sizeof(int16_t));

static void(SDLCALL* mixer_fill)(void* userdata, Uint8* stream, int len);
static void* mixer_userdata;
static int mixer_frames;                                      // frames the mixer fills a call
static int16_t mixed[MAX_MIXER_FRAMES * FRAME_SAMPLES];       // its last buffer
static int16_t doubled[2 * MAX_MIXER_FRAMES * FRAME_SAMPLES]; // that buffer doubled
static int doubled_at, doubled_frames;                        // frames of `doubled` given to the device, and in all

// The device's callback: the mixer's buffers, doubled, as many as it takes.
static void SDLCALL fill_device(void*, Uint8* stream, int len)
{
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    int frames = len / FRAME_BYTES;
    while (frames > 0) {
        if (doubled_at == doubled_frames) {
            // The mixer adds to silence, as SDL 1.2 hands it its buffer.
            std::memset(mixed, 0, size_t(mixer_frames) * FRAME_BYTES);
            mixer_fill(mixer_userdata, reinterpret_cast<Uint8*>(mixed), mixer_frames * FRAME_BYTES);
            double_sound(mixed, mixer_frames, doubled);
            doubled_at = 0;
            doubled_frames = 2 * mixer_frames;
        }
        const int n = frames < doubled_frames - doubled_at ? frames : doubled_frames - doubled_at;
        std::memcpy(out, doubled + doubled_at * FRAME_SAMPLES, size_t(n) * FRAME_BYTES);
        out += n * FRAME_SAMPLES;
        doubled_at += n;
        frames -= n;
    }
    std::memset(out, 0, size_t(len % FRAME_BYTES)); // never a part frame: a device opened for 16-bit stereo
}

static bool doubles(const SDL_AudioSpec* want)
{
    return flag_double_sound && want && want->freq == AUDIO_RATE && want->format == AUDIO_S16SYS &&
           want->channels == AUDIO_CHANNELS && want->samples > 0 && want->samples <= MAX_MIXER_FRAMES && want->callback;
}

typedef int (*OpenAudio)(SDL_AudioSpec*, SDL_AudioSpec*);

static OpenAudio reopen_with;           // SDL's SDL_OpenAudio, once the device was opened through us
static SDL_AudioSpec reopen_spec;       // the device as it was last opened: what the mixer is fed in
static bool device_open, device_closed; // device_closed: by sound_pause, to be opened again

// SDL's own SDL_OpenAudio with the mixer's request, noting the rate the
// device plays (without `obtained`, SDL plays exactly the rate asked for).
static int open_as_asked(OpenAudio sdl_open, SDL_AudioSpec* desired, SDL_AudioSpec* obtained)
{
    const int opened = sdl_open(desired, obtained);
    if (opened == 0) {
        nb_device_rate = obtained ? obtained->freq : desired->freq;
        // Opened again, it must take exactly the format the mixer mixes.
        reopen_spec = obtained ? *obtained : *desired;
        reopen_spec.callback = desired->callback;
        reopen_spec.userdata = desired->userdata;
        reopen_with = sdl_open;
        device_open = true;
    }
    return opened;
}

bool sound_pause(bool paused)
{
    if (paused && device_open && !device_closed && reopen_with) {
        // SDL lets the callback finish its buffer, then ends the audio thread.
        SDL_CloseAudio();
        device_closed = true;
        return true;
    }
    if (!paused && device_closed) {
        device_closed = false;
        // The mixer, never told, goes on from the sample it stopped at, and
        // the doubler from the frames it had left.
        SDL_AudioSpec as_before = reopen_spec;
        device_open = reopen_with(&as_before, nullptr) == 0;
        if (device_open)
            SDL_PauseAudio(0);
        return true;
    }
    return false;
}

// The mixer's call to open the device.  Ours is found before SDL's, which
// it calls in turn: at twice the rate with our callback when it doubles,
// else with the mixer's own request.
extern "C" int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained)
{
    static const OpenAudio sdl_open = reinterpret_cast<OpenAudio>(dlsym(RTLD_NEXT, "SDL_OpenAudio"));
    if (!sdl_open) {
        SDL_SetError("SDL_OpenAudio not found");
        return -1;
    }
    flag_sound_doubled = 0;
    device_open = device_closed = false;
    if (!doubles(desired))
        return open_as_asked(sdl_open, desired, obtained);

    mixer_fill = desired->callback;
    mixer_userdata = desired->userdata;
    mixer_frames = desired->samples;
    doubled_at = doubled_frames = 0;
    reset_doubler();
    SDL_AudioSpec device = *desired;
    device.freq = 2 * AUDIO_RATE;
    device.samples = Uint16(2 * desired->samples);
    device.callback = fill_device;
    device.userdata = nullptr;
    // No `obtained`: SDL then plays exactly this format, converting if it must.
    if (sdl_open(&device, nullptr) != 0)
        return open_as_asked(sdl_open, desired, obtained);
    flag_sound_doubled = 1;
    nb_device_rate = device.freq;
    reopen_spec = device;
    reopen_with = sdl_open;
    device_open = true;
    if (obtained) { // what the mixer mixes: its own request, met
        *obtained = *desired;
        obtained->silence = 0;
        obtained->size = Uint32(desired->samples) * FRAME_BYTES;
    }
    return 0;
}
#endif

#if defined(__EMSCRIPTEN__) || defined(VP_NO_SOUND_DOUBLER)
bool sound_pause(bool)
{
    return false; // the device's opening is not ours to repeat
}
#endif
