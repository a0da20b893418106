#!/usr/bin/env python3
"""The game's site (scripts/web) as its host changes under a player who has visited it: deploys
half done (the new page and worker up, the new build's folder missing, failing or cut short)
keep the kept build playing, and the whole new deploy is taken at the next visit; a build's file
that cannot be had ends the loading with a message; a host that sends only Last-Modified still
gives the new build; any other path of the site gives the game; the page runs under its
Content-Security-Policy with nothing refused, and says nothing in the console as it is played.

    python3 tests/web/deploy_test.py [SITE]    (default build-web/site)

Ends with "N passed, N failed"; exits non-zero on a failure, 0 with a message where Chromium is
not installed.
"""
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, StaticServer  # noqa: E402
from harness import ROOT, check, eventually, loading_gone, run_suite, worker_controls  # noqa: E402

UNREACHABLE = "The game could not be loaded. Check the connection and reload the page."
NEW_BUILD = "0123456789ab"  # the name of the simulated next deploy's build folder
MAIN = "quellivox"


def build_of(folder):
    """The build a site's page names."""
    with open(os.path.join(folder, "index.html")) as f:
        return re.search(r'<meta name="quellivox-build" content="([0-9a-f]+)"', f.read()).group(1)


def deploy(site, folder, files=True, cut=None):
    """A copy of site at folder as the next deploy: its build renamed (folder, page and worker),
    the build's folder left out where not files, its file cut to half its size where cut."""
    old = build_of(site)
    shutil.copytree(site, folder)
    for name in ("index.html", "sw.js"):
        path = os.path.join(folder, name)
        with open(path) as f:
            text = f.read().replace(old, NEW_BUILD)
        with open(path, "w") as f:
            f.write(text)
    if files:
        os.rename(os.path.join(folder, old), os.path.join(folder, NEW_BUILD))
    else:
        shutil.rmtree(os.path.join(folder, old))
    if cut:
        path = os.path.join(folder, NEW_BUILD, cut)
        os.truncate(path, os.path.getsize(path) // 2)
    return folder


def page_build(tab):
    return tab.evaluate("document.querySelector('meta[name=\"quellivox-build\"]').content")


def kept_builds(tab):
    return tab.evaluate("caches.keys()")


def visit(browser, url, tab=None):
    """A visit: a new tab on url (or tab navigated there anew), up to the game's first picture."""
    if tab is None:
        tab = browser.open(url)
    else:
        tab.goto(url)
    loading_gone(tab)
    return tab


def message_of(tab):
    return tab.evaluate("document.getElementById('message').textContent")


class DeploySite:
    def __init__(self, site):
        self.site = site
        self.folder = None

    def set_up(self):
        self.folder = tempfile.mkdtemp(prefix="qv-deploys-")
        self.build = build_of(self.site)

    def tear_down(self):
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def test_half_done_deploys_keep_the_kept_build_and_a_whole_one_is_taken(self):
        """After a visit, deploys half done (new page and worker, the build's folder not whole
        on the host) each give the kept build, which plays, while its worker stays; the whole
        deploy is then taken at the next visit, and played again with the host gone."""
        base = os.path.join(self.folder, "half")
        os.makedirs(base)
        new = f"/{NEW_BUILD}/*"
        half_done = [  # (what, the site, the paths that fail)
            ("the build's folder missing", deploy(self.site, os.path.join(base, "missing"), files=False), {}),
            ("the build's files answering 500", deploy(self.site, os.path.join(base, "failing")), {new: 500}),
            ("the build's data answering 404", deploy(self.site, os.path.join(base, "no-data")),
             {f"/{NEW_BUILD}/{MAIN}.data": 404}),
            ("the build's data cut short", deploy(self.site, os.path.join(base, "cut"), cut=f"{MAIN}.data"), {}),
        ]
        whole = deploy(self.site, os.path.join(base, "whole"))
        with StaticServer(self.site) as server, Browser() as browser:
            tab = visit(browser, server.url)
            worker_controls(tab)
            for what, site, fail in half_done:
                server.stop()
                server.start(site, fail=fail)
                for how in ("a reload", "a new tab"):
                    if how == "a reload":
                        tab.reload()
                        loading_gone(tab)
                    else:
                        tab.close()
                        tab = visit(browser, server.url)
                    check(page_build(tab) == self.build, f"{what}, {how}: the page of build {page_build(tab)} is played")
                    # (the new worker's install fails and leaves the kept build in place)
                    tab.wait_for("navigator.serviceWorker.getRegistration().then(r => !r.installing && !r.waiting)",
                                 what=f"{what}, {how}: the new worker's install to end")
                    kept = eventually(lambda: kept_builds(tab), lambda k: k == [f"quellivox-{self.build}"])
                    check(kept == [f"quellivox-{self.build}"], f"{what}, {how}: the kept builds are {kept}")
            server.stop()
            server.start(whole)
            tab.close()
            tab = visit(browser, server.url)
            check(page_build(tab) == NEW_BUILD, f"the whole deploy's next visit plays build {page_build(tab)}")
            tab.wait_for(f"caches.keys().then(k => k.length == 1 && k[0] == 'quellivox-{NEW_BUILD}')",
                         what="the new build to be the only one kept")
            server.stop()
            tab.reload()
            loading_gone(tab)
            check(page_build(tab) == NEW_BUILD, f"with the host gone, build {page_build(tab)} is played")

    def test_a_file_that_cannot_be_had_ends_the_loading_with_a_message(self):
        """A first visit where one of the build's files fails on the host: the bar stops and the
        page says so (the assets' loader throws in its own callbacks: nothing else would)."""
        cases = [(f"{MAIN}.data", 404), (f"{MAIN}.data", 500), (f"{MAIN}.wasm", 404), (f"{MAIN}.js", 404)]
        for name, status in cases:
            with StaticServer(self.site, fail={f"/{self.build}/{name}": status}) as server, Browser() as browser:
                tab = browser.open(server.url)
                text = eventually(lambda: message_of(tab), lambda t: t != "", seconds=20)
                check(text == UNREACHABLE, f"{name} answering {status}: the page says {text!r}")
                shown = tab.evaluate("!document.getElementById('loading').classList.contains('gone')")
                check(shown, f"{name} answering {status}: the message is not on the screen")

    def test_a_host_with_only_last_modified_gives_the_new_build(self):
        """A host that sends no ETag and no cache headers, only Last-Modified (the browser keeps
        its pages fresh for a tenth of their age): a build up for a month, then a new one in the
        same place; the next visit plays the new one."""
        site = os.path.join(self.folder, "dated")
        shutil.copytree(self.site, site)
        month_ago = time.time() - 30 * 86400
        for top, _, names in os.walk(site):
            for name in names:
                os.utime(os.path.join(top, name), (month_ago, month_ago))
        with StaticServer(site) as server, Browser() as browser:
            tab = visit(browser, server.url)
            worker_controls(tab)
            tab.close()
            fresh = deploy(self.site, os.path.join(self.folder, "dated-next"))
            shutil.rmtree(site)
            shutil.copytree(fresh, site)
            for name in ("index.html", "sw.js"):
                os.utime(os.path.join(site, name))
            tab = visit(browser, server.url)
            check(page_build(tab) == NEW_BUILD, f"the next visit plays build {page_build(tab)}")

    def test_any_path_of_the_site_gives_the_game(self):
        """After a visit, paths the host has no page for give the game (with the host there and
        gone), its files found beside the site's own page."""
        with StaticServer(self.site) as server, Browser() as browser:
            tab = visit(browser, server.url)
            worker_controls(tab)
            for host in ("there", "gone"):
                if host == "gone":
                    server.stop()
                for path in ("no/such/page", "index.htm", "levels/2?from=share"):
                    visit(browser, server.url + path, tab)
                    check(page_build(tab) == self.build, f"{path}, the host {host}: build {page_build(tab)}")
                    script = tab.evaluate(f"document.querySelector('script[src$=\"{MAIN}.js\"]').src")
                    check(script == f"{server.url}{self.build}/{MAIN}.js", f"{path}, the host {host}: the program came from {script}")

    def test_the_page_runs_under_its_policy_and_says_nothing(self):
        """The page's Content-Security-Policy is in force (an inline script of no hash is refused)
        and refuses nothing of the game's; through the first visit (the policy's READ opening
        its tab, ACCEPT, the home screen) the console has no warnings or errors."""
        with StaticServer(self.site) as server, Browser() as browser:
            tab = browser.open(None)
            tab.send("Page.addScriptToEvaluateOnNewDocument", {"source":
                     "window.refused = []; document.addEventListener('securitypolicyviolation',"
                     " (e) => window.refused.push(e.violatedDirective + ' ' + e.blockedURI));"})
            visit(browser, server.url, tab)
            worker_controls(tab)
            policy = tab.evaluate("document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
            check("script-src 'self' 'wasm-unsafe-eval'" in policy, f"the page's policy is {policy!r}")
            time.sleep(3)  # (the policy question)
            left, top, width, height = tab.game_area()
            # READ opens the privacy policy in a tab of its own.
            tab.tap(left + 0.29 * width, top + 0.754 * height)
            opened = eventually(lambda: [t for t in browser.send("Target.getTargets")["targetInfos"]
                                         if t["type"] == "page" and "privacy" in t["url"]], bool)
            check(opened, "READ opened no tab")
            for t in opened:
                browser.send("Target.closeTarget", {"targetId": t["targetId"]})
            browser.send("Target.activateTarget", {"targetId": tab.target})
            time.sleep(0.5)
            tab.tap(left + 0.71 * width, top + 0.754 * height)  # ACCEPT
            time.sleep(4)
            check(tab.evaluate("window.refused") == [], f"the policy refused {tab.evaluate('window.refused')}")
            loud = [(level, text) for _, level, text in tab.console() if level not in ("log", "info", "debug", "verbose")]
            check(not loud, f"the console says {loud}")
            ran = tab.evaluate("(() => { const s = document.createElement('script'); s.textContent = 'window.ran = 1';"
                               " document.body.appendChild(s); return window.ran === 1; })()")
            check(not ran, "an inline script of no hash ran")
            check(eventually(lambda: tab.evaluate("window.refused"), bool), "the refused script was not reported")


def main():
    site = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web", "site"))
    suite = DeploySite(site)
    try:
        return run_suite("deploy_test", suite, site, "scripts/web --build-only", parallel=True)
    finally:
        suite.tear_down()


if __name__ == "__main__":
    sys.exit(main())
