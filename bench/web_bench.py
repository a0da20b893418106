#!/usr/bin/env python3
"""Measures the browser build (scripts/web --build-only) against its budgets in Debian's headless
Chromium at a phone's viewport (390 x 844 CSS px, pixel ratio 3, touch), from a local plain server:

  download       every file a first visit fetches (as the server's log lists them), plain, gzip -9
                 and brotli (quality 11), against 6 MB compressed (aim 3 MB)
  first picture  navigation to the game's first picture (the page's loading picture starts to fade:
                 the program called Module.firstFrame()), in a fresh profile and on later visits
                 (the service worker's copy), medians of several runs, against 1.0 s / 0.5 s
  still CPU      the page's renderer process (and the GPU process, the compositor) on the policy,
                 the home screen (music on, then switched off in its settings panel: the panel,
                 then the home screen again) and a level left still without music, against 1 %
                 of a core (0.5 % without music; the home screen against the rectangle's floor),
                 with the frame callbacks, timers and pictures a second and the sound's state;
                 beside the floors in the same browser: a blank page, a canvas of the game's
                 size drawn once, and one 240 x 80 rectangle moving 30 times a second (asking a
                 frame callback at every display frame, and only for the frames it draws)
  busy frames    the browser's frame callbacks (the game's frames, drawing and the work between
                 frames) from a DevTools trace at a level's start and during the coin shower of
                 its pass, longest and 95th percentile, against 8 ms
  memory         the wasm memory's size in each scene reached, against 96 MiB
  mobile         first visits on Lighthouse's mobile profile (DevTools: a 150 ms round trip,
                 1.6 Mbit/s down, 750 kbit/s up, the CPU slowed 4 times) from a host that
                 compresses (serve.py --compress): the loading picture against 0.3 s, the game's
                 first picture against 2.5 s, when the wasm and the assets are in, the bytes
                 sent; and a second visit (the service worker's copy) against 0.5 s

    bench/web_bench.py [--site build-web/site] [--runs 5] [--visits 2] [--idle 5] [--only PARTS]
                       [--mobile-runs 3] [--label TEXT] [--json FILE] [--shots DIR]

PARTS: download,start,mobile,play (play: the scenes, still CPU, busy frames, memory). The page is driven
as a player would (taps on the policy's ACCEPT, the home screen's level button, the level's groups
as the bot's beam search plans them from the board seen, until it is passed) and read through
evaluate only (its canvas's pixels, the performance timeline, the size of the wasm memory). Prints
a table ("over budget" where a figure is), appends one JSON record to --json; never fails on a
figure. About 2 minutes.
"""
import argparse
import colorsys
import glob
import gzip
import json
import os
import shutil
import statistics
import subprocess
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import board_model as model  # noqa: E402
from browser import Browser, BrowserError, StaticServer, find_chromium  # noqa: E402

MB = 1000 * 1000
MiB = 1 << 20
BUDGET = {
    "download_bytes": 6 * MB, "download_aim_bytes": 3 * MB,
    "first_cold_ms": 1000, "first_warm_ms": 500,
    "mobile_loading_ms": 300, "mobile_first_ms": 2500, "mobile_second_ms": 500,
    "still_cpu_pct": 1.0, "busy_frame_ms": 8.0, "heap_bytes": 96 * MiB,
}

# --- the page, read through evaluate ---

# Put into every document before the page's own script: the moment the loading picture is told to
# go (the page does that in Module.firstFrame(), after the program's first picture) as a mark.
FIRST_PICTURE_MARK = """
new MutationObserver(function (changes, observer) {
  var loading = document.getElementById("loading");
  if (loading && loading.classList.contains("gone")) {
    performance.mark("qv-first-picture");
    observer.disconnect();
  }
}).observe(document, {subtree: true, attributes: true, attributeFilter: ["class"]});
// Pictures shown on a canvas: the tasks that put pixels on one (a picture may take several rects).
(function () {
  var proto = CanvasRenderingContext2D.prototype, put = proto.putImageData, open = false;
  window.__qvDrawn = 0;
  proto.putImageData = function () {
    if (!open) {
      open = true;
      window.__qvDrawn++;
      queueMicrotask(function () { open = false; });
    }
    return put.apply(this, arguments);
  };
})();
"""

# The page's sound: its context's state and the voices playing (not paused, turned up), or null.
AUDIO = """(function () {
  var a = window.Module && Module.qvAudio;
  if (!a || !a.context) return null;
  var n = 0;
  for (var k in a.voices) if (!a.voices[k].paused && a.voices[k].gain.gain.value > 0) n++;
  return {state: a.context.state, voices: n};
})()"""

# The floors: plain pages in the same browser, watched as the game is. A canvas of the game's
# drawing size (720 x 1280) laid out as the game's 9:16 box; drawn once, or with one 240 x 80
# rectangle moving 30 times a second: asking the display's frame callback at every display frame
# and drawing at every other (the usual way to write it), or only for the frames it draws (a
# timer between).
FLOOR_PAGE = """<!doctype html><title>floor</title><meta name=viewport content="width=device-width">
<style>html,body{margin:0;background:#000;height:100%}canvas{display:block;margin:auto;height:100%;aspect-ratio:9/16}</style>
<canvas id=c width=720 height=1280></canvas><script>
var c = document.getElementById("c"), g = c.getContext("2d", {alpha: false}), drawn = 0;
var sky = g.createLinearGradient(0, 0, 0, 1280);
sky.addColorStop(0, "#3a6fd8"); sky.addColorStop(1, "#1b2a6b");
g.fillStyle = sky; g.fillRect(0, 0, 720, 1280);
window.__qvDrawn = 0;
function rect(t) {
  var x = 240 + 200 * Math.sin(t / 700);
  g.fillStyle = sky; g.fillRect(0, 600, 720, 80);
  g.fillStyle = "#5c5"; g.fillRect(x, 600, 240, 80);
  window.__qvDrawn++;
}
var mode = "MODE", last = -1e9;
if (mode === "every") {
  var frame = function (t) { if (t - last >= 1000 / 30 - 4) { last = t; rect(t); } requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
} else if (mode === "drawn") {
  var due = performance.now();
  var drawnFrame = function (t) {
    rect(t);
    // The next picture's time; the timer asks for the display frame a little before it.
    due = Math.max(due + 1000 / 30, performance.now() + 1000 / 60);
    setTimeout(function () { requestAnimationFrame(drawnFrame); }, Math.max(0, due - performance.now() - 4));
  };
  requestAnimationFrame(drawnFrame);
}
</script>"""
FLOORS = (("blank page", None), ("one canvas drawn once", "once"),
          ("240 x 80 rectangle 30/s, a frame callback every display frame", "every"),
          ("240 x 80 rectangle 30/s, frame callbacks only to draw", "drawn"))

