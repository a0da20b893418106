#!/usr/bin/env python3
"""The game's site in the two other engines phones' browsers are made of: Firefox (Gecko,
headless, over WebDriver BiDi) and WebKit (WebKitGTK's MiniBrowser over its WebDriver), each at a
phone's 390 x 844 CSS pixels at a pixel ratio of 3. In each, a first visit accepts the policy,
level 1 is played by taps at what the screen shows to its passed panel, and the home screen
after a reload shows LEVEL 2 and the pass's coins; then the browser is closed entirely and
started again on the same profile, and its home screen shows them too (Firefox; WebKitGTK's
automation sessions keep their data in memory only). The steps and the
pictures they are held against are game_test.py's (Chromium's suite). Then storage_test.py's cases
that need only pages (storage_cases.py: the database as the game may find it at start, and lost
while it plays), each in a browser of its own.

    /usr/bin/python3 tests/web/engines_test.py [SITE [DESKTOP_BINARY]] [--only firefox|webkit]
        (defaults build-web/site and build/quellivox)

Needs Debian's Python (its python3-websocket and python3-selenium); WebKit runs on an Xvfb
display of its own. An engine that is not installed is skipped with a message. Ends with
"N passed, N failed".
"""
import contextlib
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import firefox  # noqa: E402
import webkit  # noqa: E402
from browser import StaticServer  # noqa: E402
from game_test import DRAWING, PHONE, PHONE_AREA, RESAMPLED_TOLERANCE, GameSite, Screen, full_ratio, step  # noqa: E402
from harness import ROOT, check, loading_gone, run_suite, worker_controls  # noqa: E402
from picture import Picture  # noqa: E402
from storage_cases import LOST, STARTS, lost_while_playing, run_cases, start_from  # noqa: E402


class EngineScreen(Screen):
    """game_test's Screen on a driver of driver.py: its pictures are the viewport's screenshot,
    cut to the canvas and resampled to the drawing's size."""

    def __init__(self, driver, failures):
        self.tab, self.failures = driver, failures
        self.box = driver.game_area()
        self.exact = False  # (a phone's 390 px wide page never shows the drawing pixel for pixel)
        # The area on whole device pixels at the phone's size: held against the desktop's pictures
        # at that size (the page draws its text at the screen's own size).
        native = tuple(round(v * driver.scale) for v in self.box[2:])
        whole = all(abs(v * driver.scale - round(v * driver.scale)) < 0.01 for v in self.box)
        self.native = native if whole and native == PHONE_AREA and full_ratio(driver) else None

    def off(self, picture, reference, region=None, exact=None):
        """As game_test's, but at a reach of two (see Picture.outside): the page's pixels are the
        drawing resampled to the screen by the browser and back by picture()."""
        if region:
            picture, reference = picture.crop(*region), reference.crop(*region)
        return picture.outside(reference, RESAMPLED_TOLERANCE, reach=2), (picture.width - 4) * (picture.height - 4)

    def picture(self):
        return self.native_picture().scaled(*DRAWING)

    def native_picture(self):
        left, top, width, height = (round(v * self.tab.scale) for v in self.box)
        return Picture.from_png(self.tab.screenshot()).crop(left, top, width, height)


def start_page(driver, url, failures):
    driver.open(url)
    step(f"{driver.name}: the page loaded")
    loading_gone(driver)
    step(f"{driver.name}: the game's first frame")
    return EngineScreen(driver, failures)


