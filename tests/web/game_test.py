#!/usr/bin/env python3
"""The game's site (scripts/web) in headless Chromium at a phone's size, played as a player plays
it: touches at what the screen shows, the back key, Escape, reloads, a closed tab, the host
gone. The page has no hooks for tests: what is on the screen is read from screenshots and held
against the desktop build's screenshots of the same scenes, made at test time by its scripted
driver (build/quellivox --headless), and the level is played from the board read off the screen
(each cell's tile told by its colour) with the bot's model of the board (board_model.py).

    python3 tests/web/game_test.py [SITE [DESKTOP_BINARY]]
        (defaults build-web/site and build/quellivox)

Ends with "N passed, N failed"; exits non-zero on a failure, 0 with a message where Chromium is
not installed. The pictures of a failed comparison are kept in a folder the failure names.
"""
import base64
import concurrent.futures
import multiprocessing
import os
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import board_model as model  # noqa: E402
from browser import Browser, StaticServer  # noqa: E402
from desktop import Desktop, behaviour, world_of  # noqa: E402
from harness import ROOT, check, eventually, host_answers, loading_gone, run_suite, worker_controls  # noqa: E402
from picture import Picture  # noqa: E402

PHONE = dict(width=390, height=844, scale=3)  # CSS pixels at a pixel ratio of 3: the picture is resampled
# 360 x 640 at a pixel ratio of 2: the 9:16 canvas fills the page at the web's largest drawing
# (720 x 1280), so the page's screenshot is the canvas pixel for pixel.
EXACT = dict(width=360, height=640, scale=2)
DRAWING = (720, 1280)       # the desktop's screenshots and the web's drawing, in pixels
# The phone's 9:16 area in its drawing's pixels (390 CSS px at ratio 3): the desktop pictures it
# at that size too, so that the phone's screen is held against a picture drawn at its own size.
PHONE_AREA = (1170, 2080)
HALF_W, HALF_H = 3.6, 6.4   # the world units the camera shows, centred on the origin
PATCH = 6                   # a cell's colour: the mean of the (2 PATCH + 1)² pixels at its centre
# A cell shows the kind whose colour (the desktop's) is nearest to its own, if that one is no
# farther than COLOUR_LIMIT and than COLOUR_RATIO of the distance to the next nearest (the board's
# background darkens towards the bottom: an empty cell is only near the empty colour).
COLOUR_LIMIT, COLOUR_RATIO = 60, 0.5
# A screenshot matches a desktop picture when no more than ALLOWED of its pixels (of a region:
# at least ALLOWED_PIXELS) are off it: by more than EXACT_TOLERANCE in a channel from every
# desktop pixel up to one away, where the canvas is drawn pixel for pixel (texts are placed up to
# a pixel off the desktop's, see Picture.differing); by more than RESAMPLED_TOLERANCE outside the
# range of the desktop pixels up to one away, where the page resamples the drawing.
EXACT_TOLERANCE, RESAMPLED_TOLERANCE = 8, 16
ALLOWED, ALLOWED_PIXELS = 0.0005, 10
WAIT = 30.0                 # seconds for a scene to come up (at rest, where the whole screen is compared)


VERBOSE = bool(os.environ.get("QV_WEB_TEST_VERBOSE"))
_START = time.monotonic()


def step(what):
    """With QV_WEB_TEST_VERBOSE set: what the test reached, and when."""
    if VERBOSE:
        print(f"  {time.monotonic() - _START:6.1f} s  {threading.current_thread().name}: {what}", flush=True)


class Failures:
    """The folder that keeps the pictures of what failed ($QV_WEB_TEST_OUT, else a new temporary
    one), made when the first is kept."""

    def __init__(self):
        self._folder = None
        self._lock = threading.Lock()
        self._count = 0

    def path(self, name):
        with self._lock:
            if self._folder is None:
                self._folder = os.environ.get("QV_WEB_TEST_OUT") or tempfile.mkdtemp(prefix="qv-game-test-")
                os.makedirs(self._folder, exist_ok=True)
            self._count += 1
            return os.path.join(self._folder, f"{self._count:02d}-{name}.png")


