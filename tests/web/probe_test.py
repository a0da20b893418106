#!/usr/bin/env python3
"""The browser build's foundations in headless Chromium, on the probe site (scripts/web --probe):
the six libraries at work in the page, the page's layout at a phone's size and after a rotation,
touches and keys reaching the program where they were given, the visit counter in the browser's
storage across a reload and a closed tab, the start with the network cut, and a new build taking
the place of the one the service worker kept.

    python3 tests/web/probe_test.py [SITE]      (default build-web/probe-site)

Ends with "N passed, N failed"; exits non-zero on a failure, 0 with a message where Chromium is
not installed.
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, StaticServer  # noqa: E402
from harness import ROOT, check, close_to, eventually, loading_gone, run_suite, worker_controls  # noqa: E402
from png import pixel, read_png  # noqa: E402

PHONE = (390, 844)  # CSS pixels, at a pixel ratio of 3


def canvas_box(tab):
    return tab.element_box("#canvas")


def started(tab, visits):
    """Waits for the probe's first frame and the visit it counted."""
    tab.wait_console(rf"probe: visits {visits}\b")
    loading_gone(tab)


def colour_at(tab, x, y):
    """The colour the page shows at CSS pixel (x, y)."""
    return pixel(read_png(tab.screenshot_clip(x, y, 1, 1)), 1, 1)