class EngineSite:
    ENGINES = {"firefox": (firefox.Firefox, lambda: firefox.find_firefox() and firefox.websocket_module()),
               "webkit": (webkit.WebKit, webkit.available)}

    def __init__(self, site, binary, only=None):
        self.site, self.only = site, only
        self.game = GameSite(site, binary)  # the steps, the desktop's pictures, the folder of failures
        self.shots = os.environ.get("QV_WEB_TEST_SHOTS")  # a folder for each engine's screenshots

    def keep_shot(self, driver, name):
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            with open(os.path.join(self.shots, f"{driver.name.lower()}-{name}.png"), "wb") as f:
                f.write(driver.screenshot())

    def set_up(self):
        self.game.set_up()

    def tear_down(self):
        self.game.tear_down()

    def engine(self, engine):
        """The engine's driver class, or None (said why) where it is not to be run."""
        if self.only and engine != self.only:
            print(f"  {engine}: not asked for")
            return None
        make, available = self.ENGINES[engine]
        if not available():
            print(f"  {engine}: skipped: not installed (scripts/setup installs it)")
            return None
        return make

    def level_one_then_reload_then_restart(self, engine):
        """Policy accepted, level 1 played to its passed panel; a reload shows LEVEL 2 and the
        pass's coins; the browser quit and started again on its profile shows them too (where
        the engine's automation keeps a profile: not WebKit's)."""
        make = self.engine(engine)
        if not make:
            return
        profile = tempfile.mkdtemp(prefix=f"qv-{engine}-profile-")
        try:
            self.play_and_restart(make, engine, profile)
        finally:
            shutil.rmtree(profile, ignore_errors=True)

    def play_and_restart(self, make, engine, profile):
        game = self.game
        with StaticServer(self.site) as server:
            t0 = time.monotonic()
            with make(**PHONE, profile=profile) as driver:
                print(f"  {engine}: {driver.version}, started in {time.monotonic() - t0:.1f} s", flush=True)
                screen = game.accept_policy(start_page(driver, server.url, game.failures))
                self.keep_shot(driver, "home")
                worker_controls(driver)
                game.play_level_one(screen)
                self.keep_shot(driver, "passed")
                driver.reload()
                loading_gone(driver)
                game.level_two_home(screen, f"{driver.name}: after a reload on the passed panel")
                self.keep_shot(driver, "home2")
                if not driver.keeps_profile:
                    print(f"  {engine}: its automation keeps nothing on the profile: no restart", flush=True)
                    return
            t1 = time.monotonic()
            with make(**PHONE, profile=profile) as driver:
                screen = start_page(driver, server.url, game.failures)
                game.level_two_home(screen, f"{driver.name}: started again on its profile", whole=False)
                self.keep_shot(driver, "restarted")
                check(driver.evaluate("navigator.serviceWorker.controller !== null"),
                      f"{driver.name}: the service worker does not take the page after the restart")
            print(f"  {engine}: the restart on the same profile took {time.monotonic() - t1:.1f} s", flush=True)

    def storage_cases(self, engine):
        """storage_test's cases that need only pages (storage_cases.py): the game started on each
        way the database may be found, and the database lost while it plays, each in a browser of
        its own (WebKit's on one display)."""
        make = self.engine(engine)
        if not make:
            return
        t0 = time.monotonic()
        with StaticServer(self.site) as server, contextlib.ExitStack() as shared:
            extra = {}
            if engine == "webkit":
                extra["display"] = webkit.Display()
                shared.callback(extra["display"].close)

            @contextlib.contextmanager
            def fresh_page():
                with make(**PHONE, **extra) as driver:
                    yield driver, server.url
            failed = [f"as found: {f}" for f in run_cases(STARTS, start_from, fresh_page)]
            failed += [f"lost while playing: {f}" for f in run_cases(LOST, lost_while_playing, fresh_page)]
        print(f"  {engine}: {len(STARTS) + len(LOST)} storage cases in {time.monotonic() - t0:.1f} s", flush=True)
        check(not failed, "\n  ".join([f"{engine}'s storage:"] + failed))

    def test_firefox(self):
        self.level_one_then_reload_then_restart("firefox")

    def test_webkit(self):
        self.level_one_then_reload_then_restart("webkit")

    def test_firefox_storage(self):
        self.storage_cases("firefox")

    def test_webkit_storage(self):
        self.storage_cases("webkit")


def main():
    args = sys.argv[1:]
    only = None
    if "--only" in args:
        i = args.index("--only")
        only = args[i + 1]
        del args[i:i + 2]
    site = os.path.abspath(args[0] if args else os.path.join(ROOT, "build-web", "site"))
    binary = os.path.abspath(args[1] if len(args) > 1 else os.path.join(ROOT, "build", "quellivox"))
    suite = EngineSite(site, binary, only)
    try:
        return run_suite("engines_test", suite, site, "scripts/web --build-only", chromium=False)
    finally:
        suite.tear_down()


if __name__ == "__main__":
    sys.exit(main())