START_TIMES = """new Promise(function (done) {
  function read() {
    var mark = performance.getEntriesByName("qv-first-picture", "mark")[0];
    if (!mark) return false;
    var paint = performance.getEntriesByName("first-contentful-paint")[0];
    var res = function (ending) {
      var r = performance.getEntriesByType("resource").filter(function (e) { return e.name.endsWith(ending); })[0];
      return r ? r.responseEnd : null;
    };
    var nav = performance.getEntriesByType("navigation")[0];
    done({first: mark.startTime, paint: paint ? paint.startTime : null, page: nav ? nav.responseEnd : null,
          wasm: res(".wasm"), data: res(".data"), js: res("/quellivox.js"),
          controlled: !!navigator.serviceWorker && !!navigator.serviceWorker.controller});
    return true;
  }
  if (!read()) new PerformanceObserver(function (list, observer) { if (read()) observer.disconnect(); }).observe({type: "mark"});
})"""

HEAP = ("(typeof wasmMemory !== 'undefined' ? wasmMemory.buffer.byteLength"
        " : typeof HEAP8 !== 'undefined' ? HEAP8.length : (Module.HEAP8 ? Module.HEAP8.length : null))")

# The mean colour of the saturated, bright pixels of small squares of the canvas (centres and
# half-size as fractions of its width and height), and the share of such pixels.
PATCHES = """(function (centres, half) {
  var c = document.getElementById("canvas"), g = c.getContext("2d");
  var hw = Math.max(1, Math.round(half * c.width)), out = [];
  for (var i = 0; i < centres.length; ++i) {
    var x = Math.round(centres[i][0] * c.width) - hw, y = Math.round(centres[i][1] * c.height) - hw;
    var d = g.getImageData(x, y, 2 * hw, 2 * hw).data, r = 0, gr = 0, b = 0, n = 0, all = 0;
    for (var p = 0; p < d.length; p += 8) {
      var R = d[p], G = d[p + 1], B = d[p + 2], hi = Math.max(R, G, B), lo = Math.min(R, G, B);
      all++;
      if (hi > 115 && hi - lo > 0.4 * hi) { r += R; gr += G; b += B; n++; }
    }
    out.push(n ? [r / n, gr / n, b / n, n / all] : [0, 0, 0, 0]);
  }
  return out;
})"""

PIXELS = """(function (points) {
  var c = document.getElementById("canvas"), g = c.getContext("2d");
  return points.map(function (p) {
    var d = g.getImageData(Math.min(c.width - 1, Math.floor(p[0] * c.width)), Math.min(c.height - 1, Math.floor(p[1] * c.height)), 1, 1).data;
    return [d[0], d[1], d[2]];
  });
})"""

# Where things are, as fractions of the game's 9:16 area (the desktop screenshots' layout).
ACCEPT = (0.708, 0.757)           # the policy's ACCEPT (its left end, away from the caption: 0.56)
ACCEPT_SEEN = (0.56, 0.757)
LEVEL_BUTTON = (0.5, 0.708)       # the home screen's level button (its left part: 0.35)
LEVEL_BUTTON_SEEN = (0.35, 0.708)
SETTINGS_BUTTON = (0.165, 0.874)  # the home screen's gear, its settings panel's music switch and close
MUSIC_SWITCH = (0.361, 0.433)
SETTINGS_CLOSE = (0.825, 0.267)
PASSED_RIBBON = ((0.166, 0.315), (0.8, 0.315))  # the level-passed panel's red ribbon, beside its caption
BOARD_GAPS = ((100 / 720, 664 / 1280), (425 / 720, 931 / 1280), (620 / 720, 1066 / 1280))  # between cells: the board's navy
CELL_X0, CELL_DX = 67.5 / 720, 65 / 720        # column 0 (left) and the step
CELL_Y0, CELL_DY = 1099.5 / 1280, -67 / 1280   # row 0 (bottom) and the step
KINDS = {"red": (-12, 12), "yellow": (36, 58), "green": (110, 150), "blue": (195, 225), "purple": (262, 292)}


def cell_centre(x, y):
    return CELL_X0 + x * CELL_DX, CELL_Y0 + y * CELL_DY


def is_green(c):
    return c[1] > 140 and c[1] > c[0] + 40 and c[1] > c[2] + 30


def is_red(c):
    return c[0] > 180 and c[0] > c[1] + 90 and c[0] > c[2] + 80


def is_navy(c):
    return c[0] < 80 and c[1] < 100 and c[2] > 90 and c[2] > c[0] + 50 and c[2] > c[1] + 40


def kind_of(patch):
    r, g, b, share = patch
    if share < 0.12:
        return None
    hue, sat, _ = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
    hue *= 360
    if hue > 300:
        hue -= 360
    for name, (lo, hi) in KINDS.items():
        if lo <= hue <= hi and sat > 0.35:
            return name
    if 14 <= hue <= 34:
        return "wall"  # the jet's bricks
    return None


