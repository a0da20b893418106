"""The booster bar of the level scene and everything it sends onto the board.

The bar's own backing picture is its input area: it lies over the five icons and the gem choice
panel (which opens over the icons), and it ends above the board's bottom row, so it never covers a
board cell. ChoiceScript on the bar takes every press, drag and release there.

World geometry the behaviours rely on (the board's cells are 0.65 apart in x and 0.67 in y):
- the rockets park at (-5, 0) and (-5, 1); the column rocket flies along its own up axis (world +y)
  and the row rocket, turned -90 degrees, along its own up axis (world +x);
- the hammer parks at (-7, 0); its pivot is the handle's end, and its head's circular area sits
  where, at the strike (about +48 degrees), the head comes down just left of the finger that let
  it go;
- a kind token and the six-gem piece are carried one unit above the finger.
"""
from kit import *  # noqa: F401,F403

BAR_Y = -5.72          # world y of the bar's centre (canvas units below are local to the bar)
ICON_Y = 6
PANEL_OPEN = 0.55      # the gem choice panel's scale once open (ChoiceScript opens it to this)
P = 1 / PANEL_OPEN     # panel-local units per canvas unit at that scale

# ---------------------------------------------------------------- the bar and its icons
BOOSTERS = [  # icon object, sprite, stock index
    ("hammerimg", "boosters/hammer", 4),
    ("sixgemsimg", "boosters/sixgems", 2),
    ("gemsimg", "boosters/gemchoice", 3),
    ("rocketimg", "boosters/rocket_up", 1),
    ("rocketleftimg", "boosters/rocket_right", 0),
]
bar_children = []
stock_labels = [None] * 5
for i, (icon, sprite, stock) in enumerate(BOOSTERS):
    x = -280 + 140 * i
    w, h = (80, 80)
    if sprite.endswith("rocket_up"):
        w, h = (44, 86)
    if sprite.endswith("rocket_right"):
        w, h = (86, 44)
    stock_name = f"quantitytext{stock}"
    stock_labels[stock] = stock_name
    bar_children.append(obj(f"slot{i}", (x, ICON_Y, 0), [image("boosters/icon_bg", 110, 110, ray=False)], [
        obj(icon, (0, 0, 0), [image(sprite, w, h, ray=False)]),
        # The stock on its badge: a number, or "+" when none are left (a tap on it then opens the
        # exchange). The label keeps to the badge: the large "+" is drawn as big as fits.
        obj(f"stockchip{i}", (36, -36, 0), [image("ui/round_button", 48, 48, ray=False)], [
            obj(stock_name, (0, 1, 0), [label("3", 30, 46, 46, outline=True, fit=True)]),
        ]),
    ]))

# ---------------------------------------------------------------- the gem choice panel
# Closed it has vertical scale 0; it opens to 0.55 (0.55 across as well), so its parts are drawn
# at 1/0.55 of their size on screen. The press zone of each button is 0.2 world units each way:
# the buttons are drawn little larger than that.
KIND_X = [-272 + 104 * i for i in range(5)]  # canvas units from the bar's centre
DEL_X = 268
panel_children = []
for i, x in enumerate(KIND_X):
    panel_children.append(obj(f"gslot{i}", (x * P, 0, 0), [image("boosters/kind_slot", 72 * P, 72 * P, ray=False)]))
    panel_children.append(obj(f"g{i}", (x * P, 0, 0), [image(f"tiles/kind{i + 1}", 56 * P, 56 * P, ray=False)]))
panel_children.append(obj("del", (DEL_X * P, 0, 0), [image("ui/round_button", 64 * P, 64 * P, ray=False)], [
    obj("delicon", (0, 0, 0), [image("ui/icon_close", 40 * P, 40 * P, ray=False)]),
]))
gem_panel = obj("Gemsv", (0, 4, 0), scale=[PANEL_OPEN, 0, 1],
                comps=[image("boosters/gem_panel", 680 * P, 140 * P, ray=False)], children=panel_children)

booster_bar = obj("boosterbar", (0, BAR_Y, 0), scale=0.01, comps=[
    image("boosters/bar", 720, 150),  # the bar's input area
    behaviour("ChoiceScript", gbj=["#ng0", "#ng1", "#ng2", "#ng3", "#ng4"], sixgobj="#sixpiece",
              quantity_text=stock_labels, hammerboomsound="hammerboomsound",
              newrocket="newrocket", newrocket2="newrocket2"),
], children=bar_children + [gem_panel])