class ProbeSite:
    def __init__(self, site):
        self.site = site

    def test_libraries_and_layout(self):
        """Every library answers, the canvas covers the page at the pixel ratio, nothing throws."""
        with StaticServer(self.site) as server, Browser() as browser:
            tab = browser.open(server.url)
            started(tab, 1)
            text = "\n".join(t for _, _, t in tab.console())
            for pattern in (r"probe: sdl 2\.\d+\.\d+", r"probe: image png=1", r"probe: text \d+x\d+",
                            r"probe: box2d y=4\.9\d\d", r"probe: mixer 44100 Hz 2 channels", r"probe: svg 780x780",
                            r"probe: surface 1170x2532"):
                check(re.search(pattern, text), f"no console line /{pattern}/ in:\n{text}")
            errors = [t for _, level, t in tab.console() if level in ("exception", "error")]
            check(not errors, f"errors in the console: {errors}")
            left, top, width, height = canvas_box(tab)
            check(abs(width - 390) < 0.5 and abs(height - 844) < 0.5 and abs(left) < 0.5 and abs(top) < 0.5,
                  f"canvas at {left}, {top}, {width} x {height}: not the whole page")
            size = tab.evaluate("[canvas.width, canvas.height]")
            check(size == [1170, 2532], f"canvas drawing size {size}, wanted the CSS size at pixel ratio 3")
            overflow = tab.evaluate("[document.documentElement.scrollWidth, document.documentElement.scrollHeight]")
            check(overflow == list(PHONE), f"the page scrolls: {overflow}")
            # The picture fills the canvas at its full size (the icon, a sixth of the way down, its
            # red gem left of the middle).
            red = colour_at(tab, 148, 224)
            check(red[0] > 180 and red[0] > red[1] + 50 and red[0] > red[2] + 50, f"the icon is not drawn where it should be ({red} at its red gem)")
            # A landscape screen: the canvas still covers the page.
            mark = tab.mark()
            tab.set_viewport(844, 390)
            tab.wait_console(r"probe: window \d+x390", start=mark)
            left, top, width, height = canvas_box(tab)
            check(abs(height - 390) < 0.5 and abs(width - 844) < 0.5 and abs(left) < 0.5,
                  f"landscape canvas at {left}, {width} x {height}: not the whole page")

    def test_touches_and_keys(self):
        """A tap arrives where it was given, two fingers count as two, keys arrive by name."""
        with StaticServer(self.site) as server, Browser() as browser:
            tab = browser.open(server.url)
            started(tab, 1)
            left, top, width, height = canvas_box(tab)
            for x, y, colour in ((60, 500, (0x20, 0x40, 0xc0)), (330, 200, (0xc0, 0x40, 0x20))):
                mark = tab.mark()
                tab.tap(x, y)
                hit = tab.wait_console(r"probe: finger down id=\d+ x=([\d.]+) y=([\d.]+) fingers=1", start=mark)
                fx, fy = float(hit.group(1)), float(hit.group(2))
                check(abs(fx - (x - left) / width) < 0.003 and abs(fy - (y - top) / height) < 0.003,
                      f"tap at {x},{y} arrived at {fx},{fy}")
                tab.wait_console(r"probe: finger up", start=mark)
                # Away from the icon and the text the page shows the colour the tap asked for.
                shown = eventually(lambda: colour_at(tab, 20, 120), lambda c: close_to(c, colour))
                check(close_to(shown, colour), f"after a tap at {x},{y} the page shows {shown}, not {colour}")
            mark = tab.mark()
            tab.touch("start", [(100, 300, 1)])
            tab.touch("start", [(100, 300, 1), (300, 600, 2)])
            tab.touch("move", [(110, 320, 1), (290, 580, 2)])
            tab.touch("end", [(110, 320, 1)])
            tab.touch("end", [])
            tab.wait_console(r"probe: finger down id=\d+ .* fingers=2", start=mark)
            tab.wait_console(r"probe: finger up id=\d+ .* fingers=0", start=mark)
            mark = tab.mark()
            tab.key("Escape")
            tab.key("a")
            tab.wait_console(r"probe: key Escape", start=mark)
            tab.wait_console(r"probe: key A", start=mark)

    def test_storage_and_offline(self):
        """The counter lives through a reload, a closed tab and a new browser on the same profile;
        after one visit the page starts with its host gone."""
        profile = tempfile.mkdtemp(prefix="qv-profile-")
        try:
            with StaticServer(self.site) as server:
                with Browser(profile=profile) as browser:
                    tab = browser.open(server.url)
                    started(tab, 1)
                    tab.wait_console(r"probe: store saved ok")
                    mark = tab.mark()
                    tab.reload()
                    started(tab, 2)
                    tab.wait_console(r"probe: store saved ok", start=mark)
                    worker_controls(tab)
                    tab.close()
                    tab = browser.open(server.url)
                    started(tab, 3)
                    server.stop()  # (the host itself gone: the worker's own fetches fail too)
                    tab.reload()
                    started(tab, 4)
                    server.start()
                # Chromium closed and started again on the same profile.
                with Browser(profile=profile) as browser:
                    tab = browser.open(server.url)
                    started(tab, 5)
        finally:
            shutil.rmtree(profile, ignore_errors=True)

    def test_new_build_replaces_the_kept_one(self):
        """A second build on the host is what the next visit shows, and the first one's cache goes."""
        folder = tempfile.mkdtemp(prefix="qv-site-")
        try:
            site = os.path.join(folder, "site")
            shutil.copytree(self.site, site)
            old = re.search(r'<meta name="quellivox-build" content="([0-9a-f]+)"', open(os.path.join(site, "index.html")).read()).group(1)
            with StaticServer(site) as server, Browser() as browser:
                tab = browser.open(server.url)
                started(tab, 1)
                worker_controls(tab)
                check(tab.evaluate("caches.keys()") == [f"quellivox-{old}"], "the build is not kept under its name")
                # A new build goes up: its folder, its page and its worker name the new build.
                new = "0" * 12
                shutil.copytree(os.path.join(site, old), os.path.join(site, new))
                shutil.rmtree(os.path.join(site, old))
                for name in ("index.html", "sw.js"):
                    path = os.path.join(site, name)
                    text = open(path).read().replace(old, new)
                    open(path, "w").write(text)
                tab.reload()
                started(tab, 2)
                check(tab.evaluate("document.querySelector('script[src$=\".js\"]').getAttribute('src')").startswith(new),
                      "the next visit did not start the new build")
                tab.wait_for(f"caches.keys().then(k => k.length == 1 && k[0] == 'quellivox-{new}')",
                             what="the old build's cache to go")
                server.stop()
                tab.reload()
                started(tab, 3)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def main():
    site = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web", "probe-site"))
    return run_suite("probe_test", ProbeSite(site), site, "scripts/web --probe --build-only")


if __name__ == "__main__":
    sys.exit(main())
