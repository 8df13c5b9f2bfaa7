// fuzz_sequences.cpp -- sprites.seq; an accepted file is installed as the
// game installs it, the sharks rewrite their frames both ways, and every
// sequence is stepped round several times: each frame must name a sprite.
#include "fuzz_support.h"

#include "entities.h"
#include "gfx.h"

static constexpr int STEPS = 64; // per sequence, and per shark mood

static void step_all()
{
    for (int s = 0; s < NB_SEQUENCES; s++) {
        int16_t sprite = 0;
        for (int i = 0; i < STEPS; i++) {
            gere_seq(pt_seq[s], &sprite);
            if (sprite < 0 || sprite >= NB_SPRITES)
                fuzz_fail("sequence %d showed sprite %d", s, sprite);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static sSequenceFile parsed;
    char why[160] = "";
    if (!check_sequences(data, size, &parsed, why, sizeof why)) {
        fuzz_check_reason(why, "sprites.seq");
        return 0;
    }
    parse_sequences(data, size); // accepted: the loader installs it and cannot exit
    for (int mood = 0; mood < 2; mood++) {
        flag_requin_attaque = uint8_t(mood);
        init_seq_requins();
        step_all();
        for (int s = 0; s < NB_SEQUENCES; s++)
            reset_seq(pt_seq[s]);
    }
    return 0;
}
