#!/usr/bin/env python3
"""Generates the level table of Quellivox: game/board/levels/levels.inc.

375 records, one C++ aggregate initializer a line, in level order:
    {target, walls, {100 tile kinds}},
with the board listed row 0 (bottom) first, columns 0 to 9 left to right.

Everything comes from one fixed seed, so running this again writes the same file.
How the table is made:
  * Levels 1, 2, 3 and 375 are hand-made and copied as they stand.
  * Targets are drawn uniformly (1100..1499; the easy levels 1000..1092, the
    showcase levels 1504..1768), walls uniformly (4..14; 44 relaxed levels 2..3).
  * Each band of 50 levels then gets its lowest and highest value pinned on a level
    that may carry it, and free values are nudged one small step at a time within
    their own ranges until the band's sum gives exactly the band's mean.
  * Boards are 100 uniform draws of kinds 1..5. A board is drawn again when a kind
    shows up fewer than 9 or more than 37 times, when it repeats another board, or
    when a beam search over group presses cannot reach the level's target score
    without boosters.

Python 3 standard library only.  Usage:
    python3 tools/levelgen.py            # write the data file and print the statistics
    python3 tools/levelgen.py --check    # regenerate in memory, fail if the file differs
"""

import argparse
import os
import random
import sys

SEED = 375_1152

LEVEL_COUNT = 375
KINDS = 5
CELLS = 100

# Hand-made levels: (target, walls, rows bottom to top, each row columns 0 to 9).
FIXED = {
    1: (1152, 2, [
        "1 2 4 3 5 4 2 3 3 2",
        "5 4 1 3 1 1 3 1 3 1",
        "5 5 3 1 2 4 3 1 4 4",
        "1 1 4 3 5 3 3 2 1 2",
        "3 3 3 3 4 1 1 5 1 3",
        "3 1 4 4 4 2 3 1 5 1",
        "3 3 1 2 3 2 1 2 5 4",
        "4 4 4 4 5 1 3 1 1 2",
        "2 2 5 2 4 3 2 3 1 2",
        "3 3 5 4 3 1 4 5 3 1",
    ]),
    2: (1203, 3, [
        "1 3 1 5 5 3 4 2 1 3",
        "1 4 1 2 4 1 2 5 4 2",
        "3 2 4 5 4 3 2 2 2 1",
        "3 2 3 1 1 1 5 4 4 5",
        "3 2 3 5 2 5 2 5 3 3",
        "5 2 5 3 2 5 5 5 3 2",
        "1 4 1 1 2 2 4 3 4 3",
        "1 3 4 4 5 3 3 2 1 3",
        "3 2 1 1 1 1 3 4 1 1",
        "1 3 5 3 5 2 5 5 4 1",
    ]),
    3: (1245, 3, [
        "5 3 5 5 5 3 5 1 3 1",
        "3 1 5 4 2 5 2 1 3 5",
        "1 5 3 3 2 1 3 4 4 2",
        "2 1 2 4 3 2 5 2 4 5",
        "2 3 5 2 2 2 5 3 4 5",
        "5 3 5 5 1 1 2 1 5 1",
        "5 1 4 5 2 4 5 5 1 5",
        "3 5 1 1 5 5 1 5 5 2",
        "5 4 4 2 4 5 5 1 4 5",
        "2 5 2 3 4 3 3 2 1 2",
    ]),
    375: (1468, 9, [
        "1 5 4 5 3 4 3 4 4 4",
        "1 3 5 5 1 5 2 5 4 4",
        "3 4 3 4 1 5 1 3 2 1",
        "3 2 2 4 4 1 4 3 3 1",
        "5 2 1 3 3 3 5 1 4 5",
        "5 2 2 1 2 5 3 5 3 1",
        "4 4 5 3 3 3 5 4 1 1",
        "4 1 4 2 1 3 3 1 1 2",
        "5 5 3 1 5 1 1 1 5 1",
        "5 3 5 1 1 3 2 2 1 4",
    ]),
}

# Ordinary draws.
TARGET_RANGE = (1100, 1499)
WALL_RANGE = (4, 14)
# Easy levels with a low target, and showcase levels with a high one.
LOW_TARGET_LEVELS = [11, 23, 26, 32, 36, 39, 48, 57, 59, 66]
LOW_TARGET_RANGE = (1000, 1092)
HIGH_TARGET_LEVELS = [5, 10, 40, 60, 89, 95, 100, 130, 133, 140, 150, 165, 175, 185,
                      200, 205, 210, 220, 230, 235, 240, 246, 249, 255, 261, 264, 290,
                      295, 315, 338, 355, 360]
