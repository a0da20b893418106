"""A small client of Chromium's DevTools protocol for the browser tests.

It starts Debian's headless Chromium with a fresh profile and talks to it over the DevTools pipe
(no port, no WebSocket library), and drives a page as a player would: a phone's viewport with
touch, taps and drags with one or more fingers at page coordinates, keys, the browser's back
button, reload, closing a tab and opening it again, the network cut, screenshots and the console;
and the site's static host, which can be stopped and started again at the same address.

    with Browser() as browser:                 # 390 x 844 CSS px, pixel ratio 3, touch
        tab = browser.open("http://127.0.0.1:8080/")
        tab.wait_console(r"probe: surface")
        tab.tap(195, 422)
        tab.screenshot("home.png")

Everything waits with a timeout and raises BrowserError with what it waited for.
"""
import base64
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

CHROMIUM_CANDIDATES = ("chromium", "chromium-browser", "/usr/lib/chromium/chromium")


class BrowserError(Exception):
    pass


def game_area_of(canvas):
    """(left, top, width, height) of the game's 9:16 area in CSS pixels, from the canvas's box: the
    canvas covers the page, the area is its largest 9:16 box, centred (the test browsers' screens
    have no safe-area insets)."""
    left, top, width, height = canvas
    w = min(width, height * 9 / 16)
    h = w * 16 / 9
    return left + (width - w) / 2, top + (height - h) / 2, w, h


def find_chromium():
    """The Chromium binary, or None where it is not installed."""
    override = os.environ.get("QV_CHROMIUM")
    if override:
        return override if shutil.which(override) or os.path.isfile(override) else None
    for name in CHROMIUM_CANDIDATES:
        path = shutil.which(name) or (name if os.path.isfile(name) else None)
        if path:
            return path
    return None


