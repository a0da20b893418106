#!/usr/bin/python3
"""Writes the pictures of the daily bonus scene under assets/images/bonus/ and bg/bonus.svg.

The six card faces and the six prize pictures show the booster icons and the coin of the game,
copied in from their own files (with their gradient names made unique), and their amounts ("+1",
"50") as outlines of the DejaVu Sans Bold glyphs (the engine's SVG reader draws no <text>).
Needs Debian's python3-fonttools (run it with /usr/bin/python3):
    /usr/bin/python3 tools/bonus_art.py
"""
import math
import os
import re

from about_art import Writer

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
IMAGES = os.path.join(ROOT, "assets", "images")
NAVY = "#23306b"
DIM = "#0b1430"
CARD_W, CARD_H = 192, 228
PRIZE = 180

GOLD = ('<linearGradient id="{id}" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0%" stop-color="#fff3a0"/>'
        '<stop offset="55%" stop-color="#ffcc1f"/><stop offset="100%" stop-color="#f09a00"/></linearGradient>')

# Prize index -> (icon file, amount shown, icon size on the card, hue of the card's glow).
PRIZES = [
    ("boosters/gemchoice", "+1", 118, "#f3d9ff"),
    ("coins", "50", 0, "#fff3b8"),
    ("boosters/rocket_right", "+1", 134, "#ffe1c8"),
    ("boosters/rocket_up", "+1", 134, "#ffe1c8"),
    ("boosters/hammer", "+1", 118, "#ffe9c8"),
    ("boosters/sixgems", "+1", 118, "#dff4ff"),
]


def vgrad(gid, top, bottom):
    """A top-to-bottom gradient of two colours."""
    return (f'<linearGradient id="{gid}" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0%" stop-color="{top}"/>'
            f'<stop offset="100%" stop-color="{bottom}"/></linearGradient>')


def svg_open(w, h):
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'


def embed(name, cx, cy, size, tag):
    """The picture assets/images/<name>.svg, its longer side `size`, centred on (cx, cy)."""
    with open(os.path.join(IMAGES, name + ".svg"), encoding="utf-8") as f:
        svg = f.read()
    head = svg[:svg.index(">") + 1]
    w = float(re.search(r'width="([0-9.]+)"', head).group(1))
    h = float(re.search(r'height="([0-9.]+)"', head).group(1))
    inner = svg[svg.index(">") + 1:svg.rindex("</svg>")]
    for gid in set(re.findall(r'id="([^"]+)"', inner)):
        inner = inner.replace(f'id="{gid}"', f'id="{tag}{gid}"').replace(f"url(#{gid})", f"url(#{tag}{gid})")
    k = size / max(w, h)
    return f'<g transform="translate({cx - w * k / 2:.2f} {cy - h * k / 2:.2f}) scale({k:.4f})">{inner}</g>'


def coins(cx, cy, size, tag):
    """A little stack of three coins."""
    s = size * 0.52
    return "".join(embed("ui/coin_icon", cx + dx * size, cy + dy * size, s, f"{tag}{i}")
                   for i, (dx, dy) in enumerate([(-0.2, 0.14), (0.22, 0.12), (0.0, -0.14)]))


def icon(prize, cx, cy, size, tag):
    name = PRIZES[prize][0]
    return coins(cx, cy, size, tag) if name == "coins" else embed(name, cx, cy, size, tag)


def sparkle(x, y, r, opacity=0.95, colour="#ffffff"):
    q = r * 0.18
    return (f'<path d="M{x} {y - r} Q{x + q} {y - q} {x + r} {y} Q{x + q} {y + q} {x} {y + r} '
            f'Q{x - q} {y + q} {x - r} {y} Q{x - q} {y - q} {x} {y - r} Z" fill="{colour}" opacity="{opacity}"/>')


def amount(w, text, cx, base, size, fill="#ffffff"):
    """An amount in white glyphs with a navy outline and a soft shadow."""
    d = w.path(text, size, cx, base)
    return (f'<path d="{d}" fill="{DIM}" stroke="{DIM}" stroke-width="7" stroke-linejoin="round" '
            f'transform="translate(0 3)" opacity="0.3"/>'
            f'<path d="{d}" fill="{fill}" stroke="{NAVY}" stroke-width="6" stroke-linejoin="round"/>'
            f'<path d="{d}" fill="{fill}"/>')


