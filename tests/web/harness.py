"""What the browser test files share: their checks, waits and the loop that runs a suite's
test_* methods and prints "N passed, N failed"."""
import os
import sys
import threading
import time
import traceback
import urllib.error
import urllib.request

from browser import BrowserError, find_chromium

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def eventually(read, good, seconds=5, pause=0.05):
    """read() until good(value) or the time is up; the last value."""
    deadline = time.monotonic() + seconds
    while True:
        value = read()
        if good(value) or time.monotonic() > deadline:
            return value
        time.sleep(pause)


def close_to(a, b, tolerance=6):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def loading_gone(tab):
    """Waits for the page's loading picture to fade (the program has drawn its first frame)."""
    tab.wait_for("getComputedStyle(document.getElementById('loading')).opacity === '0'",
                 what="the loading picture to fade")


def host_answers(url):
    """Whether anything answers at url (a stopped host: nothing)."""
    try:
        urllib.request.urlopen(url, timeout=5).close()
        return True
    except urllib.error.HTTPError:
        return True
    except OSError:
        return False


def worker_controls(tab):
    """Waits for the service worker to take the page (after that the site starts offline)."""
    tab.wait_for("navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)",
                 what="the service worker to take the page")


def run_suite(name, suite, site, make_hint, parallel=False, chromium=True):
    """Runs every test_* method of suite (in name order, or all at once in threads of their own
    when parallel: each has its own browser), after its set_up() where it has one; the exit code
    (0 when all passed, also when Chromium is not installed for a suite that runs in it
    (chromium): then it says so)."""
    if chromium and not find_chromium():
        print(f"{name}: skipped: Chromium is not installed (scripts/setup installs it)")
        return 0
    if not os.path.isfile(os.path.join(site, "index.html")):
        print(f"{name}: no site in {site} ({make_hint} makes it)", file=sys.stderr)
        return 1
    if hasattr(suite, "set_up"):
        suite.set_up()
    results = []
    lock = threading.Lock()

    def run(test):
        t0 = time.monotonic()
        try:
            getattr(suite, test)()
            line, ok = f"ok      {test} ({time.monotonic() - t0:.1f} s)", True
        except (AssertionError, BrowserError) as e:
            line, ok = f"FAILED  {test} ({time.monotonic() - t0:.1f} s): {e}", False
        except Exception:  # a fault of the test itself
            line, ok = f"FAILED  {test}:\n{traceback.format_exc()}", False
        with lock:
            results.append(ok)
            print(line, flush=True)

    started = time.monotonic()
    tests = sorted(n for n in dir(suite) if n.startswith("test_"))
    if parallel:
        threads = [threading.Thread(target=run, args=(test,), name=test) for test in tests]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    else:
        for test in tests:
            run(test)
    passed = sum(results)
    print(f"{name}: {time.monotonic() - started:.1f} s")
    print(f"{passed} passed, {len(results) - passed} failed")
    return 1 if len(results) > passed else 0
