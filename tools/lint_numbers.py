#!/usr/bin/env python3
"""lint_numbers.py -- the bot and the soak name the game's facts.

Fails on a bare number in tools/autoplay/ or tools/vp_soak.cpp that equals
a constant of the game's rules (an integer constexpr of src/player.h,
bulles.h, entities.h, game.h, maps.h or levels.h): such a number is most
likely a copy of that constant, which the tool should name.  Numbers of
magnitude 0 to 2, comments, strings and character buffers' sizes are
left alone.  The tools' own numbers that happen to equal some game
constant (a planner's weights, the soak's odds) are listed in
tools/lint_numbers.allow, each by a piece of its line, with the reason.
"""
import glob
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
RULES = ["player", "bulles", "entities", "game", "maps", "levels"]
TOOLS = sorted(glob.glob(os.path.join(ROOT, "tools/autoplay/*.cpp")) +
               glob.glob(os.path.join(ROOT, "tools/autoplay/*.h")) + [os.path.join(ROOT, "tools/vp_soak.cpp")])


def game_constants():
    found = {}
    for name in RULES:
        with open(os.path.join(ROOT, "src", name + ".h")) as f:
            for m in re.finditer(r"constexpr\s+[\w:]+\s+(\w+)\s*=\s*(-?\d+)\s*;", f.read()):
                found.setdefault(int(m.group(2)), []).append(m.group(1))
    return found


def allowed():
    # Lines "tools/FILE: a piece of the line that holds the number"; the
    # reasons are the comment lines above them.
    allow = {}
    with open(os.path.join(ROOT, "tools/lint_numbers.allow")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                path, piece = line.rstrip("\n").split(": ", 1)
                allow.setdefault(path, []).append(piece)
    return allow


def listed(line, start, end, pieces):
    # Whether the number at line[start:end] lies within a listed piece.
    for piece in pieces:
        at = line.find(piece)
        while at >= 0:
            if at <= start and end <= at + len(piece):
                return True
            at = line.find(piece, at + 1)
    return False


def main():
    constants, allow, bad = game_constants(), allowed(), 0
    for path in TOOLS:
        rel = os.path.relpath(path, ROOT)
        with open(path) as f:
            for n, line in enumerate(f, 1):
                # Comments, strings, characters and buffers' sizes blanked,
                # so that the places of what is left are the line's own.
                code = line
                for pattern in (r"//.*", r'"(\\.|[^"\\])*"', r"'(\\.|[^'\\])'", r"char \w+\[\d+\]"):
                    code = re.sub(pattern, lambda m: " " * len(m.group(0)), code)
                for m in re.finditer(r"(?<![\w.])-?\d+(?![\w.])", code):
                    v = int(m.group(0))
                    if abs(v) < 3 or v not in constants or listed(line, m.start(), m.end(), allow.get(rel, ())):
                        continue
                    print(f"{rel}:{n}: {v} is the game's {' or '.join(constants[v][:3])}: name it, "
                          f"or list it in tools/lint_numbers.allow with the reason")
                    bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
