#!/usr/bin/env python3
"""Fills a page's Content-Security-Policy with the hashes of its inline scripts and styles.

    python3 tools/web/csp_hashes.py PAGE

Replaces @SCRIPT_HASHES@ and @STYLE_HASHES@ in PAGE (in place) by the 'sha256-...' sources of
the text of each inline <script> and <style> element as it stands, so fill in everything else
first. The browser hashes exactly the text between the tags.
"""
import base64
import hashlib
import re
import sys


def sources(page, tag):
    """The 'sha256-…' sources of the inline elements tag of page (a script with src is no inline one)."""
    found = re.findall(rf"<{tag}(?![^>]*\bsrc=)[^>]*>(.*?)</{tag}>", page, re.S | re.I)
    return " ".join(f"'sha256-{base64.b64encode(hashlib.sha256(t.encode()).digest()).decode()}'" for t in found)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    path = sys.argv[1]
    with open(path, encoding="utf-8") as f:
        page = f.read()
    for marker in ("@SCRIPT_HASHES@", "@STYLE_HASHES@"):
        if marker not in page:
            sys.exit(f"csp_hashes: {path} has no {marker}")
    page = page.replace("@SCRIPT_HASHES@", sources(page, "script")).replace("@STYLE_HASHES@", sources(page, "style"))
    with open(path, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
