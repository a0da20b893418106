"""WebKit: WebKitGTK's MiniBrowser driven by Debian's WebKitWebDriver through Debian's
python3-selenium (for /usr/bin/python3), on an X display of its own (Xvfb).

The phone's viewport: GDK_SCALE=3 gives the pixel ratio of 3; the window is sized so that its
page is 390 x 844 CSS pixels (a style of our own shrinks MiniBrowser's toolbar, which would hold
the window wider than a phone). WebKitGTK's WebDriver has mouse pointers only: a tap is the
mouse pressed and released (the game takes the mouse as one finger).

The profile folder stands for MiniBrowser's home: its data and cache folders are in it. But
MiniBrowser keeps an automation session's website data in memory only (nothing of IndexedDB or
localStorage is written to its data folder, and a second session on it starts empty): what a
page stores lasts as long as the browser.
"""
import json
import os
import subprocess
import time

from driver import Driver, DriverError, stop

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
WEBDRIVER = "/usr/bin/WebKitWebDriver"
# MiniBrowser's toolbar at its natural size is wider (447 px) than a phone.
SMALL_TOOLBAR = """* { min-width: 0; min-height: 0; padding: 0; margin: 0; font-size: 1px; border-width: 0; }
image { -gtk-icon-transform: scale(0.01); }
"""


def selenium_modules():
    """Debian's selenium (webdriver, ActionBuilder, PointerInput, interaction), or None."""
    try:
        from selenium import webdriver
        from selenium.webdriver.common.actions import interaction
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        from selenium.webdriver.common.actions.pointer_input import PointerInput
        from selenium.webdriver.webkitgtk.service import Service
        return webdriver, ActionBuilder, PointerInput, interaction, Service
    except ImportError:
        return None


def available():
    return os.path.isfile(MINIBROWSER) and os.access(WEBDRIVER, os.X_OK) and selenium_modules() is not None


class Display:
    """An Xvfb display, tall enough for a phone's window at a pixel ratio of 3."""

    def __init__(self, width=1300, height=2800):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
                                         "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            stop(self.process, 1)
            raise DriverError("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        stop(self.process)


class WebKit(Driver):
    name = "WebKit"
    keeps_profile = False  # (see above)

    def __init__(self, width=390, height=844, scale=3, profile=None, timeout=30, display=None):
        super().__init__(width, height, scale, profile, timeout)
        modules = selenium_modules()
        if not available():
            raise DriverError("WebKit needs webkit2gtk-driver and python3-selenium (scripts/setup installs them)")
        webdriver, self._ActionBuilder, self._PointerInput, self._interaction, Service = modules
        self._display = None
        if display is None:
            self._display = display = Display()
        config = os.path.join(self.profile, "config")
        os.makedirs(os.path.join(config, "gtk-3.0"), exist_ok=True)
        with open(os.path.join(config, "gtk-3.0", "gtk.css"), "w") as f:
            f.write(SMALL_TOOLBAR)
        env = dict(os.environ, DISPLAY=display.name, GDK_SCALE=str(scale), GDK_BACKEND="x11",
                   HOME=self.profile, XDG_CONFIG_HOME=config,
                   XDG_DATA_HOME=os.path.join(self.profile, "data"), XDG_CACHE_HOME=os.path.join(self.profile, "cache"))
        env.pop("WAYLAND_DISPLAY", None)
        self._service = Service(WEBDRIVER, log_path=os.path.join(self.profile, "webdriver.log"), env=env)
        self._service.start()
        options = webdriver.WebKitGTKOptions()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")
        try:
            self._driver = webdriver.Remote(command_executor=self._service.service_url, options=options)
        except Exception as e:
            self._service.stop()
            self._close_display()
            raise DriverError(f"WebKit: the session did not start: {e}")
        self._driver.set_script_timeout(timeout)
        caps = self._driver.capabilities
        self.version = f"{caps.get('browserName')} {caps.get('browserVersion')}"
        # The window's own parts (the toolbar) take some of its height: what is left is the page's.
        for _ in range(3):
            inner_w, inner_h = self.evaluate("[innerWidth, innerHeight]")
            if (inner_w, inner_h) == (width, height):
                break
            rect = self._driver.get_window_rect()
            self._driver.set_window_rect(width=rect["width"] + width - inner_w,
                                         height=rect["height"] + height - inner_h)
            time.sleep(0.2)

    def _close_display(self):
        if self._display:
            self._display.close()
            self._display = None

    def open(self, url):
        self._driver.get(url)

    def reload(self):
        self._driver.refresh()

    def evaluate(self, expression, timeout=None):
        if timeout:
            self._driver.set_script_timeout(timeout)
        try:
            value = self._driver.execute_script(f"return (async () => JSON.stringify(await ({expression})))()")
        except Exception as e:
            raise DriverError(f"WebKit: evaluating {expression[:300]!r}: {str(e).strip()[:300]}")
        finally:
            if timeout:
                self._driver.set_script_timeout(self.timeout)
        return None if value is None else json.loads(value)

    def tap(self, x, y):
        mouse = self._PointerInput(self._interaction.POINTER_MOUSE, "mouse")
        actions = self._ActionBuilder(self._driver, mouse=mouse)
        actions.pointer_action.move_to_location(round(x), round(y)).pointer_down().pause(0.05).pointer_up()
        actions.perform()

    def screenshot(self):
        return self._driver.get_screenshot_as_png()

    def close(self):
        """Quits MiniBrowser and its driver (what the page stored is written as the browser ends)."""
        try:
            self._driver.quit()
        except Exception:
            pass
        self._service.stop()
        self._close_display()
        super().close()
