#!/usr/bin/env python3
"""The game reaches the platform only through its narrow headers: no file of game/ includes SDL,
directly or through the engine's headers it includes, and none includes the runtime.

    python3 tests/tools/game_includes_test.py
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLED = re.compile(r'^\s*#\s*include\s+<(SDL[^>]*)>', re.M)
FORBIDDEN = {"engine/runtime/runtime.h"}


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def reach(path, chain, seen, failures):
    """Follows the quoted includes of path; records every SDL header or forbidden header met."""
    if path in seen:
        return
    seen.add(path)
    text = read(path)
    for sdl in ANGLED.findall(text):
        failures.append(" -> ".join(chain + [path]) + " includes <%s>" % sdl)
    for inc in QUOTED.findall(text):
        if inc in FORBIDDEN:
            failures.append(" -> ".join(chain + [path]) + " includes " + inc)
        if os.path.exists(os.path.join(ROOT, inc)):
            reach(inc, chain + [path], seen, failures)


def main():
    failures = []
    files = 0
    for folder, _, names in os.walk(os.path.join(ROOT, "game")):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            files += 1
            reach(os.path.relpath(os.path.join(folder, name), ROOT), [], set(), failures)
    for f in sorted(set(failures)):
        print("FAILED: " + f)
    if failures:
        return 1
    print("%d game files: none includes SDL or the runtime" % files)
    return 0


if __name__ == "__main__":
    sys.exit(main())