class Page:
    """The game's tab: taps at fractions of the game area, its canvas's pixels, its memory."""

    def __init__(self, tab):
        self.tab = tab
        self.canvas = tab.element_box("#canvas")
        self.box = tab.game_area()

    def tap(self, fx, fy):
        left, top, width, height = self.box
        self.tab.tap(left + fx * width, top + fy * height)

    def on_canvas(self, fx, fy):
        """A point at fractions of the 9:16 area, as fractions of the canvas."""
        cl, ct, cw, ch = self.canvas
        left, top, width, height = self.box
        return [(left - cl + fx * width) / cw, (top - ct + fy * height) / ch]

    def pixels(self, points):
        return self.tab.evaluate(f"{PIXELS}({json.dumps([self.on_canvas(*p) for p in points])})")

    def wait_pixels(self, points, good, what, timeout=15, every=0.05):
        deadline = time.monotonic() + timeout
        while True:
            seen = self.pixels(points)
            if all(good(c) for c in seen):
                return seen
            if time.monotonic() > deadline:
                raise BrowserError(f"waited {timeout} s for {what} (saw {seen})")
            time.sleep(every)

    def board(self):
        """The board's cells as seen, board[x][y] (row 0 at the bottom): a kind, "wall" or None."""
        centres = [cell_centre(x, y) for x in range(10) for y in range(10)]
        patches = self.tab.evaluate(f"{PATCHES}({json.dumps([self.on_canvas(*c) for c in centres])}, "
                                    f"{12 / 720 * self.box[2] / self.canvas[2]})")
        kinds = [kind_of(p) for p in patches]
        return [kinds[x * 10:(x + 1) * 10] for x in range(10)]

    def heap(self):
        return self.tab.evaluate(HEAP)

    def canvas_size(self):
        return self.tab.evaluate("[canvas.width, canvas.height]")


def settled_board(page, full=False, timeout=12):
    """The board once two looks 0.2 s apart agree (full: and every cell shows a gem or a brick, as
    after the level's start), or None."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        board = page.board()
        if board == last and (not full or all(k is not None for col in board for k in col)):
            return board
        last = board
        time.sleep(0.2)
    return None


def press(page, board, cell, tries=3):
    """Taps a cell until the board changes (the level takes no taps for its first seconds)."""
    for _ in range(tries):
        page.tap(*cell_centre(*cell))
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            time.sleep(0.05)
            if page.board() != board:
                return True
    return False


def model_board(seen):
    """A board as seen, for the bot's model (board_model.py): the gems by kind, an empty cell 0,
    and each brick a kind of its own (the tile under it is not seen)."""
    numbers = {name: n for n, name in enumerate(KINDS, 1)}
    bricks = iter(range(10, 110))
    return tuple(numbers[k] if k in numbers else next(bricks) if k == "wall" else 0
                 for column in seen for k in column)


def same_gems(a, b):
    """The two boards (the model's) agree but for the bricks."""
    return all(p == q or (p >= 10 and q >= 10) for p, q in zip(a, b))


# --- CPU, from the processes' own counters ---

THREAD_GROUPS = (("main", lambda tid, pid, name: tid == pid), ("audio", lambda tid, pid, name: name.startswith("AudioOutputDev")),
                 ("compositor", lambda tid, pid, name: name.startswith("Compositor")))


def process_seconds(pid):
    """CPU seconds of a process's threads (the scheduler's nanoseconds) by group: main, audio
    (Web Audio's output), compositor, other, and all; None where it cannot be read."""
    groups, found = {"main": 0, "audio": 0, "compositor": 0, "other": 0}, False
    for folder in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(os.path.join(folder, "schedstat")) as f:
                ns = int(f.read().split()[0])
            with open(os.path.join(folder, "comm")) as f:
                name = f.read().strip()
        except (OSError, ValueError, IndexError):
            continue
        tid = int(os.path.basename(folder))
        group = next((g for g, test in THREAD_GROUPS if test(tid, pid, name)), "other")
        groups[group] += ns / 1e9
        found = True
    if not found:
        return None
    groups["all"] = sum(groups.values())
    return groups


def rss_bytes(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return None


def metrics(tab):
    return {m["name"]: m["value"] for m in tab.send("Performance.getMetrics")["metrics"]}


def processes(browser, tab):
    """(our renderer's pid, the GPU process's pid): our renderer is the one whose CPU time is the
    page's ProcessTime."""
    infos = browser.send("SystemInfo.getProcessInfo")["processInfo"]
    own = metrics(tab).get("ProcessTime", 0)
    renderers = [p for p in infos if p["type"] == "renderer"]
    renderer = min(renderers, key=lambda p: abs(p["cpuTime"] - own))["id"] if renderers else None
    gpu = next((p["id"] for p in infos if p["type"] == "GPU"), None)
    return renderer, gpu


def still_cpu(browser, tab, seconds):
    """CPU shares (% of one core) over a still stretch: the renderer, its main thread's tasks and
    scripts (DevTools' own counters), the GPU process."""
    renderer, gpu = processes(browser, tab)
    m0, r0, g0, t0 = metrics(tab), process_seconds(renderer), process_seconds(gpu), time.monotonic()
    time.sleep(seconds)
    m1, r1, g1, t1 = metrics(tab), process_seconds(renderer), process_seconds(gpu), time.monotonic()
    wall = t1 - t0
    share = lambda a, b: 100 * (b - a) / wall if a is not None and b is not None else None
    part = lambda a, b, key: share(a[key], b[key]) if a and b else None
    return {"seconds": wall, "renderer_pct": part(r0, r1, "all"), "gpu_pct": part(g0, g1, "all"),
            "renderer_main_pct": part(r0, r1, "main"), "renderer_audio_pct": part(r0, r1, "audio"),
            "renderer_compositor_pct": part(r0, r1, "compositor"), "renderer_other_pct": part(r0, r1, "other"),
            "tasks_pct": share(m0.get("TaskDuration"), m1.get("TaskDuration")),
            "script_pct": share(m0.get("ScriptDuration"), m1.get("ScriptDuration")),
            "renderer_rss": rss_bytes(renderer)}


# --- frames, from a DevTools trace ---

TRACE_CATEGORIES = ["devtools.timeline", "toplevel"]


def trace_start(tab):
    tab.send("Tracing.start", {"traceConfig": {"includedCategories": TRACE_CATEGORIES, "recordMode": "recordContinuously"},
                               "transferMode": "ReportEvents"})
    return tab.browser.event_count()


def trace_end(tab, start):
    tab.send("Tracing.end")
    tab.browser.wait_event(lambda s, m, p: m == "Tracing.tracingComplete", "the trace to end", timeout=60, start=start)
    events = []
    for _, _, params in tab.browser.events(method="Tracing.dataCollected", start=start):
        events += params.get("value", [])
    return events


def wakes(events, seconds):
    """Per second of a trace: the main thread's frame callbacks and timers (the thread with the
    most frame callbacks, else the one with the most timers)."""
    fired = [e for e in events if e.get("name") in ("FireAnimationFrame", "TimerFire") and e.get("ph") in ("X", "I", "i")]
    if not fired:
        return {"callbacks_per_s": 0.0, "timers_per_s": 0.0}
    raf = [e for e in fired if e["name"] == "FireAnimationFrame"]
    thread = statistics.mode((e["pid"], e["tid"]) for e in (raf or fired))
    count = lambda name: sum(1 for e in fired if e["name"] == name and (e["pid"], e["tid"]) == thread)
    return {"callbacks_per_s": count("FireAnimationFrame") / seconds, "timers_per_s": count("TimerFire") / seconds}


def frame_callbacks(events):
    """The frame callbacks (requestAnimationFrame) of the page's main thread: [(start s, ms)], and
    that thread's other tasks longer than 1 ms."""
    fired = [e for e in events if e.get("name") == "FireAnimationFrame" and e.get("ph") == "X"]
    if not fired:
        return [], []
    thread = statistics.mode((e["pid"], e["tid"]) for e in fired)
    frames = sorted((e["ts"] / 1e6, e.get("dur", 0) / 1000) for e in fired if (e["pid"], e["tid"]) == thread)
    tasks = sorted((e["ts"] / 1e6, e.get("dur", 0) / 1000) for e in events
                   if e.get("name") == "ThreadControllerImpl::RunTask" and e.get("ph") == "X"
                   and (e["pid"], e["tid"]) == thread and e.get("dur", 0) > 1000)
    return frames, tasks


def percentile(values, q):
    if not values:
        return None
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, int(round(q / 100 * len(ordered) + 0.5)) - 1))]


