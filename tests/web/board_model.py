"""The bot's model of the level board (app/bot/board_model.cpp), in Python, for the browser tests
that play a level from what the screen shows: the group a press marks, its points, the fall and
the closing of empty columns, and the beam search for the presses that reach the target.

A board is a tuple of 100 kinds indexed [x * 10 + y], column x from the left, row y from the
bottom; 1 to 7 a tile, 0 no tile.
"""
import struct
from collections import deque

COLUMNS = ROWS = 10


def at(board, x, y):
    return board[x * ROWS + y]


def inside(x, y):
    return 0 <= x < COLUMNS and 0 <= y < ROWS


def from_rows(rows_top_first):
    """A board from rows of kinds, top row first ("3 3 5 ..."; anything but 1..7 is no tile)."""
    kinds = [0] * (COLUMNS * ROWS)
    for r, row in enumerate(rows_top_first[:ROWS]):
        for x, name in enumerate(row.split()[:COLUMNS]):
            kinds[x * ROWS + ROWS - 1 - r] = int(name) if name in "1234567" and len(name) == 1 else 0
    return tuple(kinds)


def rows(board):
    """Top row first, "9" for no tile (as the game names an empty cell)."""
    return [" ".join(str(at(board, x, y) or 9) for x in range(COLUMNS)) for y in range(ROWS - 1, -1, -1)]


def tiles(board):
    return sum(1 for k in board if k)


def group_points(n):
    """Each tile of a destroyed group of n scores 5 n, at most 45."""
    return n * (45 if n >= 9 else 5 * n)


def marking_passes(frame_time=1 / 60):
    """The marking runs once a frame while its timer (the frame times added up in single
    precision) is at most 0.2 s."""
    f32 = lambda v: struct.unpack("f", struct.pack("f", v))[0]
    step, timer, passes = f32(frame_time), 0.0, 0
    while True:
        timer = f32(timer + step)
        if timer > f32(0.2):
            return passes
        passes += 1


# A pass walks the rows upwards and each row rightwards: steps right and up reach cells the same
# pass still walks over, steps left and down wait for the next pass.
_STEPS = ((1, 0, 0), (-1, 0, 1), (0, 1, 0), (0, -1, 1))


def marked_by(board, press, passes):
    """The cells the group marking reaches from a press on cell press=(x, y) within `passes`
    passes; nothing for a lone tile or an empty cell."""
    px, py = press
    if not inside(px, py) or passes < 1:
        return []
    kind = at(board, px, py)
    if kind == 0:
        return []
    far = 1 << 30
    first_pass = {press: 1}  # the first pass that walks over a cell while it is marked
    marked_in = {press: 0}   # the pass in which a cell is marked
    queue = deque([press])
    while queue:
        cx, cy = queue.popleft()
        p = first_pass[(cx, cy)]
        for dx, dy, cost in _STEPS:
            n = (cx + dx, cy + dy)
            if not inside(*n) or at(board, *n) != kind:
                continue
            marked_in[n] = min(marked_in.get(n, far), p)
            if p + cost < first_pass.get(n, far):
                first_pass[n] = p + cost
                if cost == 0:
                    queue.appendleft(n)
                else:
                    queue.append(n)
    out = sorted(c for c, m in marked_in.items() if m <= passes)
    return out if len(out) >= 2 else []


def groups(board):
    """Every group of two or more side-by-side tiles of one kind."""
    seen, out = set(), []
    for x in range(COLUMNS):
        for y in range(ROWS):
            kind = at(board, x, y)
            if kind == 0 or (x, y) in seen:
                continue
            group = [(x, y)]
            seen.add((x, y))
            for cx, cy in group:
                for dx, dy, _ in _STEPS:
                    n = (cx + dx, cy + dy)
                    if inside(*n) and n not in seen and at(board, *n) == kind:
                        seen.add(n)
                        group.append(n)
            if len(group) >= 2:
                out.append(group)
    return out


def moves(board, passes):
    """One move (press, marked, points) per group, pressed where the marking reaches the most of
    it: its lowest cell, its leftmost, or the one nearest the bottom-left corner."""
    out = []
    for group in groups(board):
        lowest = min(group, key=lambda c: (c[1], c[0]))
        leftmost = min(group, key=lambda c: (c[0], c[1]))
        corner = group[0]
        for c in group:
            if c[0] + c[1] < corner[0] + corner[1]:
                corner = c
        best = (None, 0, 0)
        for c in (lowest, leftmost, corner):
            n = len(marked_by(board, c, passes))
            if n > best[1]:
                best = (c, n, group_points(n))
            if n == len(group):
                break
        if best[1] >= 2:
            out.append(best)
    return out


def play(board, press, passes):
    """(the board after a press, its points): the marked tiles go, the tiles above fall, and the
    columns that still hold tiles close up against the right edge in their order."""
    marked = set(marked_by(board, press, passes))
    columns = []
    for x in range(COLUMNS):
        column = [at(board, x, y) for y in range(ROWS) if at(board, x, y) and (x, y) not in marked]
        if column:
            columns.append(column + [0] * (ROWS - len(column)))
    empty = [[0] * ROWS] * (COLUMNS - len(columns))
    return tuple(k for column in empty + columns for k in column), group_points(len(marked))


def search(board, score, target, passes, widths=(8, 64, 256)):
    """A beam search over presses: (presses, score at the end, reaches the target) of the
    shortest-found plan that reaches target, trying wider beams until one does; otherwise the
    best-scoring plan of the widest beam."""
    if score >= target:
        return [], score, True
    best = None
    for width in widths:
        nodes = [(board, score, -1, None)]  # (board, score, parent, press), every node kept
        beam, best_node, found = [0], 0, -1
        while beam and found < 0:
            seen, following = {}, []
            for ni in beam:
                parent_board, parent_score = nodes[ni][0], nodes[ni][1]
                for press, _, _ in moves(parent_board, passes):
                    child, points = play(parent_board, press, passes)
                    s = parent_score + points
                    if child in seen:
                        ci = seen[child]
                        if nodes[ci][1] < s:
                            nodes[ci] = (child, s, ni, press)
                        continue
                    nodes.append((child, s, ni, press))
                    ci = len(nodes) - 1
                    seen[child] = ci
                    following.append(ci)
                    if s >= target:
                        found = ci
                        break
                if found >= 0:
                    break
            following.sort(key=lambda i: -nodes[i][1])  # stable, as the bot's
            following = following[:width]
            if following and nodes[following[0]][1] > nodes[best_node][1]:
                best_node = following[0]
            beam = following
        end = found if found >= 0 else best_node
        presses, i = [], end
        while nodes[i][2] >= 0:
            presses.append(nodes[i][3])
            i = nodes[i][2]
        plan = (presses[::-1], nodes[end][1], found >= 0)
        if plan[2]:
            return plan
        if best is None or plan[1] > best[1]:
            best = plan
    return best