def clip(a, b, box):
    """The part of segment a-b inside the box (x0, y0, x1, y1), or None (Liang-Barsky)."""
    (x1, y1), (x2, y2) = a, b
    dx, dy = x2 - x1, y2 - y1
    t0, t1 = 0.0, 1.0
    for p, q in ((-dx, x1 - box[0]), (dx, box[2] - x1), (-dy, y1 - box[1]), (dy, box[3] - y1)):
        if p == 0:
            if q < 0:
                return None
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
    if t0 >= t1:
        return None
    return (x1 + t0 * dx, y1 + t0 * dy), (x1 + t1 * dx, y1 + t1 * dy)


def card_frame(parts, frame_id, body_id):
    """Shadow, gold rim and body of a card; the body's gradient is defined by the caller."""
    parts.append(f'<rect x="6" y="10" width="{CARD_W - 12}" height="{CARD_H - 14}" rx="24" fill="{DIM}" opacity="0.28"/>')
    parts.append(f'<rect x="4" y="4" width="{CARD_W - 8}" height="{CARD_H - 12}" rx="24" fill="url(#{frame_id})" '
                 f'stroke="{NAVY}" stroke-width="4"/>')
    parts.append(f'<rect x="14" y="14" width="{CARD_W - 28}" height="{CARD_H - 32}" rx="16" fill="url(#{body_id})" '
                 f'stroke="#9a5b00" stroke-width="2"/>')


def face(prize, w):
    name, text, size, glow = PRIZES[prize]
    parts = [svg_open(CARD_W, CARD_H), "<defs>", GOLD.format(id="rim"),
             vgrad("body", "#fffbf2", "#ffe7c2"),
             f'<radialGradient id="glow" cx="50%" cy="50%" r="50%"><stop offset="0%" stop-color="{glow}"/>'
             f'<stop offset="70%" stop-color="{glow}" stop-opacity="0.55"/>'
             f'<stop offset="100%" stop-color="{glow}" stop-opacity="0"/></radialGradient>',
             vgrad("pill", "#6f9dff", "#3a5fd6"),
             "</defs>"]
    card_frame(parts, "rim", "body")
    cx, cy = CARD_W / 2, 92
    parts.append(f'<circle cx="{cx}" cy="{cy}" r="70" fill="url(#glow)"/>')
    # Soft rays behind the prize.
    for i in range(12):
        a0 = math.radians(i * 30 - 6)
        a1 = math.radians(i * 30 + 6)
        r = 74
        parts.append(f'<polygon points="{cx},{cy} {cx + r * math.cos(a0):.1f},{cy + r * math.sin(a0):.1f} '
                     f'{cx + r * math.cos(a1):.1f},{cy + r * math.sin(a1):.1f}" fill="#ffffff" opacity="0.35"/>')
    if name == "coins":
        parts.append(coins(cx, cy + 4, 104, "c"))
    else:
        parts.append(embed(name, cx, cy, size, "i"))
    # The amount on a blue pill across the bottom.
    parts.append(f'<rect x="40" y="160" width="{CARD_W - 80}" height="44" rx="22" fill="{DIM}" opacity="0.25"/>')
    parts.append(f'<rect x="40" y="156" width="{CARD_W - 80}" height="44" rx="22" fill="url(#pill)" '
                 f'stroke="{NAVY}" stroke-width="3"/>')
    parts.append(f'<rect x="50" y="160" width="{CARD_W - 100}" height="14" rx="7" fill="#ffffff" opacity="0.3"/>')
    parts.append(amount(w, text, cx, 191, 34))
    parts.append(f'<rect x="22" y="20" width="{CARD_W - 44}" height="22" rx="11" fill="#ffffff" opacity="0.35"/>')
    parts.append(sparkle(160, 40, 9))
    parts.append(sparkle(32, 140, 6, 0.8))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def card_back(w):
    parts = [svg_open(CARD_W, CARD_H), "<defs>", GOLD.format(id="rim"), GOLD.format(id="medal"),
             vgrad("body", "#6f9dff", "#3a5fd6"),
             '<radialGradient id="halo" cx="50%" cy="50%" r="50%"><stop offset="0%" stop-color="#bcd2ff" '
             'stop-opacity="0.9"/><stop offset="100%" stop-color="#bcd2ff" stop-opacity="0"/></radialGradient>',
             "</defs>"]
    card_frame(parts, "rim", "body")
    # A lattice of light diamonds over the blue body, kept inside its inner line.
    box = (24, 24, CARD_W - 24, CARD_H - 28)
    step = 28
    for i in range(-9, 10):
        x0 = CARD_W / 2 + i * step
        for a, b in (((x0 - 120, CARD_H + 10), (x0 + 120, -10)), ((x0 - 120, -10), (x0 + 120, CARD_H + 10))):
            seg = clip(a, b, box)
            if seg:
                (x1, y1), (x2, y2) = seg
                parts.append(f'<path d="M{x1:.1f} {y1:.1f} L{x2:.1f} {y2:.1f}" stroke="#ffffff" stroke-width="2" '
                             f'opacity="0.14"/>')
    parts.append(f'<rect x="24" y="24" width="{CARD_W - 48}" height="{CARD_H - 52}" rx="10" fill="none" stroke="#ffffff" '
                 f'stroke-width="2" opacity="0.45"/>')
    cx, cy = CARD_W / 2, 106
    parts.append(f'<circle cx="{cx}" cy="{cy}" r="66" fill="url(#halo)"/>')
    parts.append(f'<circle cx="{cx}" cy="{cy + 4}" r="44" fill="{DIM}" opacity="0.28"/>')
    parts.append(f'<circle cx="{cx}" cy="{cy}" r="44" fill="url(#medal)" stroke="{NAVY}" stroke-width="4"/>')
    parts.append(f'<circle cx="{cx}" cy="{cy}" r="35" fill="none" stroke="#9a5b00" stroke-width="2" opacity="0.7"/>')
    parts.append(amount(w, "?", cx, cy + 20, 58))
    parts.append(f'<ellipse cx="{cx - 14}" cy="{cy - 24}" rx="14" ry="6" transform="rotate(-30 {cx - 14} {cy - 24})" '
                 f'fill="#ffffff" opacity="0.6"/>')
    parts.append(sparkle(150, 46, 8))
    parts.append(sparkle(44, 170, 6, 0.8))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def slot():
    parts = [svg_open(CARD_W, CARD_H),
             f'<rect x="6" y="6" width="{CARD_W - 12}" height="{CARD_H - 16}" rx="24" fill="{DIM}" opacity="0.32"/>',
             f'<rect x="6" y="10" width="{CARD_W - 12}" height="{CARD_H - 20}" rx="22" fill="none" stroke="#ffffff" '
             f'stroke-width="3" opacity="0.25"/>',
             f'<rect x="6" y="6" width="{CARD_W - 12}" height="{CARD_H - 16}" rx="24" fill="none" stroke="{DIM}" '
             f'stroke-width="3" opacity="0.45"/>',
             sparkle(CARD_W / 2, CARD_H / 2 - 4, 16, 0.25),
             "</svg>"]
    return "\n".join(parts) + "\n"