def frame_figures(frames, tasks=()):
    ms = [d for _, d in frames]
    if not ms:
        return None
    span = frames[-1][0] - frames[0][0] if len(frames) > 1 else 0
    return {"frames": len(ms), "seconds": span, "max_ms": max(ms), "p95_ms": percentile(ms, 95),
            "median_ms": statistics.median(ms), "over_8ms": sum(1 for d in ms if d > BUDGET["busy_frame_ms"]),
            "longest_task_ms": max([d for _, d in tasks], default=None),
            "callbacks_per_s": (len(ms) - 1) / span if span > 0 else None,
            "callbacks_ms": [round(d, 2) for d in ms]}


# --- the parts ---

def compressed_sizes(data):
    out = {"plain": len(data), "gzip": len(gzip.compress(data, 9, mtime=0))}
    out["brotli"] = brotli_size(data)
    return out


_BROTLI = {}


def brotli_size(data):
    """Brotli at quality 11 (Debian's python3-brotli; else the brotli command), or None."""
    if "how" not in _BROTLI:
        try:
            import brotli  # noqa: F401
            _BROTLI["how"] = "module"
        except ImportError:
            system = "/usr/bin/python3"
            ok = os.path.exists(system) and subprocess.run([system, "-c", "import brotli"], capture_output=True).returncode == 0
            _BROTLI["how"] = "system-python" if ok else ("cli" if shutil.which("brotli") else None)
    how = _BROTLI["how"]
    if how == "module":
        import brotli
        return len(brotli.compress(data, quality=11))
    if how == "system-python":
        code = "import brotli, sys; sys.stdout.buffer.write(brotli.compress(sys.stdin.buffer.read(), quality=11))"
        return len(subprocess.run(["/usr/bin/python3", "-c", code], input=data, capture_output=True, check=True).stdout)
    if how == "cli":
        return len(subprocess.run(["brotli", "-c", "-q", "11"], input=data, capture_output=True, check=True).stdout)
    return None


def open_timed(browser, url):
    """A new tab that marks the first picture, navigated to url; the page's times (ms from navigation)."""
    tab = browser.open(None)
    tab.send("Page.addScriptToEvaluateOnNewDocument", {"source": FIRST_PICTURE_MARK})
    tab.goto(url, wait_load=True)
    times = tab.evaluate(START_TIMES, timeout=30)
    return tab, times