# ---- the desktop's pictures ----

class References:
    """The desktop build's screenshots and dumps of the scenes the tests reach, made once, in a
    thread of their own while the browsers start: each picture can be had as soon as it is made
    and read (the desktop's runs take a few seconds; reading one of its pictures takes about a
    second of Python, done in two processes of their own, away from the tests' threads)."""
    NAMES = ("policy", "home", "exit", "level", "later", "passed", "home2")

    def __init__(self, binary):
        self.binary = binary
        self.desktop = None
        self._error = None
        self._pictures = {}  # name: the picture read, in the future
        self._sized = {}  # (name, size): a picture at another size, read
        self._lock = threading.Lock()
        self._readers = concurrent.futures.ProcessPoolExecutor(2, mp_context=multiprocessing.get_context("spawn"))
        self._ready = {name: threading.Event() for name in self.NAMES}
        self._done = threading.Event()
        self._thread = threading.Thread(target=self._make, name="desktop", daemon=True)
        self._thread.start()

    def _make(self):
        try:
            self.desktop = Desktop(self.binary)
            self.desktop.sizes = (PHONE_AREA,)
            self._readers.submit(int)  # the reading processes start while the desktop runs
            policy = threading.Thread(target=self._policy, name="desktop policy")
            policy.start()
            self._play()
            policy.join()
        except Exception as e:  # reported by the tests that need what is missing
            self._error = e
        finally:
            for event in self._ready.values():
                event.set()
            self._done.set()

    def _read(self, *names):
        for name in names:
            self._pictures[name] = self._readers.submit(Picture.load, self.desktop.path(name + ".png"))
            self._ready[name].set()

    def _policy(self):
        """A first start's policy question (wanted first, so in a run of its own)."""
        d = self.desktop
        try:
            d.run(["seconds 4", d.at_rest("policy"), d.dump("policy")], d.data_dir("policy"))
            self._read("policy")
        except Exception as e:
            self._error = e

    def _play(self):
        d = self.desktop
        data = d.data_dir("player")
        # A first start: ACCEPT, the home screen, the exit question that the back key opens and
        # closes, and level 1 open for play. Each scene is pictured once it stands still.
        d.run(["seconds 4", "press acceptbtn", "seconds 2", d.at_rest("home"), d.dump("home"),
               "back", "seconds 1", d.at_rest("exit"), d.dump("exit"), "back", "seconds 2",
               "press levelbtn", "seconds 13", d.screenshot("level"), d.dump("level")], data)
        step("the desktop's first start done")
        self._read("home", "exit")
        self.level = d.state("level")
        gs = behaviour(self.level, "GameScript")
        check(self.level["scene"] == "Game" and gs and gs["zstop"],
              f"the desktop's level 1 is not open for play 13 s after its button ({self.level['scene']})")
        self.cells, self.start_board, self.walls = board_of(self.level)
        self.target = behaviour(self.level, "LevelsScript")["newscore"]
        self._read("level")
        # The level played by the bot's plan to its passed panel; quitting there keeps the pass.
        self.passes = model.marking_passes()
        self.plan, self.plan_score, reaches = model.search(self.start_board, 0, self.target, self.passes)
        check(reaches, f"the bot's model finds no way to level 1's target {self.target} from the desktop's board")
        lines = ["seconds 5", "press levelbtn", "seconds 13"]
        for n, (x, y) in enumerate(self.plan):
            lines += [f"cell {x} {y}", "seconds 1.5"]
            if n == 0:
                lines += [d.screenshot("later"), d.dump("later")]  # the first empty cells, at the top
        lines += ["seconds 6", d.screenshot("passed"), d.dump("passed")]
        d.run(lines, data)
        check(behaviour(d.state("passed"), "PanelScript")["level_on"], "the desktop's level 1 did not pass by the bot's plan")
        self._read("later", "passed")
        # The next start: the home screen with level 2, the coins and the best score of the pass.
        d.run(["seconds 4.5", d.at_rest("home2"), d.dump("home2")], data)
        self._read("home2")
        step("the desktop's runs done")

    def _wait(self, name):
        if not self._ready[name].wait(300) or name not in self._pictures:
            raise AssertionError(f"the desktop's pictures could not be made: {self._error or 'it took too long'}")

    def picture(self, name):
        self._wait(name)
        picture = self._pictures[name].result()
        picture.at_size = lambda size: self.picture_at(name, size)
        return picture

    def picture_at(self, name, size):
        """The picture of that name made at size (one of Desktop.sizes), read once."""
        self._wait(name)
        key = (name, tuple(size))
        with self._lock:
            if key not in self._sized:
                self._sized[key] = Picture.load(self.desktop.path(f"{name}@{size[0]}x{size[1]}.png"))
            return self._sized[key]

    def state(self, name):
        self._wait(name)
        return self.desktop.state(name)

    def wait(self):
        """All of it (the level's board and plan come with the level's picture)."""
        for name in self.NAMES:
            self.picture(name)
        return self

    def close(self):
        self._done.wait(300)
        self._readers.shutdown(cancel_futures=True)
        if self.desktop:
            self.desktop.close()


