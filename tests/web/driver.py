"""What the game's steps need of a browser, whichever engine it is: a page opened at a phone's
viewport, taps in CSS pixels, screenshots, JavaScript, reloads. Firefox (firefox.py) and WebKit
(webkit.py) give it; Chromium has its own fuller client (browser.py).

    with SomeDriver(profile=folder) as page:   # 390 x 844 CSS px at a pixel ratio of 3
        page.open(url)
        page.tap(195, 422)
        png = page.screenshot()

A driver started again on the same profile folder is the same browser started again: what the
page stored is there, where the engine's automation keeps it (keeps_profile).
"""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

from browser import BrowserError, game_area_of


class DriverError(BrowserError):
    pass


class Driver:
    """The common part: the waits and boxes made of evaluate(). An engine's driver gives name,
    width, height, scale and open, reload, evaluate, tap, screenshot, close."""
    name = "?"
    keeps_profile = True  # a driver started again on the same profile finds what the page stored

    def __init__(self, width=390, height=844, scale=3, profile=None, timeout=30):
        self.width, self.height, self.scale, self.timeout = width, height, scale, timeout
        self._own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix=f"qv-{self.name.lower()}-")
        os.makedirs(self.profile, exist_ok=True)

    def open(self, url):
        """Navigates the page to url and waits for its load event."""
        raise NotImplementedError

    def reload(self):
        raise NotImplementedError

    def evaluate(self, expression, timeout=None):
        """The value of a JavaScript expression in the page (await-ed when it is a promise, for up
        to timeout seconds: the driver's own by default), as JSON gives it."""
        raise NotImplementedError

    def tap(self, x, y):
        """One finger (or, where the engine has no touch, the mouse) down and up at (x, y)."""
        raise NotImplementedError

    def screenshot(self):
        """The page's viewport as shown, in device pixels: PNG bytes."""
        raise NotImplementedError

    def close(self):
        """Closes the browser (all of it); the profile folder goes too unless it was given."""
        if self._own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def wait_for(self, expression, timeout=None, what=None):
        """Polls a JavaScript expression until it is truthy; returns its value."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise DriverError(f"{self.name}: waited {timeout or self.timeout} s for {what or expression}")
            time.sleep(0.05)

    def game_area(self):
        return game_area_of(self.element_box("#canvas"))

    def element_box(self, selector):
        """(left, top, width, height) of the first element matching selector, in CSS pixels."""
        return tuple(self.evaluate(f"(() => {{ const r = document.querySelector({json.dumps(selector)})"
                                   ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()"))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def stop(process, seconds=10):
    """Waits for a process to end, and kills its group after seconds."""
    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, 9)
        except OSError:
            process.kill()
        process.wait()