def measure_start(site, runs, visits, log):
    """Cold visits (a fresh profile each) and later visits in the same browser (the worker's copy).
    Also what the first cold visit fetched, from the server's log."""
    cold, warm, first_requests = [], [], None
    with StaticServer(site, log=True) as server:
        for run in range(runs):
            with Browser() as browser:
                BROWSER_VERSION[0] = browser.version.get("product", "?")
                before = len(server.requests())
                tab, times = open_timed(browser, server.url)
                cold.append(times)
                tab.wait_for("navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)",
                             what="the service worker to take the page")
                time.sleep(0.5)  # the worker's own copies of the files come in
                if first_requests is None:
                    first_requests = server.requests()[before:]
                log(f"  cold visit {run + 1}: first picture {times['first']:.0f} ms (loading picture {fmt(times['paint'], '{:.0f}')} ms, wasm in {fmt(times['wasm'], '{:.0f}')} ms)")
                tab.close()
                for visit in range(visits):
                    tab, times = open_timed(browser, server.url)
                    warm.append(times)
                    log(f"  later visit {run + 1}.{visit + 1}: first picture {times['first']:.0f} ms"
                        f"{'' if times['controlled'] else ' (not by the worker)'}")
                    tab.close()
    return cold, warm, first_requests


# Lighthouse's mobile profile as DevTools applies it: a 150 ms round trip, 1.6 Mbit/s down and
# 750 kbit/s up, the CPU slowed 4 times.
MOBILE_NETWORK = {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 750e3 / 8}
MOBILE_CPU = 4

def transferred(browser, tab, start):
    """{file: bytes as sent (compressed), ms (the response's end from navigation)} of the tab's
    requests since event index start (DevTools' own counts)."""
    urls = {p["requestId"]: p["response"]["url"] for _, _, p in browser.events(tab.session, "Network.responseReceived", start)}
    out = {}
    for _, _, p in browser.events(tab.session, "Network.loadingFinished", start):
        url = urls.get(p["requestId"])
        if url:
            name = url.split("?", 1)[0].split("/", 3)[-1] or "index.html"
            out[name] = out.get(name, 0) + p.get("encodedDataLength", 0)
    return out


def mobile_visit(browser, url, cpu=MOBILE_CPU, network=MOBILE_NETWORK):
    """One visit on the mobile profile: the page's times and what it fetched (bytes as sent)."""
    tab = browser.open(None)
    tab.send("Page.addScriptToEvaluateOnNewDocument", {"source": FIRST_PICTURE_MARK})
    tab.send("Emulation.setCPUThrottlingRate", {"rate": cpu})
    tab.set_network(network)
    start = browser.event_count()
    tab.goto(url, wait_load=True, timeout=60)
    times = tab.evaluate(START_TIMES, timeout=60)
    time.sleep(0.3)
    times["bytes"] = transferred(browser, tab, start)
    return tab, times


def measure_mobile(site, runs, log):
    """First visits (a fresh profile each) and a second visit each on Lighthouse's mobile profile,
    from a host that compresses."""
    first, second = [], []
    with StaticServer(site, compress=True) as server:
        for run in range(runs):
            with Browser() as browser:
                tab, times = mobile_visit(browser, server.url)
                first.append(times)
                log(f"  first visit {run + 1}: loading picture {fmt(times['paint'], '{:.0f}')} ms, game's first picture "
                    f"{times['first']:.0f} ms (wasm in {fmt(times['wasm'], '{:.0f}')}, the assets in {fmt(times['data'], '{:.0f}')} ms), "
                    f"{sum(times['bytes'].values()):,} bytes sent")
                tab.wait_for("navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)",
                             what="the service worker to take the page", timeout=60)
                time.sleep(1.0)  # the worker's own copies of the files come in
                tab.close()
                tab, times = mobile_visit(browser, server.url)
                second.append(times)
                log(f"  second visit {run + 1}: game's first picture {times['first']:.0f} ms"
                    f"{'' if times['controlled'] else ' (not by the worker)'}")
                tab.close()
    return first, second


def measure_download(site, requests):
    """Every file the first visit fetched, once, plain and compressed; how often it came whole
    (200) and how often it was only asked after (304, not modified)."""
    whole, asked, files = {}, {}, []
    for method, path, status in requests or []:
        name = path.split("?", 1)[0].lstrip("/") or "index.html"
        if name not in whole:
            whole[name], asked[name] = 0, 0
            files.append(name)
        if status == 200:
            whole[name] += 1
        elif status == 304:
            asked[name] += 1
    rows = []
    for name in files:
        path = os.path.join(site, name)
        if not os.path.isfile(path) or not whole[name]:
            continue
        with open(path, "rb") as f:
            sizes = compressed_sizes(f.read())
        rows.append(dict(sizes, file=name, fetched=whole[name], not_modified=asked[name]))
    return rows


def measure_play(site, idle, log, shots):
    """One player's way through a fresh profile: Start, Policy, home (still), Level 1 (its start
    traced, then still), played to its pass (the coin shower traced)."""
    out = {"heap": {}, "cpu": {}, "frames": {}, "notes": []}

    def shot(tab, name):
        if shots:
            tab.screenshot(os.path.join(shots, f"web-{name}.png"))

    def still(browser, tab, name):
        """A still stretch: the CPU over it, then a short trace of its frame callbacks, its timers
        and the pictures shown meanwhile; the sound's state."""
        out["cpu"][name] = still_cpu(browser, tab, idle)
        drawn0, t0 = tab.evaluate("window.__qvDrawn"), time.monotonic()
        start = trace_start(tab)
        time.sleep(3)
        events = trace_end(tab, start)
        drawn1, t1 = tab.evaluate("window.__qvDrawn"), time.monotonic()
        out["frames"][f"still {name}"] = frame_figures(*frame_callbacks(events))
        w = wakes(events, 3.0)
        w["drawn_per_s"] = (drawn1 - drawn0) / (t1 - t0) if drawn0 is not None and drawn1 is not None else None
        w["audio"] = tab.evaluate(AUDIO)
        out["cpu"][name].update(w)
        return (f"renderer {fmt(out['cpu'][name]['renderer_pct'], '{:.2f}')} % of a core, frame callbacks "
                f"{w['callbacks_per_s']:.1f}/s, drawn {fmt(w['drawn_per_s'], '{:.1f}')}/s, sound {w['audio']}")

    with StaticServer(site) as server, Browser() as browser:
        BROWSER_VERSION[0] = browser.version.get("product", "?")
        # The floors: plain pages in the same browser, watched the same way.
        for name, mode in FLOORS:
            floor = browser.open(None)
            floor.send("Performance.enable")
            html = "<title>blank</title>" if mode is None else FLOOR_PAGE.replace("MODE", mode)
            floor.goto("data:text/html," + urllib.parse.quote(html))
            time.sleep(1)
            log(f"  floor, {name}: {still(browser, floor, f'floor: {name}')}")
            floor.close()
        try:
            play_level(browser, server.url, out, still, shot, log)
        except BrowserError as e:  # what was measured so far stays
            out["error"] = str(e)
            log(f"  stopped: {e}")
    return out


