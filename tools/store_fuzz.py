#!/usr/bin/env python3
"""Plays the game headless from many damaged player-state stores and checks what it shows and stores.

Each store holds every key the game keeps (some left out), with values at and beyond the int
limits, of the wrong type, and damaged dates. The game runs from each through the home screen,
the daily bonus (a card turned and paid), a level with a purchase in its exchange, and the home
screen again. A run fails when the game does not end cleanly (a sanitizer report, a crash, a
script error), when a text on the screen shows a negative number, or when a stored coin balance,
stock, record or level is negative or has wrapped round (it is far from where it started).

    tools/store_fuzz.py [--binary build-asan/quellivox] [--stores 600] [--seed 1] [--jobs 4] [--keep DIR]

Run it against the sanitizer build (scripts/test makes build-asan/). It prints one line per
failing store and a summary; the exit code is 0 when every run held.
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

INT_MIN, INT_MAX = -2**31, 2**31 - 1
COUNT_KEYS = ["MONEY", "RECORD", "quantity0", "quantity1", "quantity2", "quantity3", "quantity4"]
INT_KEYS = ["LEVEL"] + COUNT_KEYS + ["RewardedYear", "RewardedMonth", "RewardedDay", "RewardedHour",
                                     "RewardedMinute", "RewardedSecond"]
STRING_KEYS = ["LANG", "MUSIC", "SOUND", "POLICY", "MESSENG", "LastSession"]
# What one run can change a count by at most: a bonus (+50), a level's coins (+100), a purchase
# (-400), a rewarded video (+20), a booster used or bought (1).
MOST_CHANGE = 1000
PRICES = ["Text100", "Text200", "Text300", "Text400", "Text4002"]


def edge_int(rng):
    return rng.choice([
        INT_MIN, INT_MIN + 1, INT_MIN + 50, -1000, -5, -2, -1, 0, 1, 2, 3, 50, 100, 375, 376, 1000, 99999,
        INT_MAX - 50, INT_MAX - 49, INT_MAX - 20, INT_MAX - 19, INT_MAX - 1, INT_MAX,
        rng.randint(INT_MIN, INT_MAX), rng.randint(-1000, 1000),
    ])


def beyond_int(rng):
    """A number the store cannot hold (the whole file is then set aside and the game starts fresh)."""
    return rng.choice(["2147483648", "-2147483649", "9223372036854775808", "1e10", "-1e300", "3.5", "1E400"])


def damaged_date(rng):
    return rng.choice([
        "", "yesterday", "2024-02-30 10:00:00", "2024-13-01 25:61:61", "0000-01-01 00:00:00",
        "9999-12-31 23:59:59", "0001-01-01 00:00:00", "2026-01-01 12:00:00", "2025-12-31 12:00:01",
        "2026-01-01T12:00:00", "2026-1-1 1:1:1", "+999999-01-01 00:00:00", " 2026-01-01 12:00:00",
        "2026-01-01 12:00:00\u0000", "２０２６-01-01 12:00:00",
    ])


def make_store(rng):
    """The store file's text and the values as the game will read them (None: set aside)."""
    values = {}
    raw = []
    beyond = rng.random() < 0.04
    for key in INT_KEYS:
        if rng.random() < 0.15:
            continue
        if key.startswith("Rewarded") and rng.random() < 0.5:
            v = {"RewardedYear": rng.choice([2025, 2026, 2027, 1, 9999, 10000]),
                 "RewardedMonth": rng.randint(-1, 13), "RewardedDay": rng.randint(-1, 32),
                 "RewardedHour": rng.randint(-1, 24), "RewardedMinute": rng.randint(-1, 60),
                 "RewardedSecond": rng.randint(-1, 60)}[key]
        elif rng.random() < 0.05:
            raw.append((key, json.dumps(str(edge_int(rng)))))  # the other type: reads as 0
            continue
        else:
            v = edge_int(rng)
        values[key] = v
        raw.append((key, str(v)))
    for key in STRING_KEYS:
        if rng.random() < 0.15 and key != "POLICY":
            continue
        if key == "LastSession":
            v = damaged_date(rng)
        elif key == "LANG":
            v = rng.choice(["EN", "RU", "DE", "FR", "", "XX"])
        elif key in ("MUSIC", "SOUND"):
            v = rng.choice(["ON", "OFF", "", "off"])
        else:
            v = rng.choice(["OFF", "NO", "", "x" * 100])
        if rng.random() < 0.05:
            raw.append((key, str(edge_int(rng))))  # the other type
            continue
        values[key] = v
        raw.append((key, json.dumps(v)))
    if beyond:
        raw.append((rng.choice(COUNT_KEYS + ["LEVEL"]), beyond_int(rng)))
    rng.shuffle(raw)
    text = "{" + ", ".join(json.dumps(k) + ": " + v for k, v in raw) + "}\n"
    return text, (None if beyond else values)


def make_script(rng):
    card = rng.randrange(6)
    price = rng.choice(PRICES)
    return "\n".join([
        "scene Houmegame",
        "seconds 1",
        "dump home1.json",
        "scene Bonus",
        "seconds 3",
        f"press newbonus{card}",
        "seconds 3.5",
        "dump bonus.json",
        "scene Game",
        "seconds 14",
        "press moneytext",
        "seconds 1",
        f"press {price}",
        "seconds 1",
        "dump level.json",
        "cell 0 0",
        "cell 5 5",
        "seconds 2",
        "dump level2.json",
        "scene Houmegame",
        "seconds 1",
        "dump home2.json",
        "",
    ])