def board_of(dump):
    """(world centres of the cells [x][y], the board of kinds, the cells under walls) of a level
    scene's dump."""
    gs = behaviour(dump, "GameScript")
    by_id = {o["id"]: o for o in dump["objects"]}
    grid = gs["gemstile"]
    cells = [[tuple(by_id[grid[x][y]]["position"][:2]) for y in range(model.ROWS)] for x in range(model.COLUMNS)]
    kinds = [0] * (model.COLUMNS * model.ROWS)
    for x in range(model.COLUMNS):
        for y in range(model.ROWS):
            name = by_id[grid[x][y]]["name"]
            kinds[x * model.ROWS + y] = int(name) if len(name) == 1 and name in "1234567" else 0
    walls = set()
    for o in dump["objects"]:
        if "StenaScript" in o.get("behaviours", {}) and o["active"]:
            wx, wy = o["position"][:2]
            walls.add(min(((x, y) for x in range(model.COLUMNS) for y in range(model.ROWS)),
                          key=lambda c: (cells[c[0]][c[1]][0] - wx) ** 2 + (cells[c[0]][c[1]][1] - wy) ** 2))
    return cells, tuple(kinds), walls


def to_pixel(wx, wy):
    """A world point in the drawing's pixels."""
    return round((wx + HALF_W) * DRAWING[0] / (2 * HALF_W)), round((HALF_H - wy) * DRAWING[1] / (2 * HALF_H))


# ---- the screen in the browser ----

def full_ratio(tab):
    """Whether the canvas is drawn at the page's full pixel ratio (one drawing pixel a device
    pixel), not below it."""
    width, css, ratio = tab.evaluate("(() => { const c = document.getElementById('canvas');"
                                     " return [c.width, c.getBoundingClientRect().width, devicePixelRatio]; })()")
    return abs(width - css * ratio) < 1.5