def play_level(browser, url, out, still, shot, log):
    """Start, Policy, home, Level 1 played to its pass: the figures into out."""
    tab, times = open_timed(browser, url)
    tab.send("Performance.enable")
    page = Page(tab)
    out["canvas"] = page.canvas_size()
    out["heap"]["Start"] = page.heap()
    shot(tab, "start")
    page.wait_pixels([ACCEPT_SEEN], is_green, "the policy's ACCEPT", timeout=20)
    time.sleep(0.5)
    out["heap"]["Policy"] = page.heap()
    shot(tab, "policy")
    log(f"  Policy: wasm memory {out['heap']['Policy'] / MiB:.1f} MiB, still: {still(browser, tab, 'Policy')}")

    page.tap(*ACCEPT)
    page.wait_pixels([LEVEL_BUTTON_SEEN], is_green, "the home screen's level button")
    time.sleep(2)  # its pictures made, its music started
    out["heap"]["home"] = page.heap()
    shot(tab, "home")
    log(f"  home: wasm memory {out['heap']['home'] / MiB:.1f} MiB, still: {still(browser, tab, 'home')}")

    # The music switched off in the home screen's settings panel; the rest is measured without it.
    page.tap(*SETTINGS_BUTTON)
    time.sleep(1.5)
    page.tap(*MUSIC_SWITCH)
    time.sleep(2.5)  # the music fades out
    shot(tab, "home-settings-music-off")
    log(f"  home, the settings panel, music off: still: {still(browser, tab, 'home, the settings panel, music off')}")
    page.tap(*SETTINGS_CLOSE)
    time.sleep(1.5)
    shot(tab, "home-music-off")
    log(f"  home, music off: still: {still(browser, tab, 'home, music off')}")

    # The level: the loading scene shows for 3 s and its music fades, then the level loads.
    page.tap(*LEVEL_BUTTON)
    time.sleep(2.3)
    start = trace_start(tab)
    time.sleep(5.5)
    frames, tasks = frame_callbacks(trace_end(tab, start))
    page.wait_pixels(BOARD_GAPS, is_navy, "the level's board", timeout=10)
    if frames:
        load = max(range(len(frames)), key=lambda i: frames[i][1])  # the frame that loads the level
        after = [f for f in frames[load + 1:] if f[0] - frames[load][0] <= 3.0]
        out["frames"]["level load"] = {"max_ms": frames[load][1], "frames": 1}
        out["frames"]["level start"] = frame_figures(after, [t for t in tasks if frames[load][0] < t[0] <= frames[load][0] + 3])
        out["frames"]["loading scene"] = frame_figures(frames[:load])
    shot(tab, "level-start")
    board = settled_board(page, full=True, timeout=15)
    time.sleep(3)  # the jet has dropped its bricks and flown away
    out["heap"]["Level 1"] = page.heap()
    shot(tab, "level-still")
    log(f"  Level 1: wasm memory {out['heap']['Level 1'] / MiB:.1f} MiB, still: {still(browser, tab, 'Level 1 (music off), before a press')}")

    # Played until the score reaches the level's target, by the bot's plan (board_model.py) made
    # from the board as seen and made again whenever the board turns out otherwise (a brick covers
    # a tile, which may join a group).
    target, score, presses, steps, passes = 1152, 0, 0, [], model.marking_passes()
    while board is not None and score < target and presses < 40:
        now = model_board(board)
        if not steps:
            steps = model.search(now, score, target, passes)[0]
        if steps:
            cell = steps.pop(0)
            expected, gained = model.play(now, cell, passes)
        else:  # no group in sight: a tap on a brick plays the tile under it
            walls = [(x, y) for x in range(10) for y in range(10) if board[x][y] == "wall"]
            if not walls:
                out["notes"].append(f"no group left after {presses} presses (score {score} by the count)")
                break
            cell, expected, gained = walls[0], None, 0
        crossing = score + gained >= target
        if crossing:
            start = trace_start(tab)
        if not press(page, board, cell):
            out["notes"].append(f"a tap on cell {cell} changed nothing (after {presses} presses)")
            if crossing:
                trace_end(tab, start)
            break
        presses += 1
        score += gained
        if crossing:
            break
        board = settled_board(page)
        if board is None:
            out["notes"].append(f"the board did not settle after {presses} presses (score {score} by the count)")
            break
        if expected is None or not same_gems(model_board(board), expected):
            steps = []  # planned again from the board as it is
        if presses == 1:
            time.sleep(1)
            shot(tab, "level-pressed")
            log(f"  Level 1 after a press: still: {still(browser, tab, 'Level 1 (music off), after a press')}")
            board = settled_board(page)
    out["presses"], out["score_counted"] = presses, score
    if score >= target and presses:
        time.sleep(7)  # the coin shower: the board's tiles fly to the counter as coins
        frames, tasks = frame_callbacks(trace_end(tab, start))
        out["frames"]["coin shower"] = frame_figures(frames, tasks)
        try:
            page.wait_pixels(PASSED_RIBBON, is_red, "the level-passed panel", timeout=10)
        except BrowserError as e:
            out["notes"].append(f"no level-passed panel seen: {e}")
        shot(tab, "passed")
        out["heap"]["after the pass"] = page.heap()
        log(f"  passed in {presses} presses: wasm memory {out['heap']['after the pass'] / MiB:.1f} MiB")
    else:
        out["notes"].append("the level was not passed: no coin shower measured")
    errors = [t for _, level, t in tab.console() if level in ("exception", "error")]
    if errors:
        out["notes"].append(f"console errors: {errors[:5]}")


