#!/usr/bin/env python3
"""The files the browser build packs: the game's assets (without the notes beside them) and the
two DejaVu faces the game draws its texts with, cut down to the characters the game can show
(Latin with its accents, Cyrillic, punctuation, and every character of the game's own texts), so
that the first visit downloads less.

    /usr/bin/python3 tools/web/pack_assets.py ASSETS FONT_DIR OUT

Subsetting needs Debian's python3-fonttools; without it the faces are copied whole (a larger
download, the same pictures).
"""
import os
import re
import shutil
import sys
import unicodedata

FACES = ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf")
# The ranges every text of the game's four languages draws from, with room for a new word.
RANGES = [(0x20, 0x7E), (0xA0, 0x17F), (0x400, 0x45F), (0x2010, 0x2027), (0x2030, 0x203A), (0x20AC, 0x20AC),
          (0x2190, 0x2193), (0x2212, 0x2212), (0x25CF, 0x25CF)]


def characters_of_the_game(root):
    """Every non-ASCII character in the game's sources and scene files."""
    found = set()
    for folder, exts in ((os.path.join(root, "game"), (".cpp", ".h")), (os.path.join(root, "engine"), (".cpp", ".h")),
                         (os.path.join(root, "assets", "scenes"), (".json",))):
        for dirpath, _, files in os.walk(folder):
            for name in files:
                if name.endswith(exts):
                    with open(os.path.join(dirpath, name), encoding="utf-8", errors="ignore") as f:
                        text = f.read()
                    # Scene files write characters as \\uXXXX escapes.
                    found.update(chr(int(h, 16)) for h in re.findall(r"\\u([0-9a-fA-F]{4})", text))
                    found.update(c for c in text if ord(c) > 0x7E)
    # The no-break spaces (French sets one before ? ! : ;, numbers part their thousands with one)
    # are drawn too, though Python does not count them printable.
    return {ord(c) for c in found if c.isprintable() or unicodedata.category(c) == "Zs"}


def packed_codepoints(root):
    """The characters the cut-down faces keep."""
    codepoints = set()
    for lo, hi in RANGES:
        codepoints.update(range(lo, hi + 1))
    codepoints.update(characters_of_the_game(root))
    return codepoints


def subset(source, target, codepoints):
    try:
        from fontTools import subset as ft_subset
    except ImportError:
        shutil.copyfile(source, target)
        return False
    options = ft_subset.Options()
    # The game draws its texts with light hinting, which FreeType does with its own auto-hinter
    # from the outlines alone; without HarfBuzz it reads no OpenType layout either. So neither the
    # faces' hinting programs nor their layout tables change a pixel (the same pixels as the
    # desktop draws with the whole face), and both go: a third of the faces' bytes.
    options.hinting = False
    options.layout_features = []
    options.legacy_kern = False      # (the whole face's kerning table: the desktop draws it unkerned)
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.glyph_names = False
    options.drop_tables += ["FFTM", "GPOS", "GSUB", "GDEF", "MATH"]  # (FFTM: FontForge's time stamps)
    font = ft_subset.load_font(source, options)
    s = ft_subset.Subsetter(options)
    s.populate(unicodes=codepoints)
    s.subset(font)
    ft_subset.save_font(font, target, options)
    return True


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    assets, font_dir, out = sys.argv[1:]
    root = os.path.dirname(os.path.abspath(assets))
    tmp = out + ".tmp"
    shutil.rmtree(tmp, ignore_errors=True)
    shutil.copytree(assets, tmp, ignore=shutil.ignore_patterns("*.md"))
    codepoints = packed_codepoints(root)
    os.makedirs(os.path.join(tmp, "fonts"), exist_ok=True)
    for face in FACES:
        source = os.path.join(assets, "fonts", face)
        if not os.path.isfile(source):
            source = os.path.join(font_dir, face)
        if not subset(source, os.path.join(tmp, "fonts", face), sorted(codepoints)):
            print(f"pack_assets: fontTools is missing; {face} is packed whole", file=sys.stderr)
    shutil.rmtree(out, ignore_errors=True)
    os.rename(tmp, out)


if __name__ == "__main__":
    main()
