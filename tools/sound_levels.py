#!/usr/bin/env python3
"""Compares the loudness of the effects with the music's in two disk
recordings of the same game (SDL_AUDIODRIVER=disk, see docs/developers.md): one
played with the music only (the effects' files left out of a copy of the
data), one with the effects only (the music's file left out).  Each is cut
into 50 ms windows; a window's level is its RMS in dB of full scale, both
channels together.  Prints the 99th percentile and the median of the
music's windows and of the effects' (those that sound at all), the
effects' 99th percentile over the music's, and the effects' body over the
music: the median of their windows within 20 dB of their loudest (as the
sound data test measures a file's loudness) over the music's median.

usage: tools/sound_levels.py MUSIC.raw EFFECTS.raw [RATE]   (RATE default 44100)"""
import array
import math
import sys

WINDOW_S = 0.05
FULL_SCALE = 32768.0


def levels(path, rate):
    with open(path, "rb") as f:
        data = f.read()
    s = array.array("h")
    s.frombytes(data[:len(data) // 2 * 2])
    if sys.byteorder != "little":
        s.byteswap()
    n = int(rate * WINDOW_S) * 2  # stereo samples a window
    out = []
    for i in range(0, len(s) - n + 1, n):
        w = s[i:i + n]
        e = sum(v * v for v in w) / n
        if e > 0:  # a window of digital silence has no level
            out.append(10 * math.log10(e / (FULL_SCALE * FULL_SCALE)))
    return sorted(out)


def percentile(sorted_levels, p):
    if not sorted_levels:
        return float("nan")
    return sorted_levels[min(len(sorted_levels) - 1, int(p / 100.0 * len(sorted_levels)))]


if len(sys.argv) not in (3, 4):
    sys.exit(__doc__)
rate = int(sys.argv[3]) if len(sys.argv) == 4 else 44100
music = levels(sys.argv[1], rate)
effects = levels(sys.argv[2], rate)
BODY_DB = 20.0
m99, m50, e99, e50 = percentile(music, 99), percentile(music, 50), percentile(effects, 99), percentile(effects, 50)
body = [v for v in effects if effects and v > effects[-1] - BODY_DB]
print("music: 99th percentile %.1f dBFS, median %.1f dBFS (%d windows of 50 ms)" % (m99, m50, len(music)))
print("effects: 99th percentile %.1f dBFS, median %.1f dBFS (%d windows that sound)" % (e99, e50, len(effects)))
print("effects over the music at the 99th percentile: %+.1f dB" % (e99 - m99))
print("effects' body over the music: %+.1f dB (median of %d windows within %.0f dB of their loudest)" %
      (percentile(body, 50) - m50, len(body), BODY_DB))
