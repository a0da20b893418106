"""The storage cases that need of a browser only a page to open, reload and evaluate JavaScript
in, so that every engine runs them: the database as the player's browser may hold it before the
game starts (STARTS), and the database lost while the game plays (LOST). Chromium runs them in
storage_test.py (with the cases that need its DevTools), Firefox and WebKit in engines_test.py.

A case is run on a page of a browser of its own (nothing stored yet) that was opened at nothing:

    problems = start_from(page, server.url, STARTS[0])   # [] when the game did right

The page is Chromium's Tab (browser.py) or a Driver (driver.py); it gives open(url), reload() and
evaluate(expression, timeout=None). The database is set up and read from a page of the site's
origin where no game runs (its service worker's script, which every browser shows as text) and
from the game's page through IndexedDB, as the browser keeps it; what the game loaded is read
from its folder in the page's memory.
"""
import json

from browser import BrowserError
from harness import check, eventually, loading_gone

FOLDER = "/libsdl/quellivox/Quellivox"
SAVE = "player-state.json"
OLD_SAVE = {"LEVEL": 7, "MONEY": 41, "POLICY": "OFF"}
# A page of the site's origin where no game runs: before the service worker takes the site (a
# browser of its own for each case) it is the file, shown as text.
QUIET_PAGE = "sw.js"

# In a page of the site's origin: the database's records as {name: text (or null where the value
# holds no bytes)}, its version and stores; a record's writes; the game's folder in memory.
TOOLS = r"""
(window.qvt = {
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
}, true)
""" % {"folder": FOLDER}


def tools(page):
    page.evaluate(TOOLS)


def save_text(values):
    return json.dumps(values)


def records(page):
    return page.evaluate("qvt.records()")


def folder(page):
    return page.evaluate("qvt.folder()")


def aside(files):
    return sorted(n for n in files if ".damaged-" in n)


def quiet_page(page, url):
    """The page at a page of the site where no game runs, with the tools."""
    page.open(url + QUIET_PAGE)
    tools(page)


def game(page, url):
    """The page at the game, started (its first frame on the canvas), with the tools."""
    page.open(url)
    loading_gone(page)
    tools(page)


def kept_save(page, level=None):
    """Waits until the database holds a save of this run (with the language its start writes, and
    LEVEL `level` when given); the save."""
    def read():
        text = records(page)["files"].get(SAVE)
        return json.loads(text) if text else {}

    def good(s):
        return s.get("LANG") == "EN" and (level is None or s.get("LEVEL") == level)
    saved = eventually(read, good, seconds=10)
    check(good(saved), f"the database does not hold this run's save{f' with LEVEL {level}' if level else ''}: {saved}")
    return saved