HIGH_TARGET_RANGE = (1504, 1768)
# Relaxed levels with only 2 or 3 walls: how many in each band (all at level 267 or
# before); the first ten levels never go above 4 walls.
RELAXED_WALL_RANGE = (2, 3)
RELAXED_PER_BAND = [14, 10, 6, 5, 5, 4, 0, 0]
RELAXED_LAST_LEVEL = 267
OPENING_LEVELS = 10
OPENING_WALL_MAX = 4
# Each kind appears this often on a board.
KIND_COUNT_RANGE = (9, 37)

# Bands: first, last, target min, max, mean, walls min, max, mean.
BANDS = [
    (1, 50, 1000, 1545, 1262, 2, 10, 5.0),
    (51, 100, 1033, 1697, 1278, 2, 10, 6.0),
    (101, 150, 1102, 1721, 1296, 3, 10, 6.5),
    (151, 200, 1108, 1621, 1290, 3, 10, 6.4),
    (201, 250, 1107, 1701, 1327, 3, 10, 6.7),
    (251, 300, 1119, 1628, 1332, 3, 14, 8.0),
    (301, 350, 1104, 1768, 1321, 4, 14, 8.8),
    (351, 375, 1109, 1761, 1348, 5, 14, 10.0),
]
# Extra values pinned so that the easy and showcase ranges are met at both ends.
EXTRA_TARGET_PINS = [(1, 1092), (4, 1504)]  # (band index, value)

# Beam widths tried one after another when checking that a board can be won.
BEAM_WIDTHS = (8, 64)
BOARD_ATTEMPTS = 200

OUT_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                        "game", "board", "levels", "levels.inc")


def fixed_board(rows):
    cells = [int(v) for row in rows for v in row.split()]
    assert len(cells) == CELLS
    return cells


# ---------------------------------------------------------------- solver

def group_points(n):
    """Points of one press on a group of n tiles: 5n per tile, at most 45 per tile."""
    return n * 5 * n if n <= 8 else n * 45


def to_columns(board):
    """Board in record order -> tuple of columns, each a tuple of kinds bottom to top."""
    return tuple(tuple(board[10 * i + j] for i in range(10)) for j in range(10))


def find_groups(cols):
    """All groups of two or more same-kind tiles joined side by side."""
    seen = set()
    found = []
    ncols = len(cols)
    for c in range(ncols):
        col = cols[c]
        for r in range(len(col)):
            if (c, r) in seen:
                continue
            kind = col[r]
            seen.add((c, r))
            stack = [(c, r)]
            group = []
            while stack:
                x, y = stack.pop()
                group.append((x, y))
                for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                    if (0 <= nx < ncols and 0 <= ny < len(cols[nx])
                            and (nx, ny) not in seen and cols[nx][ny] == kind):
                        seen.add((nx, ny))
                        stack.append((nx, ny))
            if len(group) >= 2:
                found.append(group)
    return found


def press(cols, group):
    """Removes a group: tiles above fall, and empty columns close up. Closing shifts
    the part left of the empty column one step right; only the order of the columns
    that still hold tiles matters for which tiles touch, so they are kept in order."""
    removed = {}
    for x, y in group:
        removed.setdefault(x, set()).add(y)
    out = []
    for c, col in enumerate(cols):
        gone = removed.get(c)
        if gone is None:
            out.append(col)
            continue
        rest = tuple(k for r, k in enumerate(col) if r not in gone)
        if rest:
            out.append(rest)
    return tuple(out)


def best_score(board, target, width):
    """Beam search over presses. Returns a score >= target as soon as one is found,
    otherwise the best score seen."""
    beam = [(0, to_columns(board))]
    best = 0
    while beam:
        candidates = {}
        for score, cols in beam:
            for group in find_groups(cols):
                total = score + group_points(len(group))
                if total >= target:
                    return total
                nxt = press(cols, group)
                if candidates.get(nxt, -1) < total:
                    candidates[nxt] = total
        if not candidates:
            break
        ranked = sorted(candidates.items(), key=lambda kv: -kv[1])[:width]
        beam = [(s, cols) for cols, s in ranked]
        best = max(best, beam[0][0])
    return best