class Screen:
    """The game's canvas in a tab: its pictures at the drawing's size and touches at world points."""

    def __init__(self, tab, failures):
        self.tab, self.failures = tab, failures
        self.box = tab.game_area()
        left, top, width, height = self.box
        ratio = tab.browser.scale
        self.exact = (abs(width * ratio - DRAWING[0]) < 0.01 and abs(height * ratio - DRAWING[1]) < 0.01
                      and float(left * ratio).is_integer() and float(top * ratio).is_integer())
        # The area drawn at a size the desktop pictures too, on whole device pixels: held against
        # those pictures, pixel for pixel.
        native = (round(width * ratio), round(height * ratio))
        whole = all(abs(v * ratio - round(v * ratio)) < 0.01 for v in self.box)
        self.native = native if not self.exact and whole and native in (PHONE_AREA,) and full_ratio(tab) else None

    def point(self, wx, wy):
        left, top, width, height = self.box
        return left + (wx + HALF_W) / (2 * HALF_W) * width, top + (HALF_H - wy) / (2 * HALF_H) * height

    def tap(self, wx, wy):
        self.tab.tap(*self.point(wx, wy))

    def picture(self):
        """The canvas as the page shows it, at 720 x 1280 (the page's pixels resampled unless the
        canvas is drawn pixel for pixel)."""
        left, top, width, height = self.box
        scale = DRAWING[0] / (width * self.tab.browser.scale)
        clip = {"x": left, "y": top, "width": width, "height": height, "scale": scale}
        data = self.tab.send("Page.captureScreenshot", {"format": "png", "optimizeForSpeed": True, "clip": clip}, timeout=60)
        return Picture.from_png(base64.b64decode(data["data"])).fit(*DRAWING)  # (a clip may round a pixel off)

    def native_picture(self):
        """The area as the canvas draws it, one pixel a device pixel (see self.native)."""
        left, top, width, height = self.box
        clip = {"x": left, "y": top, "width": width, "height": height, "scale": 1}
        data = self.tab.send("Page.captureScreenshot", {"format": "png", "optimizeForSpeed": True, "clip": clip}, timeout=60)
        return Picture.from_png(base64.b64decode(data["data"])).fit(*self.native)

    def off(self, picture, reference, region=None, exact=None):
        """(how many pixels of picture are off the reference's, of how many): see ALLOWED."""
        if region:
            picture, reference = picture.crop(*region), reference.crop(*region)
        pixels = (picture.width - 2) * (picture.height - 2)
        if self.exact if exact is None else exact:
            return picture.differing(reference, EXACT_TOLERANCE, slack=1), pixels
        return picture.outside(reference, RESAMPLED_TOLERANCE), pixels

    def wait_for(self, reference, what, region=None, allowed=ALLOWED, timeout=WAIT, unlike=None):
        """Waits until the canvas shows what the desktop's reference picture shows (in region,
        (x, y, width, height) of the drawing, else all of it); returns the picture. unlike: a
        picture that the matching one must differ from in that region (a caption that must
        have changed)."""
        deadline = time.monotonic() + timeout
        best = None
        take, exact = self.picture, self.exact
        if self.native and hasattr(reference, "at_size"):
            # Held against the desktop's picture at the phone's own size, pixel for pixel.
            k = self.native[0] / DRAWING[0]
            reference = reference.at_size(self.native)
            unlike = unlike.at_size(self.native) if unlike is not None else None
            region = tuple(round(v * k) for v in region) if region else None
            take, exact = self.native_picture, True
        while True:
            picture = take()
            off, pixels = self.off(picture, reference, region, exact)
            limit = max(allowed * pixels, ALLOWED_PIXELS)
            if best is None or off < best[0]:
                best = (off, picture)
            if off <= limit:
                step(f"{what} ({off} of {pixels} off)")
                if unlike is not None and self.off(picture, unlike, region, exact)[0] <= limit:
                    raise AssertionError(f"{what}: the screen shows it, but also what it must have changed from "
                                         f"({self.keep(picture, 'web', unlike)})")
                return picture
            if time.monotonic() > deadline:
                raise AssertionError(f"{what}: not on the screen after {timeout:.0f} s; at best {best[0]} of {pixels} "
                                     f"pixels{' in ' + str(region) if region else ''} are off the desktop's "
                                     f"({self.keep(best[1], 'web', reference)})")
            time.sleep(0.1)

    def keep(self, picture, name, reference=None):
        """Keeps a picture (and the desktop's) for looking at; says where."""
        path = self.failures.path(name)
        picture.save(path)
        if reference is not None:
            desktop = path[:-4] + "-desktop.png"
            reference.save(desktop)
            return f"the screenshot is {path}, the desktop's {desktop}"
        return f"the screenshot is {path}"


def start_page(browser, url, failures):
    """A new tab on the site, its loading picture gone."""
    tab = browser.open(None)
    tab.goto(url)
    step("the page loaded")
    loading_gone(tab)
    step("the game's first frame")
    return Screen(tab, failures)