def prize(i, w):
    name, text, _, glow = PRIZES[i]
    s = PRIZE
    c = s / 2
    parts = [svg_open(s, s), "<defs>",
             f'<radialGradient id="glow" cx="50%" cy="50%" r="50%"><stop offset="0%" stop-color="#ffffff"/>'
             f'<stop offset="45%" stop-color="{glow}" stop-opacity="0.85"/>'
             f'<stop offset="100%" stop-color="#ffcc1f" stop-opacity="0"/></radialGradient>',
             "</defs>"]
    for k in range(16):
        a0 = math.radians(k * 22.5 - 5)
        a1 = math.radians(k * 22.5 + 5)
        r = c - 2
        parts.append(f'<polygon points="{c},{c} {c + r * math.cos(a0):.1f},{c + r * math.sin(a0):.1f} '
                     f'{c + r * math.cos(a1):.1f},{c + r * math.sin(a1):.1f}" fill="#fff3a0" '
                     f'opacity="{0.55 if k % 2 == 0 else 0.3}"/>')
    parts.append(f'<circle cx="{c}" cy="{c}" r="{c - 14}" fill="url(#glow)"/>')
    if name == "coins":
        parts.append(coins(c, c - 6, 100, "c"))
    else:
        parts.append(embed(name, c, c - 8, 104 if name.startswith("boosters/rocket") else 96, "i"))
    parts.append(amount(w, "+" + text.lstrip("+"), c, s - 22, 36, fill="#fff3a0"))
    parts.append(sparkle(s - 34, 34, 10))
    parts.append(sparkle(30, 58, 7, 0.85))
    parts.append(sparkle(s - 46, s - 64, 6, 0.8))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def ribbon(w=640, h=130):
    parts = [svg_open(w, h), "<defs>",
             vgrad("band", "#ff6a6f", "#d81f3a"),
             vgrad("tail", "#c8203a", "#8e1228"),
             "</defs>"]
    # Two folded tails, then the band with a gold edge.
    parts.append(f'<path d="M8 44 L92 44 L92 112 L8 112 L34 78 Z" fill="url(#tail)" stroke="{NAVY}" stroke-width="4" '
                 f'stroke-linejoin="round"/>')
    parts.append(f'<path d="M{w - 8} 44 L{w - 92} 44 L{w - 92} 112 L{w - 8} 112 L{w - 34} 78 Z" fill="url(#tail)" '
                 f'stroke="{NAVY}" stroke-width="4" stroke-linejoin="round"/>')
    parts.append(f'<rect x="60" y="22" width="{w - 120}" height="84" rx="24" fill="{DIM}" opacity="0.28"/>')
    parts.append(f'<rect x="60" y="16" width="{w - 120}" height="84" rx="24" fill="url(#band)" stroke="{NAVY}" '
                 f'stroke-width="4"/>')
    parts.append(f'<rect x="70" y="24" width="{w - 140}" height="68" rx="18" fill="none" stroke="#ffcc1f" '
                 f'stroke-width="3" opacity="0.85"/>')
    parts.append(f'<rect x="84" y="28" width="{w - 168}" height="22" rx="11" fill="#ffffff" opacity="0.3"/>')
    parts.append(sparkle(80, 18, 12))
    parts.append(sparkle(w - 70, 104, 9, 0.85))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def tray(w=690, h=560):
    parts = [svg_open(w, h), "<defs>",
             vgrad("frame", "#6f9dff", "#3a5fd6"),
             vgrad("felt", "#2b3f8f", "#1c2a66"),
             "</defs>",
             f'<rect x="4" y="12" width="{w - 8}" height="{h - 14}" rx="24" fill="{DIM}" opacity="0.3"/>',
             f'<rect x="4" y="4" width="{w - 8}" height="{h - 12}" rx="24" fill="url(#frame)" stroke="{NAVY}" stroke-width="4"/>',
             f'<rect x="18" y="18" width="{w - 36}" height="{h - 40}" rx="16" fill="url(#felt)"/>',
             f'<rect x="18" y="18" width="{w - 36}" height="{h - 40}" rx="16" fill="none" stroke="#ffffff" '
             f'stroke-width="2" opacity="0.2"/>',
             f'<rect x="26" y="8" width="{w - 52}" height="8" rx="4" fill="#ffffff" opacity="0.35"/>']
    for k in range(4):
        x = [26, w - 26][k % 2]
        y = [26, h - 30][k // 2]
        parts.append(f'<circle cx="{x}" cy="{y}" r="6" fill="#ffcc1f" stroke="{NAVY}" stroke-width="2"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def background(w=720, h=1280):
    parts = [svg_open(w, h), "<defs>",
             '<linearGradient id="sky" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0%" stop-color="#3b2f9a"/>'
             '<stop offset="45%" stop-color="#5a4fd6"/><stop offset="100%" stop-color="#2a2f86"/></linearGradient>',
             '<radialGradient id="sun" cx="50%" cy="50%" r="50%"><stop offset="0%" stop-color="#ffe9a0" '
             'stop-opacity="0.75"/><stop offset="60%" stop-color="#ff9ad6" stop-opacity="0.2"/>'
             '<stop offset="100%" stop-color="#ff9ad6" stop-opacity="0"/></radialGradient>',
             # Beyond the 9:16 frame (windows of other shapes): the same sky, the rays going on, confetti.
             f'<linearGradient id="skyout" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="{h}">'
             '<stop offset="0%" stop-color="#3b2f9a"/><stop offset="45%" stop-color="#5a4fd6"/>'
             '<stop offset="100%" stop-color="#2a2f86"/></linearGradient>',
             "</defs>",
             f'<rect x="-4000" y="-4000" width="{w + 8000}" height="{h + 8000}" fill="url(#skyout)"/>']
    cx, cy = w / 2, h / 2
    for k in range(24):
        a0 = math.radians(k * 15 - 4)
        a1 = math.radians(k * 15 + 4)
        r, far = 1100, 6000
        parts.append(f'<polygon points="{cx + r * math.cos(a0):.1f},{cy + r * math.sin(a0):.1f} '
                     f'{cx + far * math.cos(a0):.1f},{cy + far * math.sin(a0):.1f} '
                     f'{cx + far * math.cos(a1):.1f},{cy + far * math.sin(a1):.1f} '
                     f'{cx + r * math.cos(a1):.1f},{cy + r * math.sin(a1):.1f}" fill="#ffffff" opacity="0.06"/>')
    hues_out = ["#f0343f", "#2f86ea", "#33c04e", "#ffd21f", "#a44de3", "#ff9a1a"]
    spots_out = [(-80, 200), (-240, 520), (-130, 860), (-400, 1100), (-520, 330), (820, 260), (980, 640), (860, 980),
                 (1150, 420), (1240, 1150), (-60, 1380), (780, -120)]
    for i, (x, y) in enumerate(spots_out):
        parts.append(f'<rect x="{x - 9}" y="{y - 4}" width="18" height="8" rx="3" fill="{hues_out[i % len(hues_out)]}" '
                     f'transform="rotate({(i * 61) % 180 - 90} {x} {y})" opacity="0.8"/>')
    parts.append(f'<path d="M0 {h - 130} C -180 {h - 180} -360 {h - 120} -540 {h - 150} C -800 {h - 190} -1200 {h - 140} -4000 {h - 150} '
                 f'L-4000 {h + 4000} L0 {h + 4000} Z" fill="{DIM}" opacity="0.35"/>')
    parts.append(f'<path d="M{w} {h - 150} C {w + 120} {h - 140} {w + 300} {h - 190} {w + 520} {h - 150} C {w + 800} {h - 110} {w + 1200} {h - 160} {w + 4000} {h - 150} '
                 f'L{w + 4000} {h + 4000} L{w} {h + 4000} Z" fill="{DIM}" opacity="0.35"/>')
    parts.append(f'<rect x="0" y="0" width="{w}" height="{h}" fill="url(#sky)"/>')
    for k in range(24):
        a0 = math.radians(k * 15 - 4)
        a1 = math.radians(k * 15 + 4)
        r = 1100
        parts.append(f'<polygon points="{cx},{cy} {cx + r * math.cos(a0):.1f},{cy + r * math.sin(a0):.1f} '
                     f'{cx + r * math.cos(a1):.1f},{cy + r * math.sin(a1):.1f}" fill="#ffffff" opacity="0.06"/>')
    parts.append(f'<circle cx="{cx}" cy="{cy}" r="520" fill="url(#sun)"/>')
    # Confetti: small tilted strips in the tile hues.
    hues = ["#f0343f", "#2f86ea", "#33c04e", "#ffd21f", "#a44de3", "#ff9a1a"]
    spots = [(60, 140), (650, 110), (120, 330), (610, 300), (40, 610), (690, 560), (80, 930), (640, 880),
             (170, 1180), (560, 1200), (300, 60), (430, 1240), (20, 1060), (700, 1010), (250, 250), (470, 240)]
    for i, (x, y) in enumerate(spots):
        parts.append(f'<rect x="{x - 9}" y="{y - 4}" width="18" height="8" rx="3" fill="{hues[i % len(hues)]}" '
                     f'transform="rotate({(i * 47) % 180 - 90} {x} {y})" opacity="0.8"/>')
    for x, y, r in [(96, 230, 10), (640, 200, 12), (40, 470, 7), (690, 420, 8), (100, 1110, 9), (620, 1120, 11),
                    (360, 170, 6)]:
        parts.append(sparkle(x, y, r, 0.7, "#fff3a0"))
    parts.append(f'<path d="M0 {h - 130} C 180 {h - 190} 360 {h - 110} 540 {h - 160} C 620 {h - 180} 680 {h - 170} {w} {h - 150} '
                 f'L{w} {h} L0 {h} Z" fill="{DIM}" opacity="0.35"/>')
    # Below the frame, over everything: the ground as the frame's bottom shows it (the sky's last
    # colour under the dark hill), so that the frame's last row of pixels, part covered, joins it.
    parts.append(f'<rect x="-4000" y="{h}" width="{w + 8000}" height="4000" fill="#1f2668"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def write(rel, text):
    out = os.path.join(IMAGES, rel)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)
    print("wrote", os.path.normpath(out))


def main():
    w = Writer()
    write("bonus/card_back.svg", card_back(w))
    for i in range(len(PRIZES)):
        write(f"bonus/face{i}.svg", face(i, w))
        write(f"bonus/prize{i}.svg", prize(i, w))
    write("bonus/slot.svg", slot())
    write("bonus/ribbon.svg", ribbon())
    write("bonus/tray.svg", tray())
    write("bg/bonus.svg", background())


if __name__ == "__main__":
    main()