NEGATIVE = re.compile(r"(?<![\w.])-\d")


def shown_problems(dump, where):
    out = []
    for o in dump.get("objects", []):
        label = o.get("label")
        if not label or not o.get("active", True):
            continue
        text = label.get("text", "")
        if NEGATIVE.search(text):
            out.append(f"{where}: {o.get('name')} shows {text!r}")
    return out


def stored_problems(before, after, where):
    """A count stored by the game is never negative and has not wrapped round."""
    out = []
    for key in COUNT_KEYS + ["LEVEL"]:
        if key not in after:
            continue
        v = after[key]
        if not isinstance(v, int):
            continue
        start = before.get(key) if before is not None else None
        if not isinstance(start, int):
            start = 1 if key == "LEVEL" else (3 if key.startswith("quantity") else 0)
        if start == v:
            continue  # as it came (a damaged value the game did not touch)
        floor = 1 if key == "LEVEL" else 0
        if v < floor:
            out.append(f"{where}: stored {key} {v} (from {start})")
        elif abs(v - max(start, floor)) > MOST_CHANGE:
            out.append(f"{where}: stored {key} {v} from {start}: wrapped round")
    return out


SANITIZER = re.compile(r"runtime error|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|ERROR: ")


def run_one(binary, index, seed, keep):
    rng = random.Random(seed * 100003 + index)
    store_text, values = make_store(rng)
    script = make_script(rng)
    work = tempfile.mkdtemp(prefix=f"qv-fuzz-{index}-")
    problems = []
    try:
        data = os.path.join(work, "data")
        os.makedirs(data)
        with open(os.path.join(data, "player-state.json"), "w") as f:
            f.write(store_text)
        with open(os.path.join(work, "script.txt"), "w") as f:
            f.write(script)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", SDL_FRAMEBUFFER_ACCELERATION="0",
                   UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1", ASAN_OPTIONS="detect_leaks=1")
        supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support", "lsan.supp")
        env["LSAN_OPTIONS"] = "suppressions=" + os.path.abspath(supp)
        cmd = [binary, "--headless", "--script", "script.txt", "--data-dir", data, "--seed", str(index + 1),
               "--clock", "2026-01-01 12:00:00"]
        try:
            p = subprocess.run(cmd, cwd=work, env=env, capture_output=True, text=True, timeout=600)
            out = p.stdout + p.stderr
            code = p.returncode
        except subprocess.TimeoutExpired:
            out, code = "", "timeout"
        reports = len(SANITIZER.findall(out))
        if reports or code != 0:
            lines = out.strip().splitlines()
            said = [l for l in lines if SANITIZER.search(l)] or lines[-1:] or [""]
            problems.append(f"exit {code}, {reports} sanitizer lines: {said[0][:300]}")
        dumps = 0
        for name in ["home1", "bonus", "level", "level2", "home2"]:
            path = os.path.join(work, name + ".json")
            if not os.path.exists(path):
                continue
            dumps += 1
            with open(path) as f:
                d = json.load(f)
            problems += shown_problems(d, name)
            problems += stored_problems(values, d.get("store", {}), name)
        final = os.path.join(data, "player-state.json")
        if os.path.exists(final):
            with open(final) as f:
                try:
                    problems += stored_problems(values, json.load(f), "saved")
                except ValueError:
                    problems.append("saved: the store file does not read back")
        bought = False
        try:
            with open(os.path.join(work, "level.json")) as f:
                level = json.load(f)["store"]
            with open(os.path.join(work, "bonus.json")) as f:
                bonus = json.load(f)["store"]
            bought = level.get("MONEY") != bonus.get("MONEY")
        except (OSError, ValueError, KeyError):
            pass
        if problems and keep:
            dest = os.path.join(keep, f"store-{index}")
            shutil.rmtree(dest, ignore_errors=True)
            shutil.copytree(work, dest)
            with open(os.path.join(dest, "command.txt"), "w") as f:
                f.write(" ".join(cmd) + "\n")
        return index, problems, dumps, bought, values is None, reports
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    ap.add_argument("--binary", default=os.path.join(root, "build-asan", "quellivox"))
    ap.add_argument("--stores", type=int, default=600)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--keep", default="", help="copy the folders of failing runs here")
    a = ap.parse_args()
    if not os.access(a.binary, os.X_OK):
        sys.exit(f"store_fuzz: no program at {a.binary} (build it first)")
    if a.keep:
        os.makedirs(a.keep, exist_ok=True)
    failed = dumps = bought = setaside = reports = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = [pool.submit(run_one, a.binary, i, a.seed, a.keep) for i in range(a.stores)]
        for fut in concurrent.futures.as_completed(futures):
            index, problems, d, b, s, r = fut.result()
            dumps += d
            bought += b
            setaside += s
            reports += r
            if problems:
                failed += 1
                print(f"store {index}: " + "; ".join(problems[:5]), flush=True)
    print(f"store_fuzz: {a.stores} stores (seed {a.seed}), {a.stores - failed} held, {failed} failed; "
          f"{reports} sanitizer report lines; {dumps} dumps looked at; {bought} runs bought in the level; "
          f"{setaside} stores set aside as damaged")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
