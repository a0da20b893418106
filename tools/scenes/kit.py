"""Building blocks of the scene files: objects, pictures, labels, sounds, buttons, behaviours.

Every scene generator under tools/scenes/ builds its objects with these, so all scenes share one
shape and one palette. Positions of children are in canvas units (their roots are scaled 0.01:
100 units = 1 world unit).
"""
import json
import os

NAVY = [0.137, 0.188, 0.42, 1]
WHITE = [1, 1, 1, 1]
CREAM_TEXT = [0.137, 0.188, 0.42, 1]
GOLD = [1, 0.85, 0.2, 1]


def obj(name, pos=(0, 0, 0), comps=None, children=None, scale=None, active=True, rotation=None, keep=False):
    o = {"name": name, "position": list(pos)}
    if scale is not None:
        o["scale"] = scale if isinstance(scale, list) else [scale, scale, 1]
    if rotation is not None:
        o["rotation"] = rotation
    if not active:
        o["active"] = False
    if keep:
        o["keep"] = True
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


# A fingertip: 44 × 44 CSS px on a 390 × 844 phone, where the 720 × 1280 game area is 390 × 693 CSS
# px, is 81 canvas units. Controls drawn smaller take presses over FINGER around their centre
# (their hit size), where their neighbours leave the room.
FINGER = 100


def image(sprite, w, h, color=None, order=None, ray=None, pivot=None, hit=None, cover=False):
    """A picture. hit: [w, h] over which presses count where that is larger than the picture.
    cover: a full-screen backdrop or dim, which in a window of another shape than 9:16 goes on to
    the window's edges (more of its drawing around the 9:16 area)."""
    c = {"type": "Image", "sprite": sprite, "size": [w, h]}
    if hit is not None:
        c["hitSize"] = hit
    if cover:
        c["cover"] = True
    if color is not None:
        c["color"] = color
    if order is not None:
        c["sortingOrder"] = order
    if ray is not None:
        c["raycastTarget"] = ray
    if pivot is not None:
        c["pivot"] = pivot
    return c


def label(text, size, w, h, color=WHITE, order=None, outline=False, bold=True, align="center", fit=False):
    """A text label. fit: kept on its own lines and drawn smaller where a language's text would not
    fit the box (captions, titles and numbers); without it the text wraps at the box's width."""
    c = {"type": "Label", "text": text, "fontSize": size, "size": [w, h], "color": color, "bold": bold, "align": align}
    if order is not None:
        c["sortingOrder"] = order
    if outline:
        c["outline"] = True
    if fit:
        c["fit"] = True
    return c


def sound(clip, volume=1.0, loop=False, on_copy=False):
    c = {"type": "Sound", "clip": clip, "volume": volume, "loop": loop}
    if on_copy:
        c["playOnCopy"] = True
    return c


def button(*targets):
    return {"type": "Button", "onClick": list(targets)}


def behaviour(cls, **fields):
    return {"type": cls, "fields": fields}


def text_button(name, sprite, caption_name, caption, pos, target, w=240, h=90, font=28, margin=10):
    # The font leaves room for the longest caption on one line ("Wiederholen", "Повторить"); a
    # longer one is drawn smaller, keeping `margin` free at either end.
    return obj(name, pos, [image(sprite, w, h), button(target)],
               [obj(caption_name, (0, 4, 0), [label(caption, font, w - 2 * margin, h - 10, outline=True, fit=True)])])




def stock_pop(name, at, size, order=None):
    """The badge on an exchange row's booster picture (lower right, `at` from its centre) on which
    the booster's new stock pops up for a moment after a purchase; the exchange shows, sizes and
    fades it. Named after the row's price button: <button>stock, its label <button>stocktext."""
    return obj(name + "stock", (at, -at, 0), active=False,
               comps=[image("ui/round_button", size, size, order=order, ray=False)],
               children=[obj(name + "stocktext", (0, 1, 0),
                             [label("", 28, size - 2, size - 2, order=order, outline=True, fit=True)])])


# Where the scene files go: assets/scenes/, unless make_scenes.py was given another folder.
OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "scenes")


def write_scene(name, objects, templates=(), draw_rate=None):
    """Writes <OUT_DIR>/<name>.json (draw_rate: the pictures a second its animations need, where
    a loop may draw less often than it runs frames)."""
    scene = {"scene": name}
    if draw_rate:
        scene["drawRate"] = draw_rate
    scene["objects"] = list(objects)
    if templates:
        scene["templates"] = list(templates)
    out = os.path.join(OUT_DIR, name + ".json")
    with open(out, "w", encoding="utf-8") as f:
        json.dump(scene, f, ensure_ascii=False, indent=1)
        f.write("\n")
    print("wrote", os.path.normpath(out))
