#!/usr/bin/env python3
"""The game's saves in the browser's storage, as a player meets its troubles, in headless Chromium
(the game's site, scripts/web): the storage full when a level is passed, the database deleted or
left at another version by another build, records that cannot be read, a save of an older build,
and a tab the browser froze while the player opened the game again.

    python3 tests/web/storage_test.py [SITE [DESKTOP_BINARY]]
        (defaults build-web/site and build/quellivox)

The database is set up and read from a page of the site's origin (its manifest: no game runs
there) and from the game's page through IndexedDB, as the browser keeps it; what the game loaded
is read from its folder in the page's memory. Ends with "N passed, N failed"; exits non-zero on a
failure, 0 with a message where Chromium is not installed.
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, StaticServer  # noqa: E402
from game_test import PHONE, GameSite  # noqa: E402
from desktop import world_of  # noqa: E402
from harness import ROOT, check, eventually, loading_gone, run_suite  # noqa: E402

FOLDER = "/libsdl/quellivox/Quellivox"
SAVE = "player-state.json"
OLD_SAVE = {"LEVEL": 7, "MONEY": 41, "POLICY": "OFF"}

# In a page of the site's origin: the database's records as {name: text (or null where the value
# holds no bytes)}, its version and stores; a record's writes; the game's folder in memory.
TOOLS = r"""
window.qvt = {
  open(name, version, upgrade) {
    return new Promise((done, fail) => {
      const r = version === undefined ? indexedDB.open(name) : indexedDB.open(name, version);
      r.onupgradeneeded = (e) => {
        if (upgrade) upgrade(r.result, r.transaction, e.oldVersion); else r.transaction.abort();
      };
      r.onsuccess = () => done(r.result);
      r.onerror = () => fail(String(r.error));
    });
  },
  text(v) {
    const b = v && v.bytes;
    if (b instanceof Uint8Array || b instanceof ArrayBuffer) return new TextDecoder().decode(b);
    return null;
  },
  async records() {
    let d;
    try { d = await qvt.open("quellivox"); } catch (e) { return {version: 0, stores: [], files: {}}; }
    const out = {version: d.version, stores: Array.from(d.objectStoreNames), files: {}};
    if (out.stores.includes("files")) {
      const s = d.transaction("files").objectStore("files");
      const keys = await new Promise((ok) => { s.getAllKeys().onsuccess = (e) => ok(e.target.result); });
      for (const k of keys) {
        const v = await new Promise((ok) => { s.get(k).onsuccess = (e) => ok(e.target.result); });
        out.files[k] = qvt.text(v);
      }
    }
    d.close();
    return out;
  },
  bytes(text) { return new TextEncoder().encode(text); },
  async put(version, records, stores) {
    const d = await qvt.open("quellivox", version, (d) => {
      for (const s of stores || ["files", "marks"]) d.createObjectStore(s);
    });
    if (Object.keys(records).length) {
      const tx = d.transaction("files", "readwrite");
      for (const [k, v] of Object.entries(records)) tx.objectStore("files").put(v, k);
      await new Promise((ok, fail) => { tx.oncomplete = ok; tx.onabort = () => fail(String(tx.error)); });
    }
    d.close();
    return true;
  },
  folder() {
    const out = {};
    for (const n of FS.readdir("%(folder)s")) {
      if (n !== "." && n !== "..") out[n] = FS.readFile("%(folder)s/" + n, {encoding: "utf8"});
    }
    return out;
  }
};
true
""" % {"folder": FOLDER}


def tools(tab):
    tab.evaluate(TOOLS)


def setup_page(browser, server):
    """A tab on the site's origin where no game runs (its manifest), with the tools."""
    tab = browser.open(server.url + "manifest.webmanifest")
    tools(tab)
    return tab


def save_text(values):
    return json.dumps(values)


def records(tab):
    return tab.evaluate("qvt.records()")


def game(browser, server):
    """A tab with the game started (its first frame on the canvas), with the tools."""
    tab = browser.open(server.url)
    loading_gone(tab)
    tools(tab)
    return tab


def folder(tab):
    return tab.evaluate("qvt.folder()")


def aside(files):
    return sorted(n for n in files if ".damaged-" in n)


def kept_save(tab, level=None):
    """Waits until the database holds a save of this run (with the language its start writes, and
    LEVEL `level` when given); the save."""
    def read():
        text = records(tab)["files"].get(SAVE)
        return json.loads(text) if text else {}

    def good(s):
        return s.get("LANG") == "EN" and (level is None or s.get("LEVEL") == level)
    saved = eventually(read, good, seconds=10)
    check(good(saved), f"the database does not hold this run's save{f' with LEVEL {level}' if level else ''}: {saved}")
    return saved


def blur(tab):
    """The player looks at another window: the game stores (the canvas's window loses the focus)."""
    tab.evaluate("window.dispatchEvent(new FocusEvent('blur')), true")


OLD_IDBFS = r"""
(async () => {
  const d = await qvt.open("/libsdl", 21, (d) => d.createObjectStore("FILE_DATA").createIndex("timestamp", "timestamp"));
  const tx = d.transaction("FILE_DATA", "readwrite"), s = tx.objectStore("FILE_DATA");
  s.put({timestamp: new Date(), mode: 16893}, "/libsdl/quellivox");
  s.put({timestamp: new Date(), mode: 16893}, "/libsdl/quellivox/Quellivox");
  s.put({timestamp: new Date(), mode: 33206, contents: qvt.bytes(%(save)s)}, "%(folder)s/%(name)s");
  s.put({timestamp: new Date(), mode: 33206, contents: qvt.bytes("{}")}, "%(folder)s/%(name)s.damaged-20250101-000000");
  await new Promise((ok) => { tx.oncomplete = ok; });
  d.close();
  return true;
})()
"""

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

