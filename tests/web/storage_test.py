#!/usr/bin/env python3
"""The game's saves in the browser's storage, as a player meets its troubles, in headless Chromium
(the game's site, scripts/web): the storage full when a level is passed, the database deleted or
left at another version by another build, records that cannot be read, a save of an older build,
and a tab the browser froze while the player opened the game again. The cases that need no more of
a browser than its pages are storage_cases.py's (Firefox and WebKit run them too, engines_test.py);
the storage full and the frozen tab need Chromium's DevTools.

    python3 tests/web/storage_test.py [SITE [DESKTOP_BINARY]]
        (defaults build-web/site and build/quellivox)

The database is set up and read through IndexedDB, as the browser keeps it (storage_cases.py); what
the game loaded is read from its folder in the page's memory. Ends with "N passed, N failed"; exits non-zero on a
failure, 0 with a message where Chromium is not installed.
"""
import contextlib
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, StaticServer  # noqa: E402
from game_test import PHONE, GameSite  # noqa: E402
from desktop import world_of  # noqa: E402
from harness import ROOT, check, loading_gone, run_suite  # noqa: E402
from storage_cases import LOST, SAVE, STARTS, kept_save, lost_while_playing, records, run_cases, start_from, tools  # noqa: E402,E501


def game(browser, server):
    """A tab with the game started (its first frame on the canvas), with the tools."""
    tab = browser.open(server.url)
    loading_gone(tab)
    tools(tab)
    return tab


# Another database of the site filled until the site's storage takes no more (ever smaller
# records, down to a few bytes).
FILL = r"""
(async () => {
  const d = await qvt.open("filler", 1, (d) => d.createObjectStore("x"));
  let n = 0;
  for (let size = 1 << 20; size >= 16; ) {
    const tx = d.transaction("x", "readwrite");
    const bytes = new Uint8Array(size);  // (not to be squeezed by the browser)
    for (let i = 0, x = n + 1; i < size; ++i) { x = (Math.imul(x, 1103515245) + 12345) >>> 0; bytes[i] = x >>> 24; }
    tx.objectStore("x").put(bytes, n++);
    const ok = await new Promise((done) => { tx.oncomplete = () => done(true); tx.onabort = () => done(false); });
    if (!ok) size >>= 1;
  }
  d.close();
  return n > 1;
})()
"""


class StorageSite:
    def __init__(self, site, binary):
        self.site = site
        self.play = GameSite(site, binary)

    def set_up(self):
        self.play.set_up()

    def tear_down(self):
        self.play.tear_down()

    @contextlib.contextmanager
    def fresh_page(self):
        """A tab at nothing in a browser of its own, and the site's address."""
        with StaticServer(self.site) as server, Browser(**PHONE) as browser:
            yield browser.open(None), server.url

    def test_start_from_the_database_as_left(self):
        """Each way the database may be found (storage_cases.STARTS): the game starts from the
        save where it is readable, its saves land, what cannot be read is kept aside once, at most
        three, none of it read."""
        failed = run_cases(STARTS, start_from, self.fresh_page)
        check(not failed, "\n  ".join(["the database as found:"] + failed))

    def test_database_lost_while_playing(self):
        """The database deleted, or taken to another version without its stores, while the game
        plays (storage_cases.LOST): the next save lands in a database made anew, and the next
        start reads it."""
        failed = run_cases(LOST, lost_while_playing, self.fresh_page)
        check(not failed, "; ".join(failed))

    def test_pass_refused_while_full_then_kept(self):
        """Level 1 passed while the site's storage is full: the pass, stored as its panel comes up,
        is refused and said so (not a silent success), and so is the save after "next"; once there
        is room again it lands by itself, and the next start shows LEVEL 2."""
        play = self.play
        with StaticServer(self.site) as server, Browser(**PHONE) as browser:
            # The site's room: what the game's files and saves take, and some; the rest is filled
            # by another of the site's databases before the pass is kept, and given back after.
            blank = browser.open(None)
            blank.send("Storage.overrideQuotaForOrigin", {"origin": server.url.rstrip("/"), "quotaSize": 24 << 20})
            screen = play.home(browser, server.url)
            tools(screen.tab)
            mark = screen.tab.mark()
            check(screen.tab.evaluate(FILL, timeout=120), "the site's storage could not be filled")
            # The pass is stored the moment its panel comes up: with no room it is refused.
            play.play_level_one(screen)
            screen.tab.wait_console(r"could not be saved: the browser's storage for this site is full", start=mark, timeout=15)
            level = json.loads(records(screen.tab)["files"].get(SAVE) or "{}").get("LEVEL")
            check(level in (None, 1), f"with the storage full the database holds LEVEL {level}")
            screen.tap(*world_of(play.refs.state("passed"), "buttonnext"))
            screen.tab.evaluate("new Promise((ok) => { indexedDB.deleteDatabase('filler').onsuccess = () => ok(true); })")
            kept_save(screen.tab, 2)
            screen.tab.reload()
            loading_gone(screen.tab)
            play.level_two_home(screen, "the start after the refused pass landed", whole=False)

    def test_frozen_tab_gives_up_the_play(self):
        """The playing tab frozen by the browser: a new tab plays within a few seconds; the frozen
        one, woken, finds the play taken and shows the card."""
        with StaticServer(self.site) as server, Browser(**PHONE) as browser:
            old = game(browser, server)
            kept_save(old)
            old.send("Page.setWebLifecycleState", {"state": "frozen"})
            t0 = time.monotonic()
            new = browser.open(server.url)
            loading_gone(new)
            took = time.monotonic() - t0
            check(took < 20, f"the new tab took {took:.1f} s to play")
            old.send("Page.setWebLifecycleState", {"state": "active"})
            old.wait_for("document.getElementById('card').classList.contains('shown')", what="the card in the woken tab")
            card = old.evaluate("document.getElementById('card-title').textContent")
            check(card == "The game is open in another tab", f"the woken tab's card says {card!r}")
            check(not new.evaluate("document.getElementById('card').classList.contains('shown')"),
                  "the new tab shows the card too")


def main():
    site = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web", "site"))
    binary = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build", "quellivox"))
    suite = StorageSite(site, binary)
    try:
        return run_suite("storage_test", suite, site, "scripts/web --build-only", parallel=True)
    finally:
        suite.tear_down()


if __name__ == "__main__":
    sys.exit(main())
