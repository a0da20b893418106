#!/usr/bin/env python3
"""The browser build's cut-down fonts keep every character the game's texts are written with:
each character of a string in the game's sources (written as itself or as a \\uXXXX escape), the
no-break spaces of French punctuation and of grouped numbers included.

    python3 tests/tools/pack_assets_test.py
"""
import os
import re
import sys
import unicodedata

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))

import pack_assets  # noqa: E402

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def characters_of_the_texts():
    """Every non-ASCII character inside the string literals of game/ (control characters aside)."""
    found = {}
    for dirpath, _, files in os.walk(os.path.join(ROOT, "game")):
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8") as f:
                for literal in LITERAL.findall(f.read()):
                    chars = set(literal) | {chr(int(h, 16)) for h in re.findall(r"\\u([0-9a-fA-F]{4})", literal)}
                    for c in chars:
                        if ord(c) > 0x7E and unicodedata.category(c) not in ("Cc", "Cf"):
                            found.setdefault(c, os.path.relpath(path, ROOT))
    return found


def main():
    kept = pack_assets.packed_codepoints(ROOT)
    texts = characters_of_the_texts()
    failures = ["U+%04X (%s) of %s is not kept" % (ord(c), unicodedata.name(c, "?"), where)
                for c, where in sorted(texts.items()) if ord(c) not in kept]
    for c in ("\u00a0", "\u202f"):
        if ord(c) not in kept:
            failures.append("U+%04X (%s) is not kept" % (ord(c), unicodedata.name(c)))
    for f in failures:
        print("FAILED:", f)
    if failures:
        sys.exit(1)
    print("pack_assets: the fonts keep all %d characters of the game's texts" % len(texts))


if __name__ == "__main__":
    main()
