"""Firefox (Debian's firefox-esr), headless, driven over WebDriver BiDi: the browser's own
WebSocket at ws://127.0.0.1:PORT/session (no driver program). The WebSocket client is Debian's
python3-websocket (for /usr/bin/python3).

The profile folder is the browser's: a second Firefox on the same folder finds what the page
stored (IndexedDB, localStorage) when the first was closed.
"""
import base64
import json
import os
import shutil
import subprocess
import time

from driver import Driver, DriverError, free_port, stop

BINARY_CANDIDATES = ("firefox-esr", "firefox")

# A phone's browser: touch events on (a desktop Firefox has them only on a touch screen), nothing
# of the first run's pages, updates or reports.
PREFERENCES = {
    "dom.w3c_touch_events.enabled": 1,
    "dom.w3c_touch_events.legacy_apis.enabled": True,
    "dom.maxtouchpoints.testing.value": 5,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.safebrowsing.update.enabled": False,
    "network.captive-portal-service.enabled": False,
    "media.autoplay.default": 1,  # sound waits for the player's first touch, as on a phone
}


def find_firefox():
    for name in BINARY_CANDIDATES:
        path = shutil.which(name)
        if path:
            return path
    return None


def websocket_module():
    """Debian's websocket-client, or None where it is not there (or this is not Debian's Python)."""
    try:
        import websocket
        return websocket
    except ImportError:
        return None


class Firefox(Driver):
    name = "Firefox"

    def __init__(self, width=390, height=844, scale=3, profile=None, timeout=30):
        super().__init__(width, height, scale, profile, timeout)
        websocket = websocket_module()
        binary = find_firefox()
        if not binary or not websocket:
            raise DriverError("Firefox needs firefox-esr and python3-websocket (scripts/setup installs them)")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for key, value in PREFERENCES.items():
                f.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
        port = free_port()
        self._log = open(os.path.join(self.profile, "firefox.log"), "ab")
        self.process = subprocess.Popen([binary, "--headless", "--no-remote", "--profile", self.profile,
                                         "--remote-debugging-port", str(port), "about:blank"],
                                        stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log,
                                        start_new_session=True)
        deadline = time.monotonic() + timeout
        while True:
            try:
                # (Firefox turns away a handshake that names an origin)
                self._socket = websocket.create_connection(f"ws://127.0.0.1:{port}/session", timeout=timeout,
                                                           suppress_origin=True)
                break
            except (OSError, websocket.WebSocketException):
                if self.process.poll() is not None or time.monotonic() > deadline:
                    self._stop()
                    raise DriverError(f"Firefox did not open its WebDriver socket on port {port}")
                time.sleep(0.1)
        self._next = 0
        self.version = self.send("session.new", {"capabilities": {}})["capabilities"]["browserVersion"]
        self.context = self.send("browsingContext.getTree", {})["contexts"][0]["context"]
        self.send("browsingContext.setViewport", {"context": self.context,
                                                  "viewport": {"width": width, "height": height},
                                                  "devicePixelRatio": scale})

    def send(self, method, params=None, timeout=None):
        """One command's result (events that come meanwhile are not asked for and dropped)."""
        self._next += 1
        ident = self._next
        self._socket.settimeout(timeout or self.timeout)
        try:
            self._socket.send(json.dumps({"id": ident, "method": method, "params": params or {}}))
            while True:
                message = json.loads(self._socket.recv())
                if message.get("id") == ident:
                    break
        except Exception as e:  # the socket's own errors and timeouts
            raise DriverError(f"Firefox: {method}: {type(e).__name__} {e}")
        if message.get("type") == "error":
            raise DriverError(f"Firefox: {method}: {message.get('error')}: {message.get('message')}")
        return message.get("result", {})

    def open(self, url):
        self.send("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def reload(self):
        self.send("browsingContext.reload", {"context": self.context, "wait": "complete"})

    def evaluate(self, expression, timeout=None):
        result = self.send("script.evaluate", {
            "expression": f"(async () => JSON.stringify(await ({expression})))()",
            "target": {"context": self.context}, "awaitPromise": True}, timeout=timeout)
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise DriverError(f"Firefox: evaluating {expression[:300]!r}: {details.get('text')}")
        value = result["result"].get("value")
        return None if value is None else json.loads(value)

    def tap(self, x, y):
        finger = {"type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"},
                  "actions": [{"type": "pointerMove", "x": round(x), "y": round(y)},
                              {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": 50},
                              {"type": "pointerUp", "button": 0}]}
        self.send("input.performActions", {"context": self.context, "actions": [finger]})

    def screenshot(self):
        data = self.send("browsingContext.captureScreenshot", {"context": self.context}, timeout=60)["data"]
        return base64.b64decode(data)

    def _stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        stop(self.process)
        self._log.close()

    def close(self):
        """Closes Firefox as its quit does (it writes what the pages stored, then ends)."""
        if self.process.poll() is None:
            try:
                self.send("browser.close", timeout=10)
            except DriverError:
                pass
            try:
                self._socket.close()
            except Exception:
                pass
        self._stop()
        super().close()