# ---- the board on the screen ----

class BoardReader:
    """Tells each cell's tile from the colour at its centre: the kinds' colours, a wall's and an
    empty cell's as the desktop draws them in level 1."""
    WALL, EMPTY = "wall", "empty"

    def __init__(self, refs):
        refs.wait()
        self.cells = [[to_pixel(*refs.cells[x][y]) for y in range(model.ROWS)] for x in range(model.COLUMNS)]
        samples = {}
        level = refs.picture("level")
        for x in range(model.COLUMNS):
            for y in range(model.ROWS):
                kind = self.WALL if (x, y) in refs.walls else refs.start_board[x * model.ROWS + y]
                samples.setdefault(kind, []).append(self.colour(level, x, y))
        _, later_board, later_walls = board_of(refs.state("later"))
        later = refs.picture("later")
        for x in range(model.COLUMNS):
            for y in range(model.ROWS):
                if later_board[x * model.ROWS + y] == 0 and (x, y) not in later_walls:
                    samples.setdefault(self.EMPTY, []).append(self.colour(later, x, y))
        check(self.EMPTY in samples, "the desktop's board after the first press has no empty cell to learn its colour from")
        self.colours = {k: tuple(sum(c[i] for c in v) / len(v) for i in range(3)) for k, v in samples.items()}
        for kind, found in samples.items():
            for c in found:
                told = self.tell(c)
                check(told == kind, f"the desktop's cell colour {tuple(round(v) for v in c)} of {kind!r} is told as "
                                    f"{told!r} (the colours {self.colours})")

    def tell(self, colour):
        """The kind whose colour is nearest, if it is clearly nearer than the next (a tile on its
        way, a passing picture over the cell: none)."""
        (first, near), (_, next_near) = sorted(((k, distance(colour, v)) for k, v in self.colours.items()),
                                               key=lambda kv: kv[1])[:2]
        return first if near <= COLOUR_LIMIT and near <= COLOUR_RATIO * next_near else None

    def colour(self, picture, x, y):
        px, py = self.cells[x][y]
        return picture.mean(px - PATCH, py - PATCH, 2 * PATCH + 1, 2 * PATCH + 1)

    def read(self, picture):
        """[x][y] of a kind (1..7), WALL, EMPTY, or None where the colour is none of them."""
        out = []
        for x in range(model.COLUMNS):
            column = []
            for y in range(model.ROWS):
                column.append(self.tell(self.colour(picture, x, y)))
            out.append(column)
        return out


def distance(a, b):
    return sum((p - q) ** 2 for p, q in zip(a, b)) ** 0.5


def board_text(read=None, board=None):
    """Rows top first: kinds, W for a wall, . for an empty cell, ? for a colour of none."""
    rows = []
    for y in range(model.ROWS - 1, -1, -1):
        row = []
        for x in range(model.COLUMNS):
            if read is not None:
                v = read[x][y]
                row.append("?" if v is None else "W" if v == BoardReader.WALL else "." if v == BoardReader.EMPTY else str(v))
            else:
                row.append(str(board[x * model.ROWS + y] or "."))
        rows.append(" ".join(row))
    return rows


def side_by_side(read, board):
    return "\n".join(f"    {a}    |    {b}" for a, b in zip(board_text(read=read), board_text(board=board)))


def mismatches(read, board):
    """The cells where the screen shows something else than the board holds (walls hide theirs)."""
    out = []
    for x in range(model.COLUMNS):
        for y in range(model.ROWS):
            v, k = read[x][y], board[x * model.ROWS + y]
            if v == BoardReader.WALL:
                continue
            if (v == BoardReader.EMPTY and k != 0) or (v != BoardReader.EMPTY and v != k):
                out.append((x, y))
    return out