# ---------------------------------------------------------------- the rockets
# Both carry the same drawing (nose along their own up axis) with a flame at the nozzle, and a
# box a little longer than the drawing: launched at (cell x, -5) or (-3, cell y) it already
# overlaps the first cell of its path. Each plays its hit tick on every tile it turns. Armed, a
# rocket waits beside its icon (the column rocket 0.5 left of the press, the row rocket 0.5 above
# it): drawn 42 x 82 with a short flame it stays clear of the neighbouring icons and of the
# board's bottom row.
ROCKET_W, ROCKET_H = 42, 82
FLAME = ((0, -64, 0), 28, 50)
rockets = [
    obj("newrocket", (-5, 0, 0), scale=0.01, comps=[
        image("boosters/rocket_up", ROCKET_W, ROCKET_H, order=4, ray=False),
        {"type": "BoxArea", "size": [40, 90], "isTrigger": True},
        sound("rockethitsound", 0.6),
        behaviour("RocketScript", sprite="tiles/rocket"),
    ], children=[
        obj("flicker", FLAME[0], [image("fx/flicker", FLAME[1], FLAME[2], order=3, ray=False)]),
    ]),
    obj("newrocket2", (-5, 1, 0), scale=0.01, rotation=-90, comps=[
        image("boosters/rocket_up", ROCKET_W, ROCKET_H, order=4, ray=False),
        {"type": "BoxArea", "size": [40, 90], "isTrigger": True},
        sound("rockethitsound", 0.6),
        behaviour("Rocket2Script", sprite="tiles/rocket"),
    ], children=[
        obj("flicker2", FLAME[0], [image("fx/flicker", FLAME[1], FLAME[2], order=3, ray=False)]),
    ]),
]

# ---------------------------------------------------------------- the hammer
# The picture (182 x 130) has its pivot at the handle's end, (166.4, 52). The head's centre lies
# 123.5 units from it along the handle, 12 degrees below the hammer's own -x axis, and the head's
# circular area sits there. The scene starts the hammer turned +30 degrees (head down to the
# left); every swing ends near +48, where the head points 60 degrees below the -x axis, at
# (-0.62, -1.07) from the pivot: the bar holds the pivot one unit above the finger, so the blow
# lands just left of where the finger let go. The area's radius, 0.42 world units, reaches the
# cells beside and above and below the one it lands on (their edges lie 0.35 away) but not the
# diagonal ones (0.49 away): one blow on a tile takes a plus of five.
HEAD = [-120.8, -25.7]
hammer = obj("hammer4", (-7, 0, 0), scale=0.01, rotation=30, comps=[
    image("boosters/hammer_swing", 182, 130, order=6, ray=False, pivot=[166.4 / 182, 1 - 52 / 130]),
    {"type": "CircleArea", "radius": 42, "offset": HEAD, "isTrigger": True, "enabled": False},
    behaviour("Hammer4Script"),
])


# ---------------------------------------------------------------- templates
def kind_token_template(i):
    # A little larger than a tile, on a glow, so that the carried token stands out from the board.
    return obj(f"ng{i}", scale=0.01, comps=[image(f"tiles/kind{i + 1}", 70, 70, order=3, ray=False)], children=[
        obj("tokenglow", comps=[image("boosters/carry_glow", 110, 110, order=2, ray=False)]),
    ])


# The six-gem piece. Its contact area is 136 x 67 canvas units (1.36 x 0.67 world), raised by half
# its height: dropped within 0.2 of a tile it overlaps exactly that tile, its left and right
# neighbours and the three tiles above them, and no others, so one piece turns SIX tiles into "6"
# (three on the top row, fewer at the board's sides). While the piece is carried, the gold outline
# shows those tiles only where a release would take (within 0.2 of a tile): ChoiceScript puts the
# outline on that tile's patch, one frame a cell ("sixcell0".."sixcell5", the row it lies on first,
# left to right), each shown where a tile will turn. The area stays off until the drop.
SIX_CELLS = [(dx * 65, (dy - 0.5) * 67) for dy in (0, 1) for dx in (-1, 0, 1)]
six_piece_template = obj("sixpiece", scale=0.01, comps=[
    image("tiles/six", 70, 70, order=3, ray=False),
    {"type": "BoxArea", "size": [136, 67], "offset": [0, 33.5], "isTrigger": True, "enabled": False},
    behaviour("GemsVScript"),
], children=[
    obj("sixfootprint", (0, 33.5, 0), active=False, children=[
        obj(f"sixcell{i}", (x, y, 0), [image("boosters/six_cell", 65, 67, order=2, ray=False)])
        for i, (x, y) in enumerate(SIX_CELLS)
    ]),
])


def objects():
    return [booster_bar] + rockets + [hammer] + [
        obj("roketsound", comps=[sound("roketsound", 0.9)]),
        obj("hammerboomsound", comps=[sound("hammerboomsound", 0.9)]),
        obj("gbjsound", comps=[sound("gbjsound", 0.8)]),
        obj("sixgemssound", comps=[sound("sixgemssound", 0.8)]),
    ]


def templates():
    return [kind_token_template(i) for i in range(5)] + [six_piece_template]
