#!/usr/bin/env python3
"""Turns the round scripts in rounds.txt (letter notation) into Classes/Haikei1Rounds.cpp.

Letters: J w/h ground block, D g gap, G h goal, P/Q x/y small/large fire, B x/y spring,
T x/y tumbler doll, K x/y frog, M x/y gull, I x/y squid, C x/y chameleon.
Every script is checked against the round's figures before anything is written.

    python3 tools/solver/gen_rounds.py            # check and write
    python3 tools/solver/gen_rounds.py --check    # check only
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SOURCE = os.path.join(HERE, "rounds.txt")
TARGET = os.path.join(ROOT, "Classes", "Haikei1Rounds.cpp")

# round: start, blocks, springs, dolls, frogs, gulls, squids, chameleons, fire1, fire2,
#        goal ground start, last gap, goal height
FIGURES = {
    3: (200, 22, 0, 0, 0, 0, 0, 0, 11, 1, 4240, 50, 150),
    4: (140, 16, 0, 0, 0, 0, 0, 0, 8, 1, 4685, 115, 150),
    5: (70, 15, 0, 8, 0, 0, 0, 0, 8, 1, 4950, 50, 150),
    6: (200, 16, 0, 16, 0, 0, 0, 0, 13, 0, 5340, 50, 70),
    7: (100, 10, 8, 13, 0, 0, 0, 0, 7, 2, 6050, 240, 70),
    8: (140, 13, 11, 12, 0, 0, 0, 0, 7, 2, 6030, 50, 140),
    9: (70, 9, 4, 7, 0, 22, 0, 0, 14, 4, 6290, 50, 140),
    10: (40, 18, 6, 5, 0, 19, 0, 0, 9, 5, 6420, 200, 140),
    11: (200, 10, 4, 5, 0, 70, 0, 0, 11, 3, 6810, 100, 70),
    12: (140, 7, 3, 5, 20, 33, 0, 0, 16, 2, 7240, 100, 140),
    13: (70, 17, 3, 4, 35, 32, 0, 0, 15, 7, 8650, 100, 140),
    14: (40, 9, 4, 7, 26, 32, 0, 0, 14, 3, 7220, 100, 140),
    15: (140, 14, 3, 5, 19, 22, 25, 0, 12, 9, 8270, 100, 140),
    16: (140, 19, 7, 4, 12, 18, 53, 0, 13, 6, 8810, 140, 70),
    17: (70, 26, 1, 5, 8, 39, 60, 0, 17, 11, 9130, 135, 70),
    18: (40, 8, 4, 7, 12, 29, 16, 29, 19, 7, 8760, 135, 70),
    19: (70, 13, 9, 4, 14, 48, 21, 21, 12, 7, 8660, 135, 40),
}
FIRST_KIND_ROUND = {"T": 5, "B": 7, "M": 9, "K": 12, "I": 15, "C": 18}
WIDTHS = {40, 70, 140, 200, 320, 640, 960}
CALLS = {"J": "createJimen", "D": "createDelay", "G": "createGoal", "P": "power1",
         "Q": "power2", "B": "createBane", "T": "createDaruma", "K": "createKaeru",
         "M": "createKamome", "I": "createIka", "C": "createChame"}
TOKEN = re.compile(r"^([JDGPQBTKMIC])(\d+)(?:/(\d+))?$")


def parse(text):
    rounds, current = {}, None
    for n, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        head = re.match(r"^round (\d+) start (\d+)$", line)
        if head:
            current = int(head.group(1))
            if current in rounds:
                sys.exit(f"rounds.txt:{n}: round {current} twice")
            rounds[current] = (int(head.group(2)), [])
            continue
        if current is None:
            sys.exit(f"rounds.txt:{n}: tokens before the first 'round' line")
        for tok in line.split():
            m = TOKEN.match(tok)
            if not m:
                sys.exit(f"rounds.txt:{n}: bad token '{tok}'")
            letter, a, b = m.group(1), int(m.group(2)), m.group(3)
            if (letter in "DG") != (b is None):
                sys.exit(f"rounds.txt:{n}: '{tok}' has the wrong number of values")
            rounds[current][1].append((letter, a, None if b is None else int(b), n))
    return rounds


def check(number, start, calls):
    errors = []
    fig = FIGURES[number]
    cursor, blocks, gaps, counts, prev = 0, [], [], {k: 0 for k in "BTKMICPQ"}, None
    goal_at = None
    for letter, a, b, line in calls:
        where = f"round {number} (line {line}) {letter}{a}" + ("" if b is None else f"/{b}")
        if goal_at is not None:
            errors.append(f"{where}: after the goal")
        if letter == "J":
            if prev == "J":
                errors.append(f"{where}: two ground blocks without a gap")
            if a not in WIDTHS:
                errors.append(f"{where}: width {a} not allowed")
            if not 30 <= b <= 200:
                errors.append(f"{where}: height {b} outside 30..200")
            blocks.append((cursor, a, b))
            cursor += a
            prev = "J"
        elif letter == "D":
            if prev != "J":
                errors.append(f"{where}: a gap not after a ground block")
            gaps.append(a)
            cursor += a
            prev = "D"
        elif letter == "G":
            if prev != "D":
                errors.append(f"{where}: the goal not after a gap")
            goal_at = cursor
            goal_height = a
        else:
            counts[letter] += 1
            if not 0 <= a <= 1080:
                errors.append(f"{where}: x outside 0..1080")
            if not 40 <= b <= 400:
                errors.append(f"{where}: y outside 40..400")
            first = FIRST_KIND_ROUND.get(letter)
            if first and number < first:
                errors.append(f"{where}: kind appears before round {first}")
    if goal_at is None:
        errors.append(f"round {number}: no goal")
        return errors
    got = (start, len(blocks), counts["B"], counts["T"], counts["K"], counts["M"], counts["I"],
           counts["C"], counts["P"], counts["Q"], goal_at, gaps[-1] if gaps else None, goal_height)
    names = ("start", "blocks", "springs", "dolls", "frogs", "gulls", "squids", "chameleons",
             "fire1", "fire2", "goal ground", "last gap", "goal height")
    for name, want, have in zip(names, fig, got):
        if want != have:
            errors.append(f"round {number}: {name} is {have}, should be {want}")
    if len(gaps) != len(blocks):
        errors.append(f"round {number}: {len(gaps)} gaps for {len(blocks)} blocks")
    if blocks and blocks[0][2] != start:
        errors.append(f"round {number}: start {start} but first block top {blocks[0][2]}")
    return errors


def emit(rounds):
    out = ["// The hand-made courses of rounds 3 to 19: one fixed script of builder calls per round.",
           "// Generated by tools/solver/gen_rounds.py from tools/solver/rounds.txt; edit the",
           "// scripts there and regenerate.",
           '#include "Haikei1.h"', ""]
    for number in sorted(rounds):
        start, calls = rounds[number]
        out.append(f"void Haikei1::round{number}() {{")
        out.append(f"    startHeight = {start};")
        for letter, a, b, _ in calls:
            args = f"{a}" if b is None else f"{a}, {b}"
            out.append(f"    {CALLS[letter]}({args});")
        out.append("}")
        out.append("")
    return "\n".join(out)


def main():
    with open(SOURCE, encoding="utf-8") as f:
        rounds = parse(f.read())
    errors = []
    partial = "--partial" in sys.argv
    for number in sorted(FIGURES):
        if number not in rounds:
            if partial:
                # Work in progress: a stand-in course at the round's start height.
                h = FIGURES[number][0]
                rounds[number] = (h, [("J", 640, h, 0), ("D", 50, None, 0), ("G", h, None, 0)])
            else:
                errors.append(f"round {number}: missing")
    for number in sorted(rounds):
        if partial and len(rounds[number][1]) == 3:
            continue
        if number not in FIGURES:
            errors.append(f"round {number}: not one of rounds 3 to 19")
        else:
            errors += check(number, *rounds[number])
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        return 1
    if "--check" not in sys.argv:
        text = emit(rounds)
        old = open(TARGET, encoding="utf-8").read() if os.path.exists(TARGET) else None
        if old != text:
            with open(TARGET, "w", encoding="utf-8") as f:
                f.write(text)
            print(f"wrote {os.path.relpath(TARGET, ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