class Player:
    """Plays level 1 on the screen: reads the board, presses the move the bot's model chooses,
    and holds every board the screen shows to what the model foresaw."""

    def __init__(self, screen, refs):
        self.screen, self.refs = screen, refs
        self.reader = BoardReader(refs)

    def settled(self, walls=None, timeout=15.0, want=None):
        """The board once two reads 0.15 s apart agree on every cell (and, when given, show as
        many walls and the board want); the last read on a timeout."""
        deadline = time.monotonic() + timeout
        last = None
        while True:
            now = self.reader.read(self.screen.picture())
            known = all(v is not None for column in now for v in column)
            wall_count = sum(v == BoardReader.WALL for column in now for v in column)
            if known and now == last and (walls is None or wall_count == walls) and (want is None or not mismatches(now, want)):
                return now
            if time.monotonic() > deadline:
                return now
            last = now
            time.sleep(0.15)

    def press(self, cell, before):
        """Taps a cell and waits for the board to answer; a tap before play opens (the walls'
        drop) goes unanswered and is given again."""
        wx, wy = self.refs.cells[cell[0]][cell[1]]
        for _ in range(4):
            self.screen.tap(wx, wy)
            # (a press answers in 0.3 s; where a picture takes a second, as in a browser whose
            # screenshots are of the whole screen, three of them)
            deadline, reads = time.monotonic() + 1.5, 0
            while time.monotonic() < deadline or reads < 3:
                reads += 1
                if self.reader.read(self.screen.picture()) != before:
                    return
                time.sleep(0.1)
        raise AssertionError(f"four taps on cell {cell} (page point {self.screen.point(wx, wy)}) changed nothing on the board")

    def play(self):
        """Plays to the target by the bot's plan; (presses, score) as the model counts them. The plan is made once, from the board the screen shows (the cells under the walls
        are the desktop's: the level's first board is the same everywhere); the board shown after
        every press must be the one the model foresaw (as the bot would plan again otherwise)."""
        refs = self.refs
        board = refs.start_board
        read = self.settled(walls=len(refs.walls), want=board)
        wrong = mismatches(read, board)
        walls = sum(v == BoardReader.WALL for column in read for v in column)
        if walls != len(refs.walls) or wrong:
            raise AssertionError(f"level 1 does not show the desktop's board with {len(refs.walls)} walls (screen | desktop), "
                                 f"cells {wrong} differ:\n{side_by_side(read, board)}\n"
                                 f"({self.screen.keep(self.screen.picture(), 'board')})")
        step("level 1's board is shown")
        plan, _, reaches = model.search(board, 0, refs.target, refs.passes)
        check(reaches, f"the model finds no way to the target {refs.target} from the board shown")
        score = 0
        for n, cell in enumerate(plan, 1):
            self.press(cell, read)
            board, points = model.play(board, cell, refs.passes)
            score += points
            if n == len(plan):
                break  # the target is reached: the coin shower takes the board
            read = self.settled(want=board)
            step(f"press {n} on {cell}: the board settled")
            wrong = mismatches(read, board)
            if wrong:
                raise AssertionError(f"after press {n} of {plan} on cell {cell} the board shown is not the one the "
                                     f"model foresaw (screen | model), cells {wrong} differ:\n{side_by_side(read, board)}\n"
                                     f"({self.screen.keep(self.screen.picture(), 'board')})")
        return plan, score


# ---- regions of the desktop's scenes ----

