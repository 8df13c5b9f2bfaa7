#!/usr/bin/env python3
"""Counts the clipped samples of a sound recording: the raw signed 16-bit
little-endian stereo file that SDL's disk audio driver writes
(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=FILE, see docs/developers.md).  A sample
on either rail (32767, -32767 or -32768) counts as clipped.

usage: tools/count_clips.py FILE [RATE]   (RATE: the device's, default 44100)
Prints the length, the clipped samples, the seconds they fall in, and the
peak; exits 1 when any sample clipped."""
import array
import sys

if len(sys.argv) not in (2, 3):
    sys.exit(__doc__)
rate = int(sys.argv[2]) if len(sys.argv) == 3 else 44100
with open(sys.argv[1], "rb") as f:
    data = f.read()
samples = array.array("h")
samples.frombytes(data[:len(data) // 2 * 2])
if sys.byteorder != "little":
    samples.byteswap()
clipped = samples.count(32767) + samples.count(-32767) + samples.count(-32768)
seconds = set()
if clipped:
    for i, v in enumerate(samples):
        if v >= 32767 or v <= -32767:
            seconds.add(i // (2 * rate))
peak = max(max(samples, default=0), -min(samples, default=0))
print("%s: %.1f s, %d clipped samples in %d seconds, peak %d" %
      (sys.argv[1], len(samples) / 2 / rate, clipped, len(seconds), peak))
sys.exit(1 if clipped else 0)
