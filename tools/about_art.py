#!/usr/bin/python3
"""Writes the about picture assets/images/about/about.svg: the five gems of the level scene in an
arch over the game's name.

The engine's SVG reader draws no <text>, so the name is written as glyph outlines taken from the
DejaVu Sans Bold font the game's labels use, and the gems are copied in (with their gradient names
made unique). The lines under the picture (what the game is, who made it, its version) are labels
of the about panel, in the player's language. Needs Debian's python3-fonttools (run it with
/usr/bin/python3).
    /usr/bin/python3 tools/about_art.py
"""
import os
import re

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
IMAGES = os.path.join(ROOT, "assets", "images")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
W, H = 560, 300
NAVY = "#23306b"


class Writer:
    def __init__(self):
        self.font = TTFont(FONT)
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        self.upm = self.font["head"].unitsPerEm

    def width(self, text, size):
        return sum(self.glyphs[self.cmap.get(ord(ch), ".notdef")].width for ch in text) * size / self.upm

    def path(self, text, size, cx, baseline):
        """The outline of one centred line, as SVG path data."""
        pen = SVGPathPen(self.glyphs)
        k = size / self.upm
        x = cx - self.width(text, size) / 2
        for ch in text:
            name = self.cmap.get(ord(ch), ".notdef")
            glyph = self.glyphs[name]
            glyph.draw(TransformPen(pen, (k, 0, 0, -k, x, baseline)))
            x += glyph.width * k
        return pen.getCommands()


def gem(kind, x, y, scale):
    """Tile kind `kind` of the level scene, placed with its centre at (x, y)."""
    with open(os.path.join(IMAGES, "tiles", f"kind{kind}.svg"), encoding="utf-8") as f:
        svg = f.read()
    inner = svg[svg.index(">") + 1:svg.rindex("</svg>")]
    for name in set(re.findall(r'id="([^"]+)"', inner)):
        inner = inner.replace(f'id="{name}"', f'id="k{kind}{name}"').replace(f"url(#{name})", f"url(#k{kind}{name})")
    return f'<g transform="translate({x - 32 * scale:.1f} {y - 32 * scale:.1f}) scale({scale})">{inner}</g>'


def picture(w):
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
             '<defs><linearGradient id="gold" x1="0%" y1="0%" x2="0%" y2="100%">'
             '<stop offset="0%" stop-color="#fff3a0"/><stop offset="55%" stop-color="#ffcc1f"/>'
             '<stop offset="100%" stop-color="#f09a00"/></linearGradient>'
             '<radialGradient id="halo" cx="50%" cy="50%" r="50%"><stop offset="0%" stop-color="#ffffff" '
             'stop-opacity="0.9"/><stop offset="100%" stop-color="#ffffff" stop-opacity="0"/></radialGradient></defs>',
             f'<ellipse cx="280" cy="120" rx="250" ry="110" fill="url(#halo)"/>']
    # Five gems in an arch over the name.
    for i, (dx, dy) in enumerate([(-180, 30), (-90, -6), (0, -20), (90, -6), (180, 30)]):
        parts.append(gem(i + 1, 280 + dx, 110 + dy, 1.25))
    title = w.path("QUELLIVOX", 70, 280, 250)
    parts.append(f'<path d="{title}" fill="{NAVY}" stroke="{NAVY}" stroke-width="10" stroke-linejoin="round" '
                 'transform="translate(0 4)" opacity="0.3"/>')
    parts.append(f'<path d="{title}" fill="url(#gold)" stroke="{NAVY}" stroke-width="7" stroke-linejoin="round"/>')
    parts.append(f'<path d="{title}" fill="url(#gold)"/>')
    parts.append(f'<rect x="90" y="284" width="380" height="6" rx="3" fill="#6f9dff" opacity="0.6"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main():
    out = os.path.join(IMAGES, "about", "about.svg")
    with open(out, "w", encoding="utf-8") as f:
        f.write(picture(Writer()))
    print("wrote", os.path.normpath(out))


if __name__ == "__main__":
    main()