def reachable(board, target, widths=BEAM_WIDTHS):
    """(True, width) when some beam width reaches the target, else (False, best)."""
    best = 0
    for width in widths:
        score = best_score(board, target, width)
        if score >= target:
            return True, width
        best = max(best, score)
    return False, best


# ---------------------------------------------------------------- statistics

def fit_band(levels, ranges, fixed, pins, total, rng, max_step):
    """Values for one band: uniform draws in each level's range, then the pinned
    values put on randomly chosen free levels that may carry them, then free levels
    nudged by small random steps until the band adds up to `total`."""
    values = {}
    for lv in levels:
        if lv in fixed:
            values[lv] = fixed[lv]
        else:
            lo, hi = ranges[lv]
            values[lv] = rng.randint(lo, hi)
    pinned = set()
    for v in pins:
        if any(values[lv] == v for lv in levels if lv in fixed or lv in pinned):
            continue
        choices = [lv for lv in levels if lv not in fixed and lv not in pinned
                   and ranges[lv][0] <= v <= ranges[lv][1]]
        assert choices, "no level can carry %d" % v
        lv = rng.choice(choices)
        values[lv] = v
        pinned.add(lv)
    free = [lv for lv in levels if lv not in fixed and lv not in pinned]
    diff = total - sum(values.values())
    room_up = sum(ranges[lv][1] - values[lv] for lv in free)
    room_down = sum(values[lv] - ranges[lv][0] for lv in free)
    assert -room_down <= diff <= room_up, "band %d..%d cannot reach its mean" % (levels[0], levels[-1])
    while diff != 0:
        lv = rng.choice(free)
        lo, hi = ranges[lv]
        step = rng.randint(1, max_step)
        if diff > 0:
            step = min(step, diff, hi - values[lv])
            values[lv] += step
            diff -= step
        else:
            step = min(step, -diff, values[lv] - lo)
            values[lv] -= step
            diff += step
    return values


def intersect(a, b):
    lo, hi = max(a[0], b[0]), min(a[1], b[1])
    assert lo <= hi
    return lo, hi


def make_walls(rng):
    relaxed = {lv for lv, (_, walls, _) in FIXED.items() if walls <= RELAXED_WALL_RANGE[1]}
    for band, count in zip(BANDS, RELAXED_PER_BAND):
        first, last = band[0], min(band[1], RELAXED_LAST_LEVEL)
        have = [lv for lv in relaxed if first <= lv <= last]
        pool = [lv for lv in range(first, last + 1) if lv not in FIXED]
        relaxed.update(rng.sample(pool, count - len(have)))
    walls = {}
    for first, last, _, _, _, wmin, wmax, wmean in BANDS:
        levels = list(range(first, last + 1))
        ranges = {}
        for lv in levels:
            base = RELAXED_WALL_RANGE if lv in relaxed else WALL_RANGE
            if lv <= OPENING_LEVELS:
                base = intersect(base, (RELAXED_WALL_RANGE[0], OPENING_WALL_MAX))
            ranges[lv] = intersect(base, (wmin, wmax))
        fixed = {lv: FIXED[lv][1] for lv in levels if lv in FIXED}
        total = round(wmean * len(levels))
        walls.update(fit_band(levels, ranges, fixed, [wmin, wmax], total, rng, 1))
    return walls


def make_targets(rng):
    targets = {}
    for index, (first, last, tmin, tmax, tmean, _, _, _) in enumerate(BANDS):
        levels = list(range(first, last + 1))
        ranges = {}
        for lv in levels:
            if lv in LOW_TARGET_LEVELS:
                base = LOW_TARGET_RANGE
            elif lv in HIGH_TARGET_LEVELS:
                base = HIGH_TARGET_RANGE
            else:
                base = TARGET_RANGE
            ranges[lv] = intersect(base, (tmin, tmax))
        fixed = {lv: FIXED[lv][0] for lv in levels if lv in FIXED}
        pins = [tmin, tmax] + [v for band, v in EXTRA_TARGET_PINS if band == index]
        total = tmean * len(levels)
        targets.update(fit_band(levels, ranges, fixed, pins, total, rng, 12))
    return targets