def label_region(dump, name, width, height):
    """A box of the drawing around the object name of a dump."""
    x, y = to_pixel(*world_of(dump, name))
    return (x - width // 2, y - height // 2, width, height)


class GameSite:
    def __init__(self, site, binary):
        self.site, self.binary = site, binary
        self.refs = None
        self.failures = Failures()

    def set_up(self):
        self.refs = References(self.binary)

    def tear_down(self):
        if self.refs:
            self.refs.close()

    def home(self, browser, url, exact=False):
        """A first visit: the policy question, ACCEPT tapped, the home screen (all of it at rest
        where exact, else its level button)."""
        return self.accept_policy(start_page(browser, url, self.failures), exact)

    def accept_policy(self, screen, exact=False):
        """On a first visit's screen: the policy question, ACCEPT tapped, the home screen."""
        refs = self.refs
        screen.wait_for(refs.picture("policy"), "the policy question")
        screen.tap(*world_of(refs.state("policy"), "acceptbtn"))
        check(screen.exact == exact, f"the canvas at {screen.box} is {'not ' if exact else ''}drawn pixel for pixel")
        if exact:
            screen.wait_for(refs.picture("home"), "the home screen after ACCEPT, pixel for pixel", allowed=0.00002)
        else:
            screen.wait_for(refs.picture("home"), "the home screen's level button after ACCEPT",
                            region=label_region(refs.state("home"), "levelbtn", 440, 140))
        return screen

    def play_level_one(self, screen):
        """From the home screen: the level button, level 1 played to its passed panel."""
        refs = self.refs
        screen.tap(*world_of(refs.state("home"), "levelbtn"))
        presses, score = Player(screen, refs).play()
        passed = refs.state("passed")
        check((presses, score) == (refs.plan, refs.plan_score),
              f"the screen's board led to presses {presses} (score {score}), the desktop's to {refs.plan} ({refs.plan_score})")
        # The panel's ribbon and its buttons (the fireworks over them differ from run to run).
        ribbon = label_region(passed, "levelpassedtext", 420, 70)
        screen.wait_for(refs.picture("passed"), "the level-passed panel", region=ribbon, allowed=0.1)
        buttons = (label_region(passed, "domoytext", 220, 70), label_region(passed, "daleetext", 220, 70))
        for region in buttons:
            screen.wait_for(refs.picture("passed"), "the level-passed panel's buttons", region=region, allowed=0.1)

    def level_two_home(self, screen, what, whole=True):
        """The home screen of a player who passed level 1: LEVEL 2 on its button, the pass's
        coins and best score, each told apart from the first home screen's (and, when whole, all
        of the screen at rest as the desktop's)."""
        refs = self.refs
        home2, home = refs.state("home2"), refs.picture("home")
        for name, caption in (("textlevel", "the level button's LEVEL 2"), ("textmoney", "the coins of the pass"),
                              ("textrecord", "the best score of the pass")):
            screen.wait_for(refs.picture("home2"), f"{what}: {caption}", region=label_region(home2, name, 240, 60),
                            unlike=home)
        if whole:
            screen.wait_for(refs.picture("home2"), f"{what}: the home screen")

    def test_first_visit_home_and_back_key(self):
        """Pixel for pixel (360 x 640 at ratio 2): the policy question, ACCEPT, the home screen as
        the desktop draws it; the back key and Escape open the exit question and close it; its
        "Exit" shows the card that invites the player back, whose tap starts the game again."""
        refs = self.refs
        with StaticServer(self.site) as server, Browser(**EXACT) as browser:
            screen = self.home(browser, server.url, exact=True)
            exit_question, home = refs.picture("exit"), refs.picture("home")
            region = label_region(refs.state("exit"), "voprostext", 440, 300)
            for opener, closer in ((screen.tab.back, lambda: screen.tab.key("Escape")),
                                   (lambda: screen.tab.key("Escape"), screen.tab.back)):
                opener()
                screen.wait_for(exit_question, "the exit question", region=region)
                closer()
                screen.wait_for(home, "the home screen again, the exit question gone")
            # "Exit" cannot close the tab: it stores, and a card invites the player back; a tap on
            # the card starts the game again, which comes back to the same home screen.
            screen.tab.back()
            screen.wait_for(exit_question, "the exit question", region=region)
            screen.tap(*world_of(refs.state("exit"), "exitbtn"))
            screen.tab.wait_for("document.getElementById('card').classList.contains('shown')", what="the card after the exit")
            card = screen.tab.evaluate("document.getElementById('card-title').textContent + ' / ' + "
                                       "document.getElementById('card-text').textContent")
            check(card == "See you soon! / Tap to play again", f"the card after the exit says {card!r}")
            box = screen.tab.element_box("#card")
            start = browser.event_count()
            screen.tab.tap(box[0] + box[2] / 2, box[1] + box[3] / 2)
            screen.tab.wait_load(start)
            loading_gone(screen.tab)
            screen.wait_for(home, "the home screen after the card's tap")

    def test_a_phone_held_sideways_shows_its_card_and_a_tablet_the_game(self):
        """A phone held sideways: a card to turn it upright over the game held still (the start
        scene's three seconds do not run out under it); upright, the game goes on. A tablet held
        sideways shows the game, its backdrops out to the page's edges."""
        refs = self.refs
        shown = "document.getElementById('turn').classList.contains('shown')"
        with StaticServer(self.site) as server, Browser(width=844, height=390, scale=3) as browser:
            tab = start_page(browser, server.url, self.failures).tab
            tab.wait_for(shown, what="the card to turn the phone upright")
            text = tab.evaluate("document.getElementById('turn-text').textContent")
            check(text == "Turn your phone upright", f"the card says {text!r}")
            time.sleep(4)
            tab.set_viewport(390, 844)
            tab.wait_for("!" + shown, what="the card to go once the phone is upright")
            screen = Screen(tab, self.failures)
            policy = refs.picture("policy")
            off, pixels = screen.off(screen.picture(), policy)
            check(off > 0.05 * pixels, "the policy question came while the phone was held sideways")
            screen.wait_for(policy, "the policy question once the phone is upright")
            tab.set_viewport(1180, 820, 2)
            screen = eventually(lambda: Screen(tab, self.failures), lambda s: s.box[2] > 400)
            check(not tab.evaluate(shown), "a tablet held sideways shows the card")
            # (drawn at 1.28 times the desktop's size there: its texts differ at more edges)
            screen.wait_for(policy, "the policy question on a tablet held sideways", allowed=0.01)
            # Beside the 9:16 area: the backdrop's sky, not black bands.
            for x in (2, 1170):
                data = tab.send("Page.captureScreenshot", {"format": "png", "clip": {"x": x, "y": 0, "width": 8, "height": 820, "scale": 1}})
                side = Picture.from_png(base64.b64decode(data["data"]))
                r, g, b = side.mean(0, 0, side.width, side.height)[:3]
                check(b > 80, f"beside the game at x {x} the page shows rgb({r:.0f}, {g:.0f}, {b:.0f}), not the backdrop")

    def test_level_one_passed_then_reload_and_offline_reload(self):
        """Level 1 played by touches to its passed panel; a reload finds LEVEL 2 and the coins;
        with the host gone, a reload starts the game on that home screen."""
        with StaticServer(self.site) as server, Browser(**PHONE) as browser:
            screen = self.home(browser, server.url)
            worker_controls(screen.tab)
            self.play_level_one(screen)
            screen.tab.reload()
            loading_gone(screen.tab)
            self.level_two_home(screen, "after a reload on the passed panel")
            server.stop()
            check(not host_answers(server.url), "the host still answers")
            screen.tab.reload()
            loading_gone(screen.tab)
            self.level_two_home(screen, "offline, reloaded", whole=False)

    def test_level_one_passed_then_tab_closed_and_offline_tab(self):
        """Level 1 passed; the tab closed on the passed panel; a new tab shows LEVEL 2, and so
        does a new tab opened when the host is gone."""
        with StaticServer(self.site) as server, Browser(**PHONE) as browser:
            screen = self.home(browser, server.url)
            worker_controls(screen.tab)
            self.play_level_one(screen)
            screen.tab.close()
            screen = start_page(browser, server.url, self.failures)
            self.level_two_home(screen, "a new tab after the passed panel's tab was closed")
            screen.tab.close()
            server.stop()
            check(not host_answers(server.url), "the host still answers")
            screen = start_page(browser, server.url, self.failures)
            self.level_two_home(screen, "offline, in a new tab", whole=False)


def main():
    site = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web", "site"))
    binary = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build", "quellivox"))
    suite = GameSite(site, binary)
    try:
        return run_suite("game_test", suite, site, "scripts/web --build-only", parallel=True)
    finally:
        suite.tear_down()


if __name__ == "__main__":
    sys.exit(main())