# The database as the player's browser holds it before the game starts: (case, the set-up, the
# save the game must start from (None: a first start), how many records must be kept aside).
BIG = "x" * (15 << 20)
STARTS = (
    ("an older build's save (IDBFS) is copied across",
     OLD_IDBFS % {"save": json.dumps(save_text(OLD_SAVE)), "folder": FOLDER, "name": SAVE}, OLD_SAVE, 0),
    ("the database left at another version keeps its save",
     f"qvt.put(9, {{'{SAVE}': {{bytes: qvt.bytes({json.dumps(save_text(OLD_SAVE))}), time: Date.now()}}}})", OLD_SAVE, 0),
    ("a save with no time is read", f"qvt.put(1, {{'{SAVE}': {{bytes: qvt.bytes({json.dumps(save_text(OLD_SAVE))})}}}})",
     OLD_SAVE, 0),
    ("a database with no stores is made anew", "qvt.put(1, {}, [])", None, 0),
    ("a record that holds no file is kept aside, the newest three kept, none read at start",
     f"qvt.put(1, {{'{SAVE}': {{bytes: 'not bytes'}}, "
     + ", ".join(f"'{SAVE}.damaged-2026010{n}-000000': {{bytes: qvt.bytes({json.dumps(BIG) if n == 3 else repr('{')})}}"
                 for n in range(1, 5)) + "})",
     None, 3),
    ("a save that is no player state is kept aside by the game",
     f"qvt.put(1, {{'{SAVE}': {{bytes: qvt.bytes('[not a store'), time: Date.now()}}}})", None, 1),
)


class StorageSite:
    def __init__(self, site, binary):
        self.site = site
        self.play = GameSite(site, binary)

    def set_up(self):
        self.play.set_up()

    def tear_down(self):
        self.play.tear_down()

    def test_start_from_the_database_as_left(self):
        """Each way the database may be found: the game starts from the save where it is readable,
        its saves land, what cannot be read is kept aside once, at most three, none of it read."""
        failed = []
        for case, set_up, start, kept in STARTS:
            with StaticServer(self.site) as server, Browser(**PHONE) as browser:
                prep = setup_page(browser, server)
                check(prep.evaluate(set_up, timeout=60), f"{case}: the set-up failed")
                prep.close()
                for visit in (1, 2):  # the second start finds what the first left
                    tab = game(browser, server)
                    loaded = eventually(lambda: folder(tab), lambda f: not aside(f))
                    saved = kept_save(tab, start["LEVEL"] if start else None)
                    found = records(tab)
                    problems = []
                    if aside(loaded):
                        problems.append(f"files kept aside are in the game's folder: {aside(loaded)}")
                    began = json.loads(loaded.get(SAVE) or "{}")
                    for values in (began, saved):
                        if start and any(values.get(k) != v for k, v in start.items()):
                            problems.append(f"the game's save is {values}, not {start}")
                        if not start and values.get("LEVEL", 1) != 1:
                            problems.append(f"the game's save is {values}, not a first start's")
                    if len(aside(found["files"])) != kept:
                        problems.append(f"{len(aside(found['files']))} records kept aside, not {kept}: {aside(found['files'])}")
                    if found["version"] != 1 or sorted(found["stores"]) != ["files", "marks"]:
                        problems.append(f"the database is at version {found['version']} with stores {found['stores']}")
                    if problems:
                        failed.append(f"{case} (start {visit}): " + "; ".join(problems))
                    tab.close()
        check(not failed, "\n  ".join(["the database as found:"] + failed))

    def test_database_lost_while_playing(self):
        """The database deleted, or taken to another version without its stores, while the game
        plays: the next save lands in a database made anew, and the next start reads it."""
        lose = (("deleted", "new Promise((ok) => { const r = indexedDB.deleteDatabase('quellivox'); r.onsuccess = () => ok(true); })"),
                ("taken to another version", "qvt.open('quellivox', 5, (d) => { for (const s of Array.from(d.objectStoreNames))"
                                             " d.deleteObjectStore(s); }).then((d) => { d.close(); return true; })"))
        failed = []
        for case, how in lose:
            with StaticServer(self.site) as server, Browser(**PHONE) as browser:
                prep = setup_page(browser, server)
                prep.evaluate(f"qvt.put(1, {{'{SAVE}': {{bytes: qvt.bytes({json.dumps(save_text(OLD_SAVE))}), time: 1}}}})")
                prep.close()
                tab = game(browser, server)
                kept_save(tab, 7)
                check(tab.evaluate(how, timeout=20), f"{case}: the database could not be changed")
                blur(tab)
                try:
                    kept_save(tab, 7)
                    tab.reload()
                    loading_gone(tab)
                    tools(tab)
                    got = json.loads(folder(tab).get(SAVE, "{}"))
                    if got.get("LEVEL") != 7:
                        failed.append(f"{case}: the next start read {got}")
                except AssertionError as e:
                    failed.append(f"{case}: {e}")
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
