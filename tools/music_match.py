#!/usr/bin/env python3
"""Which stretches of a sound recording are the music's own samples.

usage: tools/music_match.py RECORDING.raw MUSIC.wav [STRETCHES]

RECORDING.raw is what SDL's disk driver wrote (SDL_AUDIODRIVER=disk,
vp_run --pace 1): signed 16-bit stereo at 44100 Hz, the mixer's 22050 Hz
doubled, so that every even frame is the mixer's own.  MUSIC.wav is the
game's music with its plain 44-byte header (the data compiler's).  Where
no effect plays, the mixer's frames must be exactly the music's, looped:
the script finds where the music starts, and prints how much of the
recording is the music sample for sample, whether the loop's seam is,
and the first STRETCHES stretches that differ (the effects).
"""
import array
import sys

RATE = 22050  # the mixer's frames a second
MERGE = RATE // 20  # differing stretches closer than 0.05 s count as one


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__.split("\n\n")[1])
    frames = array.array("i")  # one 32-bit int is one stereo frame
    with open(sys.argv[1], "rb") as f:
        frames.frombytes(f.read())
    mixer = frames[::2]
    music = array.array("i")
    with open(sys.argv[2], "rb") as f:
        music.frombytes(f.read()[44:])
    n = len(music)
    key = music[1000:3000]
    start = next((at for at in range(RATE) if mixer[at + 1000:at + 3000] == key), None)
    if start is None:
        sys.exit("music_match: the music's start is not in the first second")
    differs = [i >= start and mixer[i] != music[(i - start) % n] for i in range(len(mixer))]
    stretches = []
    for i, d in enumerate(differs):
        if d:
            if stretches and i - stretches[-1][1] < MERGE:
                stretches[-1][1] = i + 1
            else:
                stretches.append([i, i + 1])
    wrong = sum(differs)
    print("%.1f s, the music from frame %d, its loop at %.1f s: %.2f %% the music's own samples, "
          "%d stretches differ (%.1f s)" % (len(mixer) / RATE, start, (start + n) / RATE,
                                            100 - 100 * wrong / len(mixer), len(stretches), wrong / RATE))
    seam = start + n
    if seam + RATE <= len(mixer):
        print("the loop's seam (1 s each side):", "the music's own" if not any(differs[seam - RATE:seam + RATE])
              else "differs")
    for a, b in stretches[:int(sys.argv[3]) if len(sys.argv) == 4 else 0]:
        print("  %.3f - %.3f s" % (a / RATE, b / RATE))


main()
