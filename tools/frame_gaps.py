#!/usr/bin/env python3
"""The longest gaps between a paced game's frames, from strace's log.

usage: tools/frame_gaps.py TRACE

TRACE is what `strace -f -ttt -o TRACE -e trace=clock_nanosleep,pread64
...` wrote of `vp_run --pace 1` (or the game): each frame ends in the main
thread's 40 ms sleep, so the time from the start of one such sleep to the
next is a frame's length, 40 ms and the frame's own work.  Prints the
frames seen, the longest gap, how many passed 60 ms and the five longest.
"""
import re
import sys

SLEEP = re.compile(r"\d+\s+(\d+\.\d+) clock_nanosleep\(.*tv_nsec=40000000")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    with open(sys.argv[1]) as f:
        starts = [float(m.group(1)) for m in map(SLEEP.match, f) if m]
    if len(starts) < 2:
        sys.exit("frame_gaps: fewer than two frames' sleeps in " + sys.argv[1])
    gaps = sorted((b - a for a, b in zip(starts, starts[1:])), reverse=True)
    print("frames=%d longest=%.3f s over_60ms=%d longest five: %s" % (
        len(starts), gaps[0], sum(g > 0.060 for g in gaps), " ".join("%.3f" % g for g in gaps[:5])))


main()
