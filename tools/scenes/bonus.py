"""The daily bonus scene "Bonus": six face-down cards dealt into a 3 by 2 grid of slots on a tray;
the player turns one and wins what it shows, then sees what the other five held.

Draw order among the children of "CanvasBonus" is what the cards' sibling moves work with, so the
canvas holds exactly 18 children of its own, in this order:

    0      blackbonus       the dimming layer, hidden behind the opaque background until raised
    1      bonusbg          the background
    2      bonustray        the tray behind the slots
    3..13  decoration       stars and gems
    14     bonusvibortext   the hint
    15     bverximg         where the prize object flies to, just above the top edge
    16     img0             the title ribbon (with "daybonustext")
    17     img1             the exit button (with "exitbonustext")

The scene then appends the six slots (18..23) and the six cards (24..29). When the first card
turns edge-on:
  - "blackbonus" goes to place 29, the last one: everything else (background, tray, slots and the
    five other cards) is now under it, so those cards turn over dimmed, still visible;
  - the turning card goes to place 30, beyond the last: it is drawn above the dimming layer;
  - img0 and img1 go to place 50, beyond the last: title and exit button stay bright on top, and
    the exit button keeps taking presses (the dimming layer takes them from everything below it,
    so no second card can be pressed).
Two seconds after the pressed card is face up the prize object is appended last, above everything,
in the middle; the won card stays above the dimming layer, lit among the five dimmed others.
"""
from kit import *  # noqa: F401,F403

BONUS = "bonuscontroller.BonusScript"
CARD_W, CARD_H = 192, 228
PRIZE_SIZE = 180


def star(name, pos, size, sprite="ui/star", rotation=None):
    return obj(name, pos, [image(sprite, size, size, ray=False)], rotation=rotation)


DECORATION = [
    star("bonusstar0", (-292, 384, 0), 56, rotation=-12),
    star("bonusstar1", (300, 372, 0), 44, rotation=14),
    star("bonusstar2", (-318, -330, 0), 40, rotation=8),
    star("bonusstar3", (316, -318, 0), 52, rotation=-10),
    star("bonusstar4", (-150, 560, 0), 30, rotation=20),
    star("bonusstar5", (170, 575, 0), 34, rotation=-18),
    star("bonusgem0", (-300, -560, 0), 58, "tiles/kind1", rotation=-14),
    star("bonusgem1", (-160, -600, 0), 48, "tiles/kind2", rotation=10),
    star("bonusgem2", (10, -590, 0), 44, "tiles/kind3"),
    star("bonusgem3", (170, -604, 0), 50, "tiles/kind4", rotation=-8),
    star("bonusgem4", (300, -556, 0), 58, "tiles/kind5", rotation=12),
]

canvas = obj("CanvasBonus", scale=0.01, children=[
    obj("blackbonus", comps=[image("ui/dim", 720, 1280, cover=True, color=[1, 1, 1, 0.62])]),
    obj("bonusbg", comps=[image("bg/bonus", 720, 1280, cover=True, ray=False)]),
    obj("bonustray", (0, -4, 0), [image("bonus/tray", 690, 560, ray=False)]),
] + DECORATION + [
    # One line in every language, clear of the cards below (a longer one is drawn smaller).
    obj("bonusvibortext", (0, 318, 0), [label("", 25, 650, 96, outline=True, fit=True)]),
    obj("bverximg", (0, 700, 0)),
    obj("img0", (0, 470, 0), [image("bonus/ribbon", 640, 130, ray=False)], [
        obj("daybonustext", (0, 12, 0), [label("Daily bonus", 42, 500, 76, outline=True, fit=True)]),
    ]),
    obj("img1", (0, -430, 0), [image("ui/button_red", 320, 104), button(BONUS + ".ExitBonus")], [
        obj("exitbonustext", (0, 5, 0), [label("EXIT", 36, 290, 84, outline=True, fit=True)]),
    ]),
])

# The canvas's own children are counted on above; keep the count in step with the comment.
assert len(canvas["children"]) == 18, len(canvas["children"])

controllers = [
    obj("bonuscontroller", comps=[behaviour(
        "BonusScript", clickbonus="clicksound", canvas="CanvasBonus", bonusnull="#bonusnull", bonus="#bonus",
        sprite=[f"bonus/face{i}" for i in range(6)])]),
    obj("clickbonus", comps=[sound("clickbonus", 0.9)]),
    obj("coin3sound", comps=[sound("coin3sound", 0.9)]),
    # The exit click is the home screen's click; it lives on into the home scene, so it is heard
    # to the end (a sound of this scene would stop with the scene).
    obj("clicksound", comps=[sound("clicksound", 0.9)], keep=True),
]

templates = [
    obj("bonusnull", comps=[image("bonus/slot", CARD_W, CARD_H, ray=False)]),
    obj("bonus", comps=[
        image("bonus/card_back", CARD_W, CARD_H),
        behaviour("NewBonusScript", brakesound="#brakesound", gob=[f"#gob{i}" for i in range(6)]),
    ]),
    obj("brakesound", comps=[sound("brakesound", 0.8, on_copy=True)]),
] + [
    # Prize objects start at scale 0 and grow to double size.
    obj(f"gob{i}", scale=[0, 0, 1], comps=[image(f"bonus/prize{i}", PRIZE_SIZE, PRIZE_SIZE, ray=False),
                                          behaviour("NewBonScript")])
    for i in range(6)
]


def build():
    write_scene("Bonus", [canvas] + controllers, templates)


if __name__ == "__main__":
    build()