# ---------------------------------------------------------------- boards

def board_ok(board):
    return all(KIND_COUNT_RANGE[0] <= board.count(k) <= KIND_COUNT_RANGE[1]
               for k in range(1, KINDS + 1))


def make_boards(rng, targets, log):
    boards = {lv: fixed_board(FIXED[lv][2]) for lv in FIXED}
    taken = {tuple(b) for b in boards.values()}
    redraws = {"kinds": 0, "repeat": 0, "unreachable": 0}
    widths = {w: 0 for w in BEAM_WIDTHS}
    for lv in range(1, LEVEL_COUNT + 1):
        if lv in FIXED:
            continue
        for _ in range(BOARD_ATTEMPTS):
            board = [rng.randint(1, KINDS) for _ in range(CELLS)]
            if not board_ok(board):
                redraws["kinds"] += 1
                continue
            if tuple(board) in taken:
                redraws["repeat"] += 1
                continue
            ok, how = reachable(board, targets[lv])
            if not ok:
                redraws["unreachable"] += 1
                log("  level %d: board reached only %d of %d, drawn again" % (lv, how, targets[lv]))
                continue
            widths[how] += 1
            break
        else:
            raise SystemExit("level %d: no winnable board in %d draws" % (lv, BOARD_ATTEMPTS))
        boards[lv] = board
        taken.add(tuple(board))
    return boards, redraws, widths


# ---------------------------------------------------------------- output

def generate(log):
    rng_walls = random.Random(SEED)
    rng_targets = random.Random(SEED + 1)
    rng_boards = random.Random(SEED + 2)
    walls = make_walls(rng_walls)
    targets = make_targets(rng_targets)
    for lv, (t, w, _) in FIXED.items():
        assert targets[lv] == t and walls[lv] == w
    boards, redraws, widths = make_boards(rng_boards, targets, log)
    lines = ["// Quellivox level table: {target score, walls, {100 tile kinds, row 0 "
             "(bottom) first, columns left to right}}. Written by tools/levelgen.py; "
             "regenerate instead of editing."]
    for lv in range(1, LEVEL_COUNT + 1):
        cells = ",".join(str(k) for k in boards[lv])
        lines.append("{%d, %d, {%s}}," % (targets[lv], walls[lv], cells))
    return "\n".join(lines) + "\n", targets, walls, boards, redraws, widths


def report(targets, walls, boards, redraws, widths, log):
    log("band      target min max mean(exact)   walls min max mean(exact)")
    for first, last, *_ in BANDS:
        ts = [targets[lv] for lv in range(first, last + 1)]
        ws = [walls[lv] for lv in range(first, last + 1)]
        log("%3d-%3d   %4d %4d %8.2f          %2d %2d %5.2f" % (
            first, last, min(ts), max(ts), sum(ts) / len(ts), min(ws), max(ws), sum(ws) / len(ws)))
    ts = list(targets.values())
    ws = list(walls.values())
    log("all       %4d %4d %8.2f          %2d %2d %5.2f" % (
        min(ts), max(ts), sum(ts) / len(ts), min(ws), max(ws), sum(ws) / len(ws)))
    log("levels with 2 or 3 walls: %d (last %d)" % (
        sum(1 for w in ws if w <= 3), max(lv for lv, w in walls.items() if w <= 3)))
    log("board redraws: %s; boards won at beam width: %s" % (redraws, widths))
    for lv in sorted(FIXED):
        ok, how = reachable(boards[lv], targets[lv], BEAM_WIDTHS + (256,))
        log("hand-made level %d: target %d %s" % (
            lv, targets[lv], "reached (beam %d)" % how if ok else "not reached (best %d)" % how))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="regenerate in memory and fail if the data file differs")
    parser.add_argument("--out", default=OUT_PATH, help="data file to write or check")
    args = parser.parse_args()

    def log(text):
        print(text, file=sys.stderr if args.check else sys.stdout)

    text, targets, walls, boards, redraws, widths = generate(log)
    if args.check:
        with open(args.out, encoding="utf-8") as f:
            if f.read() != text:
                print("%s differs from a fresh generation" % args.out)
                return 1
        print("%s is up to date" % args.out)
        return 0
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    report(targets, walls, boards, redraws, widths, log)
    log("wrote %s" % os.path.normpath(args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