class Browser:
    """One Chromium process with its own profile folder (removed at close unless given)."""

    def __init__(self, width=390, height=844, scale=3, touch=True, profile=None, extra_args=(), timeout=30):
        self.width, self.height, self.scale, self.touch = width, height, scale, touch
        self.timeout = timeout
        binary = find_chromium()
        if not binary:
            raise BrowserError("Chromium is not installed (scripts/setup installs Debian's chromium)")
        self._own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="qv-chromium-")
        args = [binary, "--headless", "--disable-gpu", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run", "--no-default-browser-check",
                "--disable-extensions", "--disable-default-apps", "--disable-features=Translate,MediaRouter",
                "--autoplay-policy=user-gesture-required", "--password-store=basic", "--use-mock-keychain",
                f"--user-data-dir={self.profile}", f"--window-size={width},{height}",
                "--remote-debugging-pipe", *extra_args, "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        # The DevTools pipe: Chromium reads commands on fd 3 and writes answers on fd 4.
        to_child_r, self._to_child = os.pipe()
        self._from_child, from_child_w = os.pipe()

        def child_fds():  # (the pipes are made non-inheritable; their copies on 3 and 4 are inherited)
            os.dup2(to_child_r, 3)
            os.dup2(from_child_w, 4)
            # (dup2 onto the same number keeps the close-on-exec flag: a pipe made on 3 stays open)
            os.set_inheritable(3, True)
            os.set_inheritable(4, True)
            os.setsid()

        self._log = open(os.path.join(self.profile, "chromium.log"), "wb") if self._own_profile else subprocess.DEVNULL
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log,
                                        preexec_fn=child_fds, close_fds=False)
        os.close(to_child_r)
        os.close(from_child_w)
        self._next_id = 0
        self._lock = threading.Lock()
        self._changed = threading.Condition(self._lock)
        self._answers = {}
        self._events = []  # (sessionId or None, method, params), in arrival order
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.version = self.send("Browser.getVersion")
        self.send("Target.setDiscoverTargets", {"discover": True})

    # --- the protocol ---

    def _read(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._from_child, 1 << 20)
            except OSError:
                chunk = b""
            if not chunk:
                with self._lock:
                    self._closed = True
                    self._changed.notify_all()
                return
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                with self._lock:
                    if "id" in message:
                        self._answers[message["id"]] = message
                    else:
                        self._events.append((message.get("sessionId"), message["method"], message.get("params", {})))
                    self._changed.notify_all()

    def send(self, method, params=None, session=None, timeout=None):
        """Sends one command and returns its result; an error answer raises BrowserError."""
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            try:
                written = os.write(self._to_child, data)
            except OSError as e:
                raise BrowserError(f"{method}: Chromium is gone ({e})")
            data = data[written:]
        deadline = time.monotonic() + (timeout or self.timeout)
        with self._lock:
            while ident not in self._answers:
                left = deadline - time.monotonic()
                if self._closed:
                    raise BrowserError(f"{method}: Chromium closed the DevTools pipe")
                if left <= 0:
                    raise BrowserError(f"{method}: no answer in {timeout or self.timeout} s")
                self._changed.wait(left)
            answer = self._answers.pop(ident)
        if "error" in answer:
            raise BrowserError(f"{method}: {answer['error'].get('message')} {answer['error'].get('data', '')}".strip())
        return answer.get("result", {})

    def events(self, session=None, method=None, start=0):
        """The events so far (of one session and one method when given), from index start."""
        with self._lock:
            return [(i, m, p) for i, (s, m, p) in enumerate(self._events)
                    if i >= start and (session is None or s == session) and (method is None or m == method)]

    def wait_event(self, predicate, what, timeout=None, start=0):
        """Waits for the first event from index start for which predicate(session, method, params) holds."""
        deadline = time.monotonic() + (timeout or self.timeout)
        seen = start
        with self._lock:
            while True:
                for i in range(seen, len(self._events)):
                    s, m, p = self._events[i]
                    if predicate(s, m, p):
                        return i, p
                seen = len(self._events)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BrowserError(f"waited {timeout or self.timeout} s for {what}")
                if self._closed:
                    raise BrowserError(f"Chromium closed while waiting for {what}")
                self._changed.wait(left)

    def event_count(self):
        with self._lock:
            return len(self._events)

    # --- tabs ---

    def open(self, url, wait_load=True, debug=False):
        """A new tab at the phone's viewport, navigated to url (debug: with the debugger on from
        the start, for Tab.where())."""
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        tab = Tab(self, target)
        if debug:
            tab.send("Debugger.enable")
        if url:
            tab.goto(url, wait_load=wait_load)
        return tab

    def close(self):
        if self.process.poll() is None:
            try:
                self.send("Browser.close", timeout=5)
            except BrowserError:
                pass
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        for fd in (self._to_child, self._from_child):
            try:
                os.close(fd)
            except OSError:
                pass
        if self._log is not subprocess.DEVNULL:
            self._log.close()
        if self._own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Tab:
    """One page target, attached with its own session."""

    def __init__(self, browser, target):
        self.browser = browser
        self.target = target
        self.session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self._console_from = browser.event_count()
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.send(f"{domain}.enable")
        self.send("Page.setLifecycleEventsEnabled", {"enabled": True})
        self.send("Emulation.setDeviceMetricsOverride", {
            "width": browser.width, "height": browser.height, "deviceScaleFactor": browser.scale,
            "mobile": browser.touch, "screenWidth": browser.width, "screenHeight": browser.height,
            "screenOrientation": {"type": "portraitPrimary" if browser.height >= browser.width else "landscapePrimary",
                                  "angle": 0 if browser.height >= browser.width else 90}})
        if browser.touch:
            self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.closed = False

    def send(self, method, params=None, timeout=None):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    # --- navigation ---

    def goto(self, url, wait_load=True, timeout=None):
        start = self.browser.event_count()
        result = self.send("Page.navigate", {"url": url})
        if result.get("errorText"):
            raise BrowserError(f"navigating to {url}: {result['errorText']}")
        if wait_load:
            self.wait_load(start, timeout)

    def open(self, url):
        """goto(url), as a driver of driver.py names it (steps shared with Firefox and WebKit)."""
        self.goto(url)

    def reload(self, wait_load=True, ignore_cache=False, timeout=None):
        start = self.browser.event_count()
        self.send("Page.reload", {"ignoreCache": ignore_cache})
        if wait_load:
            self.wait_load(start, timeout)

    def wait_load(self, start, timeout=None):
        self.browser.wait_event(lambda s, m, p: s == self.session and m == "Page.loadEventFired",
                                "the page's load event", timeout, start)

    def back(self):
        """The browser's back button: one step back in the tab's history (as a phone's back key)."""
        history = self.send("Page.getNavigationHistory")
        index = history["currentIndex"]
        if index <= 0:
            raise BrowserError("the tab has no history to go back to")
        self.send("Page.navigateToHistoryEntry", {"entryId": history["entries"][index - 1]["id"]})

    def close(self):
        """Closes the tab as a player would (its page gets pagehide / visibilitychange)."""
        if not self.closed:
            self.browser.send("Target.closeTarget", {"targetId": self.target})
            self.browser.wait_event(lambda s, m, p: m == "Target.targetDestroyed" and p.get("targetId") == self.target,
                                    "the tab to close")
            self.closed = True

    def set_offline(self, offline):
        """Cuts the network for this page and its service worker (or gives it back)."""
        self.set_network({"offline": offline, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

    def set_network(self, conditions):
        """DevTools' network conditions (Network.emulateNetworkConditions: offline, latency in ms,
        throughputs in bytes a second) for this page and its service worker."""
        self.send("Network.emulateNetworkConditions", conditions)
        for target in self.browser.send("Target.getTargets")["targetInfos"]:
            if target["type"] == "service_worker":
                session = self.browser.send("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True})["sessionId"]
                self.browser.send("Network.enable", session=session)
                self.browser.send("Network.emulateNetworkConditions", conditions, session=session)

    def set_viewport(self, width, height, scale=None):
        """A new screen size (a rotation is the two swapped), and pixel ratio."""
        self.browser.width, self.browser.height = width, height
        self.browser.scale = scale or self.browser.scale
        self.send("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale or self.browser.scale, "mobile": self.browser.touch,
            "screenWidth": width, "screenHeight": height,
            "screenOrientation": {"type": "portraitPrimary" if height >= width else "landscapePrimary",
                                  "angle": 0 if height >= width else 90}})

    def where(self, frames=20):
        """Where the page's script is now (a page that answers nothing is usually stuck in a loop):
        the function names of its stack, innermost first. Needs open(..., debug=True)."""
        start = self.browser.event_count()
        self.send("Debugger.pause")
        _, paused = self.browser.wait_event(lambda s, m, p: s == self.session and m == "Debugger.paused",
                                            "the page to pause", start=start)
        self.send("Debugger.resume")
        return [f["functionName"] for f in paused["callFrames"][:frames] if f["functionName"]]

    # --- the console ---

    def console(self, start=0):
        """The console lines of this tab so far: (index, level, text), the page's and the program's."""
        lines = []
        for i, method, params in self.browser.events(self.session, start=max(start, self._console_from)):
            if method == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
                lines.append((i, params.get("type", "log"), text))
            elif method == "Runtime.exceptionThrown":
                d = params["exceptionDetails"]
                lines.append((i, "exception", d.get("exception", {}).get("description") or d.get("text", "")))
            elif method == "Log.entryAdded":
                lines.append((i, params["entry"].get("level", "info"), params["entry"].get("text", "")))
        return lines

    def mark(self):
        """An index to wait for console lines that come after now."""
        return self.browser.event_count()

    def wait_console(self, pattern, timeout=None, start=None):
        """Waits for a console line matching the regular expression; returns its match."""
        regex = re.compile(pattern)
        begin = self._console_from if start is None else start
        found = {}

        def matches(s, m, p):
            if s != self.session:
                return False
            if m == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
            elif m == "Runtime.exceptionThrown":
                text = p["exceptionDetails"].get("exception", {}).get("description") or p["exceptionDetails"].get("text", "")
            elif m == "Log.entryAdded":
                text = p["entry"].get("text", "")
            else:
                return False
            hit = regex.search(text)
            if hit:
                found["match"] = hit
            return bool(hit)

        self.browser.wait_event(matches, f"a console line matching /{pattern}/", timeout, begin)
        return found["match"]

    def evaluate(self, expression, timeout=None):
        """The value of a JavaScript expression in the page (await-ed when it is a promise)."""
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True},
                           timeout=timeout)
        if "exceptionDetails" in result:
            raise BrowserError(f"evaluating {expression!r}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=None, what=None):
        """Polls a JavaScript expression until it is truthy; returns its value."""
        deadline = time.monotonic() + (timeout or self.browser.timeout)
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError(f"waited {timeout or self.browser.timeout} s for {what or expression}")
            time.sleep(0.05)

    # --- input, as a player gives it ---

    def touch(self, kind, points):
        """One touch event: kind is "start", "move", "end" or "cancel"; points [(x, y)] or [(x, y, id)]
        in CSS pixels of the page, every finger still down (an end lists the fingers that stay)."""
        touch_points = []
        for n, p in enumerate(points):
            x, y = p[0], p[1]
            ident = p[2] if len(p) > 2 else n
            touch_points.append({"x": x, "y": y, "id": ident, "radiusX": 1, "radiusY": 1, "force": 1})
        self.send("Input.dispatchTouchEvent", {"type": "touch" + kind.capitalize(), "touchPoints": touch_points})

    def tap(self, x, y, hold=0.05):
        """One finger down and up again at (x, y)."""
        self.touch("start", [(x, y, 0)])
        if hold:
            time.sleep(hold)
        self.touch("end", [])

    def drag(self, path, step_time=1 / 60):
        """One finger down at the first point, moved through the others, lifted at the last."""
        self.touch("start", [(path[0][0], path[0][1], 0)])
        for x, y in path[1:]:
            time.sleep(step_time)
            self.touch("move", [(x, y, 0)])
        time.sleep(step_time)
        self.touch("end", [])

    def click(self, x, y):
        """A mouse click (a desktop browser)."""
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    KEYS = {"Escape": ("Escape", 27), "Enter": ("Enter", 13), "Backspace": ("Backspace", 8), "Space": ("Space", 32),
            "ArrowLeft": ("ArrowLeft", 37), "ArrowUp": ("ArrowUp", 38), "ArrowRight": ("ArrowRight", 39),
            "ArrowDown": ("ArrowDown", 40)}

    def key(self, key):
        """One key pressed and released ("Escape", "Enter", the arrows, or a single character)."""
        if key in self.KEYS:
            code, vk = self.KEYS[key]
            name = " " if key == "Space" else key
            text = {"Enter": "\r", "Space": " "}.get(key)
        elif len(key) == 1:
            code, vk, name, text = ("Key" + key.upper()) if key.isalpha() else "", ord(key.upper()), key, key
        else:
            raise BrowserError(f"unknown key {key!r}")
        down = {"type": "keyDown" if text else "rawKeyDown", "key": name, "code": code,
                "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk}
        if text:
            down["text"] = text
        self.send("Input.dispatchKeyEvent", down)
        self.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": name, "code": code,
                                             "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk})

    # --- pictures ---

    def screenshot(self, path=None):
        """The page as shown, in device pixels (PNG bytes; also written to path when given)."""
        data = base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"}, timeout=60)["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return data

    def screenshot_clip(self, x, y, width, height):
        """A part of the page (CSS pixels), at the device's pixel ratio, as PNG bytes."""
        clip = {"x": x, "y": y, "width": width, "height": height, "scale": 1}
        return base64.b64decode(self.send("Page.captureScreenshot", {"format": "png", "clip": clip}, timeout=60)["data"])

    def game_area(self):
        return game_area_of(self.element_box("#canvas"))

    def element_box(self, selector):
        """(left, top, width, height) of the first element matching selector, in CSS pixels."""
        box = self.evaluate(f"(() => {{ const r = document.querySelector({json.dumps(selector)}).getBoundingClientRect();"
                            " return [r.left, r.top, r.width, r.height]; })()")
        return tuple(box)


class StaticServer:
    """tools/web/serve.py on a free port of 127.0.0.1 for one folder, as a context manager
    (log=True: it keeps a log of the requests, read by requests(); fail: {pattern: status} of
    paths it answers with that status; compress=True: it sends the files compressed as most hosts
    do, serve.py --compress). stop() takes the host away as a network cut would (the
    service worker's own fetches fail too); start() brings it back on the same port, so the
    site's origin stays the same, serving another folder or failing other paths when given."""

    def __init__(self, folder, log=False, fail=None, compress=False):
        self._compress = compress
        self._serve = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "web", "serve.py")
        self._log = None
        if log:  # the server appends to it, requests() reads it through a file of its own
            handle, self._log = tempfile.mkstemp(prefix="qv-serve-", suffix=".log")
            os.close(handle)
        self.process = None
        self.port = 0
        self.start(folder, fail)
        self.url = f"http://127.0.0.1:{self.port}/"

    def start(self, folder=None, fail=None):
        """Serves (again, on the same port after the first start) folder, or the one before."""
        if self.process is not None and self.process.poll() is None:
            raise BrowserError("the static server is already running")
        self.folder = folder or self.folder
        self.fail = dict(fail or {})
        rules = [arg for pattern, status in self.fail.items() for arg in ("--fail", f"{pattern}={status}")]
        errors = open(self._log, "a") if self._log else None
        deadline = time.monotonic() + 10
        while True:  # (the port of a server just stopped can take a moment to be free again)
            self.process = subprocess.Popen([sys.executable, self._serve, self.folder, "--port", str(self.port), *rules]
                                            + ([] if self._log else ["--quiet"]) + (["--compress"] if self._compress else []),
                                            stdout=subprocess.PIPE, stderr=errors or subprocess.DEVNULL, text=True)
            line = self.process.stdout.readline()
            if " at " in line:
                break
            self.process.wait()
            self.process.stdout.close()
            if not self.port or time.monotonic() > deadline:
                if errors:
                    errors.close()
                raise BrowserError(f"the static server did not start for {self.folder}")
            time.sleep(0.2)
        if errors:
            errors.close()
        self.port = int(line.rsplit(":", 1)[1].strip().rstrip("/"))

    def stop(self):
        """The host gone: nothing answers at its address until start()."""
        if self.process is not None:
            if self.process.poll() is None:
                self.process.terminate()
                self.process.wait(timeout=10)
            self.process.stdout.close()
            self.process = None

    def requests(self):
        """The requests served so far (log=True): [(method, path, status)], in order."""
        if self._log is None:
            raise BrowserError("the server keeps no log (StaticServer(folder, log=True))")
        with open(self._log) as f:
            found = re.findall(r'"(\w+) (\S+) HTTP/[\d.]+" (\d{3})', f.read())
        return [(method, path, int(status)) for method, path, status in found]

    def close(self):
        self.stop()
        if self._log is not None:
            os.unlink(self._log)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
