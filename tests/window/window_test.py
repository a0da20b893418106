#!/usr/bin/env python3
"""The game in a real window under Xvfb, driven by real X mouse and key events (xdotool).

    python3 tests/window/window_test.py BUILD/quellivox

The game runs a script in real time that writes a state dump each time this test asks for one
(the test creates the file go-N, the game answers with dump-N.json), so the test sees exactly
what each click did. It clicks the home screen's level button, waits for the level to open,
presses a group on the board, sends the back key (the pause panel opens, and closes on a second
back key), then turns the window to landscape and checks
that a click still lands on what is under the pointer: the letterboxed picture must map back to
the same world point. It then plays the level to its pass and destroys the window from outside
in the coin shower (xdotool windowclose): the game must store the next level and every coin of
the pass and end with exit code 0; a second run has its X connection cut (xkill) and must end
with exit code 0 too. Exits 77 (skipped) with a message where Xvfb or xdotool cannot run.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
HALF_W, HALF_H = 3.6, 6.4  # the world units the camera shows, centred on the origin
LEVEL_BUTTON = "levelbtn"  # the home screen's button into the next level
# Waits are counted in the game's frames (its panels move a fixed step a frame), so a slow
# machine or a sanitizer build only takes longer; the whole test gives up after DEADLINE seconds
# (about 20 s are usual).
DEADLINE = 420.0


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


def fail(why):
    print("FAILED: " + why)
    sys.exit(1)


class Run:
    def __init__(self, binary):
        self.binary = os.path.abspath(binary)
        self.tmp = tempfile.mkdtemp(prefix="quellivox-window-")
        self.xvfb = None
        self.game = None
        self.display = None
        self.asked = 0
        self.started = time.monotonic()

    # ---- processes ----

    def start_xvfb(self):
        for tool in ("Xvfb", "xdotool"):
            if not shutil.which(tool):
                skip("%s is not installed (scripts/setup installs xvfb and xdotool)" % tool)
        r, w = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(w), "-screen", "0", "1080x1920x24", "-nolisten", "tcp"],
                pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        except OSError as e:
            skip("Xvfb cannot start here: %s" % e)
        os.close(w)
        number = b""
        deadline = time.monotonic() + 10
        os.set_blocking(r, False)
        while time.monotonic() < deadline and not number.endswith(b"\n"):
            if self.xvfb.poll() is not None:
                skip("Xvfb cannot start here: %s" % self.xvfb.stderr.read().decode(errors="replace").strip()[-300:])
            try:
                chunk = os.read(r, 64)
                number += chunk
                if not chunk:
                    time.sleep(0.05)
            except BlockingIOError:
                time.sleep(0.05)
        os.close(r)
        if not number.strip():
            skip("Xvfb did not report a display within 10 s")
        self.display = ":" + number.decode().strip()

    def start_game(self):
        data = os.path.join(self.tmp, "data")
        os.makedirs(data)
        # A player who has accepted the policy and starts at level 1.
        with open(os.path.join(data, "player-state.json"), "w") as f:
            json.dump({"POLICY": "OFF", "LEVEL": 1}, f)
        script = os.path.join(self.tmp, "window.txt")
        with open(script, "w") as f:
            for n in range(1, 3000):
                f.write("wait-file %s\ndump %s\n" % (self.path("go-%d" % n), self.path("dump-%d.json" % n)))
        env = dict(os.environ)
        env.update({"DISPLAY": self.display, "SDL_VIDEODRIVER": "x11", "SDL_AUDIODRIVER": "dummy",
                    "SDL_RENDER_DRIVER": "software"})
        env.pop("WAYLAND_DISPLAY", None)
        # No session bus here: without an address libdbus forks a helper to find one, and a fork of
        # the (sanitizer-built) game can hang in its allocator. An address that cannot be reached
        # makes it give up at once.
        env.setdefault("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quellivox-no-bus")
        self.log = open(self.path("game.log"), "w")
        self.game = subprocess.Popen([self.binary, "--script", script, "--data-dir", data, "--lang", "EN"], env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT)

    def xdo(self, *args):
        env = dict(os.environ, DISPLAY=self.display)
        r = subprocess.run(["xdotool"] + [str(a) for a in args], env=env, capture_output=True, text=True, timeout=10)
        if r.returncode != 0:
            fail("xdotool %s: %s" % (" ".join(map(str, args)), r.stderr.strip()))
        return r.stdout

    def stop(self):
        for p in (self.game, self.xvfb):
            if p and p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # ---- talking to the game ----

    def path(self, name):
        return os.path.join(self.tmp, name)

    def check_time(self):
        if time.monotonic() - self.started > DEADLINE:
            fail("the test took longer than %d s" % DEADLINE)
        if self.game and self.game.poll() is not None:
            self.log.flush()
            fail("the game ended (exit %s): %s" % (self.game.returncode, open(self.path("game.log")).read()[-2000:]))

    def dump(self):
        """Asks the game for a state dump and waits for it."""
        self.asked += 1
        open(self.path("go-%d" % self.asked), "w").close()
        target = self.path("dump-%d.json" % self.asked)
        while not os.path.exists(target):
            self.check_time()
            time.sleep(0.05)
        with open(target) as f:
            return json.load(f)

    def until(self, what, cond, frames):
        """Dumps until cond holds; fails once the game has run `frames` frames without it."""
        first = None
        while True:
            d = self.dump()
            if cond(d):
                return d
            first = d["frame"] if first is None else first
            if d["frame"] - first > frames:
                fail("waited %d frames for %s; the game is in scene %s" % (frames, what, d.get("scene")))
            time.sleep(0.25)

    def window(self):
        out = self.xdo("search", "--sync", "--name", "Quellivox").split()
        if not out:
            fail("no window named Quellivox")
        wid = out[0]
        geo = dict(line.split("=", 1) for line in self.xdo("getwindowgeometry", "--shell", wid).split())
        return wid, int(geo["WIDTH"]), int(geo["HEIGHT"])

    def pixel(self, w, h, x, y):
        ppu = min(w / (2 * HALF_W), h / (2 * HALF_H))
        return round(w / 2 + x * ppu), round(h / 2 - y * ppu)

    def drag_world(self, wid, w, h, start, end, steps=6):
        """A real drag with the left button held, from one world point to another."""
        sx, sy = self.pixel(w, h, *start)
        ex, ey = self.pixel(w, h, *end)
        self.xdo("mousemove", "--window", wid, sx, sy)
        self.xdo("mousedown", "1")
        for i in range(1, steps + 1):
            time.sleep(0.05)
            self.xdo("mousemove", "--window", wid, sx + (ex - sx) * i // steps, sy + (ey - sy) * i // steps)
        time.sleep(0.1)
        self.xdo("mouseup", "1")
        return ex, ey

    def click_world(self, wid, w, h, x, y):
        """A real left click where world point (x, y) is drawn in a w x h window (letterboxed)."""
        ppu = min(w / (2 * HALF_W), h / (2 * HALF_H))
        px, py = round(w / 2 + x * ppu), round(h / 2 - y * ppu)
        self.xdo("mousemove", "--window", wid, px, py)
        self.xdo("click", "1")
        return px, py


# ---- reading dumps ----

def objects(d):
    return {o["id"]: o for o in d["objects"]}


def behaviour(d, cls):
    for o in d["objects"]:
        b = o.get("behaviours", {}).get(cls)
        if b is not None and o["active"]:
            return b
    return None


def named(d, name):
    for o in d["objects"]:
        if o["name"] == name and o["active"]:
            return o
    return None


def play_open(d):
    gs, ps = behaviour(d, "GameScript"), behaviour(d, "PanelScript")
    return d["scene"] == "Game" and gs and ps and gs["zstop"] and ps["clickbool"] and not ps["startgamebool"]


def settled(d):
    gs = behaviour(d, "GameScript")
    flags = ("probool", "prov", "startbool", "state", "movex", "movepro", "movepro2", "state2", "movepro3",
             "movepro4", "movepro5")
    if any(gs[f] for f in flags) or not behaviour(d, "PanelScript")["clickbool"]:
        return False
    names = board_names(d)
    for x in range(10):
        for y in range(10):
            if names[x][y] in ("0", "8") or (y > 0 and names[x][y] != "9" and names[x][y - 1] == "9"):
                return False
    return True


def board_names(d):
    by_id = objects(d)
    grid = behaviour(d, "GameScript")["gemstile"]
    return [[by_id[i]["name"] if i in by_id else "null" for i in col] for col in grid]


def group_to_press(d, avoid=()):
    """The lowest-leftmost cell of the largest group (the marking then reaches all of it)."""
    names = board_names(d)
    seen, best = set(), []
    for x in range(10):
        for y in range(10):
            k = names[x][y]
            if (x, y) in seen or k not in "1234567" or len(k) != 1:
                continue
            group, todo = [], [(x, y)]
            seen.add((x, y))
            while todo:
                cx, cy = todo.pop()
                group.append((cx, cy))
                for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                    if 0 <= nx < 10 and 0 <= ny < 10 and (nx, ny) not in seen and names[nx][ny] == k:
                        seen.add((nx, ny))
                        todo.append((nx, ny))
            if 2 <= len(group) <= 8 and len(group) > len(best):
                best = group
    if not best:
        fail("the board has no group to press")
    cell = min(best, key=lambda c: (c[1], c[0]))
    return cell, len(best)


def points(n):
    return n * (45 if n >= 9 else 5 * n)


def cell_world(d, x, y):
    cid = behaviour(d, "GameScript")["gemstile"][x][y]
    return objects(d)[cid]["position"][:2]


def score(d):
    return behaviour(d, "ScoreScript")["newscore"]


def press_group(run, wid, w, h, what):
    d = run.until("the board to settle", lambda d: settled(d), 900)
    (x, y), n = group_to_press(d)
    before = score(d)
    wx, wy = cell_world(d, x, y)
    px, py = run.click_world(wid, w, h, wx, wy)
    d = run.until("the group at cell (%d, %d) to score (%s, clicked at pixel %d, %d)" % (x, y, what, px, py),
                  lambda d: score(d) != before, 300)
    d = run.until("the board to settle", settled, 900)
    got = score(d) - before
    if got != points(n):
        fail("%s: the click at pixel (%d, %d) over cell (%d, %d) scored %d, not the %d of its group of %d" % (
            what, px, py, x, y, got, points(n), n))
    print("%s: cell (%d, %d), a group of %d, clicked at pixel (%d, %d): +%d" % (what, x, y, n, px, py, got))


def largest_group(d):
    """The lowest-leftmost cell of the largest group of any size, or None."""
    names = board_names(d)
    seen, best = set(), []
    for x in range(10):
        for y in range(10):
            k = names[x][y]
            if (x, y) in seen or len(k) != 1 or k not in "1234567":
                continue
            group, todo = [], [(x, y)]
            seen.add((x, y))
            while todo:
                cx, cy = todo.pop()
                group.append((cx, cy))
                for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                    if 0 <= nx < 10 and 0 <= ny < 10 and (nx, ny) not in seen and names[nx][ny] == k:
                        seen.add((nx, ny))
                        todo.append((nx, ny))
            if len(group) >= 2 and len(group) > len(best):
                best = group
    return min(best, key=lambda c: (c[1], c[0])) if best else None


def play_to_pass(run, wid, w, h):
    """Clicks the largest group, again and again, until the level is passed."""
    for _ in range(60):
        d = run.until("the board to settle or the level to pass",
                      lambda d: behaviour(d, "GameScript")["levelpassed"] or settled(d), 900)
        if behaviour(d, "GameScript")["levelpassed"]:
            return d
        cell = largest_group(d)
        if cell is None:
            fail("no group left on the board at score %d" % score(d))
        before = score(d)
        run.click_world(wid, w, h, *cell_world(d, *cell))
        run.until("the click on cell (%d, %d) to score" % cell, lambda d: score(d) != before, 300)
    fail("the level was not passed in 60 clicks")


def coins_of_the_pass(d):
    """The level's coins once the coin shower is over: counted, in flight and still to come."""
    gs = behaviour(d, "GameScript")
    by_id = objects(d)
    tiles = [by_id[i] for col in gs["gemstile2"] for i in col if i in by_id]
    flying = [o for o in d["objects"] if o["name"] == "newmoney" and "MoneyScript" in o.get("behaviours", {})]
    return gs["money"] + sum(1 for t in tiles if t["name"] != "null2") + len(flying)