def blur(page):
    """The player looks at another window: the game stores (the canvas's window loses the focus)."""
    page.evaluate("(window.dispatchEvent(new FocusEvent('blur')), true)")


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
""" % {"save": json.dumps(save_text(OLD_SAVE)), "folder": FOLDER, "name": SAVE}


def old_save_record(time="Date.now()"):
    """A record of the database holding OLD_SAVE (time: its time's JavaScript, None: no time)."""
    return f"{{bytes: qvt.bytes({json.dumps(save_text(OLD_SAVE))}){'' if time is None else ', time: ' + time}}}"


# Four records kept aside by an earlier start, one of them of 15 MB (made in the page).
BIG = '"x".repeat(15 << 20)'
KEPT_ASIDE = ", ".join(f"'{SAVE}.damaged-2026010{n}-000000': {{bytes: qvt.bytes({BIG if n == 3 else repr('{')})}}"
                       for n in range(1, 5))

# The database as the player's browser holds it before the game starts: (case, the set-up, the
# save the game must start from (None: a first start), how many records must be kept aside).
STARTS = (
    ("an older build's save (IDBFS) is copied across", OLD_IDBFS, OLD_SAVE, 0),
    ("the database left at another version keeps its save", f"qvt.put(9, {{'{SAVE}': {old_save_record()}}})",
     OLD_SAVE, 0),
    ("a save with no time is read", f"qvt.put(1, {{'{SAVE}': {old_save_record(None)}}})", OLD_SAVE, 0),
    ("a database with no stores is made anew", "qvt.put(1, {}, [])", None, 0),
    ("a record that holds no file is kept aside, the newest three kept, none read at start",
     f"qvt.put(1, {{'{SAVE}': {{bytes: 'not bytes'}}, {KEPT_ASIDE}}})", None, 3),
    ("a save that is no player state is kept aside by the game",
     f"qvt.put(1, {{'{SAVE}': {{bytes: qvt.bytes('[not a store'), time: Date.now()}}}})", None, 1),
)


def start_from(page, url, case):
    """The game started twice on the database as a case sets it up (the second start finds what
    the first left): it starts from the save where it is readable, its saves land, what cannot be
    read is kept aside once, at most three, none of it read. The problems found."""
    name, set_up, start, kept = case
    quiet_page(page, url)
    check(page.evaluate(set_up, timeout=60), f"{name}: the set-up failed")
    problems = []
    for visit in (1, 2):
        game(page, url)
        loaded = eventually(lambda: folder(page), lambda f: not aside(f))
        saved = kept_save(page, start["LEVEL"] if start else None)
        found = records(page)
        found_here = []
        if aside(loaded):
            found_here.append(f"files kept aside are in the game's folder: {aside(loaded)}")
        began = json.loads(loaded.get(SAVE) or "{}")
        for values in (began, saved):
            if start and any(values.get(k) != v for k, v in start.items()):
                found_here.append(f"the game's save is {values}, not {start}")
            if not start and values.get("LEVEL", 1) != 1:
                found_here.append(f"the game's save is {values}, not a first start's")
        if len(aside(found["files"])) != kept:
            found_here.append(f"{len(aside(found['files']))} records kept aside, not {kept}: {aside(found['files'])}")
        if found["version"] != 1 or sorted(found["stores"]) != ["files", "marks"]:
            found_here.append(f"the database is at version {found['version']} with stores {found['stores']}")
        problems += [f"start {visit}: {p}" for p in found_here]
    return problems


# The database lost while the game plays: (case, how, in the game's page).
LOST = (
    ("deleted", "new Promise((ok) => { const r = indexedDB.deleteDatabase('quellivox'); r.onsuccess = () => ok(true); })"),
    ("taken to another version", "qvt.open('quellivox', 5, (d) => { for (const s of Array.from(d.objectStoreNames))"
                                 " d.deleteObjectStore(s); }).then((d) => { d.close(); return true; })"),
)


def lost_while_playing(page, url, case):
    """The database lost as a case loses it while the game plays: the next save lands in a
    database made anew, and the next start reads it. The problems found."""
    name, how = case
    quiet_page(page, url)
    page.evaluate(f"qvt.put(1, {{'{SAVE}': {old_save_record('1')}}})")
    game(page, url)
    kept_save(page, 7)
    check(page.evaluate(how, timeout=20), f"{name}: the database could not be changed")
    blur(page)
    try:
        kept_save(page, 7)
        page.reload()
        loading_gone(page)
        tools(page)
        got = json.loads(folder(page).get(SAVE, "{}"))
        if got.get("LEVEL") != 7:
            return [f"the next start read {got}"]
    except AssertionError as e:
        return [str(e)]
    return []


def run_cases(cases, run, fresh_page):
    """Each case run by run(page, url, case) on a page of a browser of its own (fresh_page(): a
    context manager of one, giving the page and the site's address); the failures, one line each."""
    failed = []
    for case in cases:
        try:
            with fresh_page() as (page, url):
                failed += [f"{case[0]}: {p}" for p in run(page, url, case)]
        except (AssertionError, BrowserError) as e:  # a step that could not go on: the next case runs
            failed.append(f"{case[0]}: {e}")
    return failed