# --- the report ---

def fmt(value, form):
    return "-" if value is None else form.format(value)


def over(value, budget):
    return " **over budget**" if value is not None and value > budget else ""


def frames_over(f, budget):
    if f["p95_ms"] > budget:
        return " **over budget** (longest and p95)"
    return " **over budget** (longest)" if f["max_ms"] > budget else ""


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    ap.add_argument("--runs", type=int, default=5, help="cold visits, each in a fresh profile")
    ap.add_argument("--visits", type=int, default=2, help="later visits after each cold one")
    ap.add_argument("--idle", type=float, default=5, help="seconds of a still screen measured")
    ap.add_argument("--only", default="download,start,mobile,play")
    ap.add_argument("--mobile-runs", type=int, default=3, help="first visits on the mobile profile")
    ap.add_argument("--label", default="")
    ap.add_argument("--json", help="append the record to this file")
    ap.add_argument("--shots", help="write screenshots of the scenes here")
    args = ap.parse_args()
    parts = set(args.only.split(","))
    site = os.path.abspath(args.site)
    if not os.path.isfile(os.path.join(site, "index.html")):
        sys.exit(f"web_bench: no site in {site} (scripts/web --build-only makes it)")
    if not find_chromium():
        sys.exit("web_bench: Chromium is not installed (scripts/setup installs it)")
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    log = lambda text: print(text, file=sys.stderr, flush=True)
    began = time.monotonic()
    record = {"label": args.label, "site": site, "build": next((d for d in os.listdir(site) if len(d) == 12
                                                                and os.path.isdir(os.path.join(site, d))), None)}

    requests = None
    if "start" in parts or "download" in parts:
        log("first pictures:")
        cold, warm, requests = measure_start(site, max(1, args.runs), args.visits, log)
        record["first_picture"] = {"cold": cold, "later": warm}
    if "download" in parts:
        record["download"] = measure_download(site, requests)
    if "mobile" in parts:
        log("first visits on the mobile profile (150 ms, 1.6 Mbit/s down, 750 kbit/s up, CPU x 4, a host that compresses):")
        first, second = measure_mobile(site, max(1, args.mobile_runs), log)
        record["mobile"] = {"first": first, "second": second}
    if "play" in parts:
        log("playing:")
        record["play"] = measure_play(site, args.idle, log, args.shots)
    record["seconds"] = time.monotonic() - began
    record["browser"] = BROWSER_VERSION[0]

    print(f"\n{args.label or 'web benchmark'}: build {record['build']}, {BROWSER_VERSION[0]} headless, "
          f"390 x 844 CSS px at pixel ratio 3")
    if "download" in record:
        rows = record["download"]
        print("\n| first visit's file | fetched | plain (bytes) | gzip -9 | brotli 11 |")
        print("| --- | --- | --- | --- | --- |")
        for r in rows:
            again = f" (+{r['not_modified']} not modified)" if r["not_modified"] else ""
            print(f"| {r['file']} | {r['fetched']}x{again} | {r['plain']:,} | {r['gzip']:,} | {fmt(r['brotli'], '{:,}')} |")
        total = {k: sum(r[k] for r in rows) if all(r[k] is not None for r in rows) else None for k in ("plain", "gzip", "brotli")}
        moved = {k: sum(r[k] * r["fetched"] for r in rows) if total[k] is not None else None for k in ("plain", "gzip", "brotli")}
        record["download_total"], record["download_moved"] = total, moved
        best = min(v for v in (total["gzip"], total["brotli"]) if v is not None)
        print(f"| **all, once** | | {total['plain']:,} | {total['gzip']:,} | {fmt(total['brotli'], '{:,}')} |")
        print(f"| all, as fetched ({sum(r['fetched'] for r in rows)} whole, {sum(r['not_modified'] for r in rows)} not modified) | | "
              f"{moved['plain']:,} | {moved['gzip']:,} | {fmt(moved['brotli'], '{:,}')} |")
        print(f"download budget: {best / MB:.2f} MB compressed, once (budget 6 MB, aim 3 MB){over(best, BUDGET['download_bytes'])}"
              f"{'' if best <= BUDGET['download_aim_bytes'] or best > BUDGET['download_bytes'] else ' (over the aim)'}")

    print("\n| figure | measured | budget |")
    print("| --- | --- | --- |")
    if "first_picture" in record and "start" in parts:
        for key, name, budget in (("cold", "first picture, cold (fresh profile)", BUDGET["first_cold_ms"]),
                                  ("later", "first picture, later visit (service worker)", BUDGET["first_warm_ms"])):
            values = [t["first"] for t in record["first_picture"][key]]
            if not values:
                continue
            med = statistics.median(values)
            paints = [t["paint"] for t in record["first_picture"][key] if t["paint"] is not None]
            wasm = [t["wasm"] for t in record["first_picture"][key] if t["wasm"] is not None]
            print(f"| {name}, ms: median (min..max) of {len(values)} | {med:.0f} ({min(values):.0f}..{max(values):.0f}); "
                  f"loading picture {fmt(statistics.median(paints) if paints else None, '{:.0f}')}, "
                  f"wasm in {fmt(statistics.median(wasm) if wasm else None, '{:.0f}')} | {budget}{over(med, budget)} |")
    if "mobile" in record:
        first, second = record["mobile"]["first"], record["mobile"]["second"]
        med = lambda rows, get: statistics.median(v for v in map(get, rows) if v is not None) \
            if any(get(r) is not None for r in rows) else None
        span = lambda rows, get: f"{fmt(med(rows, get), '{:.0f}')} ({fmt(min((get(r) for r in rows if get(r) is not None), default=None), '{:.0f}')}.." \
            f"{fmt(max((get(r) for r in rows if get(r) is not None), default=None), '{:.0f}')})"
        sent = lambda r: sum(r["bytes"].values())
        print(f"| mobile profile, first visit, loading picture, ms: median (min..max) of {len(first)} | "
              f"{span(first, lambda r: r['paint'])} | {BUDGET['mobile_loading_ms']}{over(med(first, lambda r: r['paint']), BUDGET['mobile_loading_ms'])} |")
        print(f"| mobile profile, first visit, the game's first picture, ms (the wasm in; the assets in) | "
              f"{span(first, lambda r: r['first'])} ({fmt(med(first, lambda r: r['wasm']), '{:.0f}')}; "
              f"{fmt(med(first, lambda r: r['data']), '{:.0f}')}) | "
              f"{BUDGET['mobile_first_ms']}{over(med(first, lambda r: r['first']), BUDGET['mobile_first_ms'])} |")
        print(f"| mobile profile, first visit, bytes sent (compressed) | {fmt(med(first, sent), '{:,.0f}')} | - |")
        print(f"| mobile profile, second visit (service worker), the game's first picture, ms | "
              f"{span(second, lambda r: r['first'])} | {BUDGET['mobile_second_ms']}{over(med(second, lambda r: r['first']), BUDGET['mobile_second_ms'])} |")
        if first:
            print("\nmobile profile, first visit's files as sent: " + ", ".join(f"{k} {v:,}" for k, v in first[0]["bytes"].items()))
    play = record.get("play", {})
    cpus = play.get("cpu", {})
    whole = lambda cpu: (cpu["renderer_pct"] or 0) + (cpu["gpu_pct"] or 0) if cpu.get("renderer_pct") is not None else None
    rect = cpus.get(f"floor: {FLOORS[3][0]}")
    for scene, cpu in cpus.items():
        if scene.startswith("floor"):
            budget = "(floor)"
        elif scene.startswith("home") and "panel" not in scene:
            ratio = whole(cpu) / whole(rect) if rect and whole(rect) else None
            budget = (f"≤ the 30/s rectangle's {fmt(whole(rect) if rect else None, '{:.2f}')}: "
                      f"{fmt(ratio, '{:.2f}')}×{' **over**' if ratio and ratio > 1 else ''}")
        else:
            budget = f"{BUDGET['still_cpu_pct']}{over(cpu['renderer_pct'], BUDGET['still_cpu_pct'])}"
            if "music off" in scene:
                budget += f"; music off ≤ 0.5{over(whole(cpu), 0.5)}"
        wake = (f"; frame callbacks {fmt(cpu.get('callbacks_per_s'), '{:.1f}')}/s, drawn {fmt(cpu.get('drawn_per_s'), '{:.1f}')}/s,"
                f" timers {fmt(cpu.get('timers_per_s'), '{:.1f}')}/s; sound "
                f"{(cpu['audio']['state'] + ', ' + str(cpu['audio']['voices']) + ' playing') if cpu.get('audio') else '-'}")
        print(f"| {scene}, % of a core over {cpu['seconds']:.1f} s: renderer (its main thread: tasks, scripts;"
              f" Web Audio's thread; compositor; other) + GPU process = the whole browser | "
              f"{fmt(cpu['renderer_pct'], '{:.2f}')} ({fmt(cpu['renderer_main_pct'], '{:.2f}')}: {fmt(cpu['tasks_pct'], '{:.2f}')}, "
              f"{fmt(cpu['script_pct'], '{:.2f}')}; {fmt(cpu['renderer_audio_pct'], '{:.2f}')}; "
              f"{fmt(cpu['renderer_compositor_pct'], '{:.2f}')}; {fmt(cpu['renderer_other_pct'], '{:.2f}')}) + "
              f"{fmt(cpu['gpu_pct'], '{:.2f}')} = {fmt(whole(cpu), '{:.2f}')}{wake} | {budget} |")
    for name, f in play.get("frames", {}).items():
        if not f:
            continue
        if name == "level load":
            print(f"| the frame that loads the level, ms | {f['max_ms']:.1f} | 16{over(f['max_ms'], 16)} |")
            continue
        budget = BUDGET["busy_frame_ms"] if name in ("level start", "coin shower") else None
        print(f"| frame callbacks, {name}: longest / p95 / median ms ({f['frames']} in {f['seconds']:.1f} s, "
              f"{f['over_8ms']} over 8 ms; longest main-thread task) | {f['max_ms']:.1f} / {f['p95_ms']:.1f} / {f['median_ms']:.1f} "
              f"({fmt(f['longest_task_ms'], '{:.1f}')}) | {budget or '-'}{frames_over(f, budget) if budget else ''} |")
    for scene, size in play.get("heap", {}).items():
        print(f"| wasm memory, {scene}, MiB | {size / MiB:.1f} | 96{over(size, BUDGET['heap_bytes'])} |")
    if "canvas" in play:
        print(f"\ncanvas drawing size {play['canvas'][0]} x {play['canvas'][1]}; Level 1 played in {play.get('presses', '-')} presses"
              f" (score {play.get('score_counted', '-')} by the count, the target 1152)")
    for note in play.get("notes", []):
        print(f"note: {note}")
    if "error" in play:
        print(f"note: the play stopped: {play['error']}")
    print(f"({record['seconds']:.0f} s)")
    if args.json:
        with open(args.json, "a") as f:
            f.write(json.dumps(record) + "\n")


BROWSER_VERSION = ["?"]

if __name__ == "__main__":
    main()