def wait_exit(run, what):
    try:
        code = run.game.wait(timeout=15)
    except subprocess.TimeoutExpired:
        fail("the game did not end after %s" % what)
    run.log.flush()
    if code != 0:
        fail("the game ended with exit code %d after %s: %s" % (code, what, open(run.path("game.log")).read()[-1500:]))


def stored(run):
    with open(os.path.join(run.tmp, "data", "player-state.json")) as f:
        return json.load(f)


def connection_cut():
    """xkill cuts the game's connection to the X server: it stores and ends with exit code 0."""
    if not shutil.which("xkill"):
        print("xkill: not installed (scripts/setup installs x11-utils), left out")
        return
    run = Run(sys.argv[1])
    try:
        run.start_xvfb()
        run.start_game()
        run.until("the home screen", lambda d: d["scene"] == "Houmegame" and named(d, LEVEL_BUTTON), 900)
        wid, _, _ = run.window()
        env = dict(os.environ, DISPLAY=run.display)
        subprocess.run(["xkill", "-id", wid], env=env, capture_output=True, timeout=10)
        wait_exit(run, "xkill")
        if stored(run).get("POLICY") != "OFF":
            fail("the store after xkill is not the game's: %s" % stored(run))
        print("xkill: the game stored and ended with exit code 0")
    finally:
        run.stop()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    run = Run(sys.argv[1])
    try:
        run.start_xvfb()
        run.start_game()
        d = run.until("the home screen", lambda d: d["scene"] == "Houmegame" and named(d, LEVEL_BUTTON), 900)
        wid, w, h = run.window()
        print("window %s: %d x %d" % (wid, w, h))

        # The back key on the home screen slides the exit question in; its stay button sends it away.
        run.xdo("windowfocus", "--sync", wid)
        run.xdo("key", "Escape")
        home = lambda d: behaviour(d, "HoumeGameScript") or {}
        d = run.until("the exit question", lambda d: home(d).get("endvalue") == 2, 300)
        sx, sy = named(d, "houmebtn")["position"][:2]
        run.click_world(wid, w, h, sx, sy)
        d = run.until("the exit question to go", lambda d: home(d).get("endvalue") == 5 and not home(d).get("endbool"), 300)
        print("back key: the exit question came and went with a click on its stay button")

        # Into a level through the home screen's button.
        bx, by = named(d, LEVEL_BUTTON)["position"][:2]
        run.click_world(wid, w, h, bx, by)
        d = run.until("the level to open for play", play_open, 1500)
        print("level open at frame %d" % d["frame"])

        # A group press on the board.
        press_group(run, wid, w, h, "portrait")

        # A drag with the real mouse: the six-gem piece from its icon onto the board (the piece
        # rides one unit above the pointer) turns the tiles under it into "6".
        d = run.until("the board to settle", settled, 900)
        icon = named(d, "sixgemsimg")
        if icon:
            stock = d["store"].get("quantity2", 3)
            tx, ty = cell_world(d, 5, 2)
            px, py = run.drag_world(wid, w, h, icon["position"][:2], (tx, ty - 1))
            d = run.until("the six-gem piece to take (dropped at pixel %d, %d)" % (px, py), lambda d: any(
                n == "6" for col in board_names(d) for n in col) and d["store"].get("quantity2") == stock - 1, 300)
            print("six-gem piece dragged onto cell (5, 2): %d tiles turned" % sum(
                n == "6" for col in board_names(d) for n in col))

        # The back key, through the window system.
        since = run.dump()["frame"]
        run.xdo("windowfocus", "--sync", wid)
        run.xdo("key", "Escape")
        d = run.until("the back key to arrive", lambda d: any(
            e["kind"] == "key" and e["detail"] == "back" and e["frame"] >= since for e in d["events"]), 120)
        print("back key arrived in scene %s" % d["scene"])
        d = run.until("the pause panel to open", lambda d: behaviour(d, "PauseScript")["value"] == 3, 120)
        print("the back key opened the pause panel")
        # The back key again closes it, and the board takes presses again.
        run.xdo("key", "Escape")
        run.until("the pause panel to close", lambda d: not behaviour(d, "PauseScript")["bb"], 120)
        print("a second back key closed it")

        # Landscape: the picture is letterboxed; a click must still land on what it shows.
        run.xdo("windowsize", "--sync", wid, 1280, 720)
        time.sleep(0.5)
        wid, w, h = run.window()
        if w <= h:
            fail("the window did not turn to landscape (%d x %d)" % (w, h))
        print("window now %d x %d" % (w, h))
        press_group(run, wid, w, h, "landscape")
        hint = named(run.dump(), "handimg")
        if hint:
            hx, hy = hint["position"][:2]
            run.click_world(wid, w, h, hx, hy)
            run.until("the hint to be dismissed", lambda d: d["store"].get("MESSENG") == "NO", 300)
            print("hint bubble dismissed by a click in landscape")

        # The level played to its pass; in the coin shower the window is destroyed from outside:
        # that is a close, which stores the next level and every coin of the pass.
        d = play_to_pass(run, wid, w, h)
        d = run.until("the coin shower", lambda d: not behaviour(d, "PanelScript")["level_on"] and any(
            o["name"] == "newmoney" for o in d["objects"]), 300)
        coins = coins_of_the_pass(d)
        run.xdo("windowclose", wid)
        wait_exit(run, "xdotool windowclose")
        state = stored(run)
        if state.get("LEVEL") != 2 or state.get("MONEY") != coins:
            fail("after the window was destroyed in the coin shower the store holds LEVEL %s and MONEY %s, not 2 and %d"
                 % (state.get("LEVEL"), state.get("MONEY"), coins))
        print("window destroyed in the coin shower: exit code 0, LEVEL 2 and the %d coins of the pass stored" % coins)
    finally:
        run.stop()
    connection_cut()
    print("PASSED in %.1f s" % (time.monotonic() - run.started))


if __name__ == "__main__":
    main()
