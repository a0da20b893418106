#!/usr/bin/env python3
"""Writes assets/scenes/Game.json, the level scene.

The scene is data; this script only keeps its many repeated parts (tiles, buttons, labels,
sounds) in one readable place. Run it after changing the layout:  python3 tools/make_game_scene.py
All positions of children are in canvas units (their roots are scaled 0.01: 100 units = 1 world unit).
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


def image(sprite, w, h, color=None, order=None, ray=None, pivot=None):
    c = {"type": "Image", "sprite": sprite, "size": [w, h]}
    if color is not None:
        c["color"] = color
    if order is not None:
        c["sortingOrder"] = order
    if ray is not None:
        c["raycastTarget"] = ray
    if pivot is not None:
        c["pivot"] = pivot
    return c


def label(text, size, w, h, color=WHITE, order=None, outline=False, bold=True, align="center"):
    c = {"type": "Label", "text": text, "fontSize": size, "size": [w, h], "color": color, "bold": bold, "align": align}
    if order is not None:
        c["sortingOrder"] = order
    if outline:
        c["outline"] = True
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


def text_button(name, sprite, caption_name, caption, pos, target, w=240, h=90, font=28):
    # The font leaves room for the longest caption on one line ("Wiederholen", "Des Weiteren").
    return obj(name, pos, [image(sprite, w, h), button(target)],
               [obj(caption_name, (0, 4, 0), [label(caption, font, w - 20, h - 10, outline=True)])])


# ---------------------------------------------------------------- the board
CANVAS_POS = [-3.625, -7.2, 0]  # row 9 under y 1.5; columns between x -3 and 5; bottom edge above -7

board_parts = [
    # Floor and sides the tiles come to rest against: row 0's tiles rest exactly on their cells.
    obj("floor", (362.5, 206.5, 0), [{"type": "BoxArea", "size": [720, 40]}]),
    obj("sideleft", (12.5, 800, 0), [{"type": "BoxArea", "size": [50, 1200]}]),
    obj("sideright", (712.5, 800, 0), [{"type": "BoxArea", "size": [50, 1200]}]),
]


def tile_template(kind):
    return obj(f"tile{kind}", comps=[
        image(f"tiles/kind{kind}", 62, 62, ray=False),
        {"type": "Body", "bodyType": "dynamic", "mass": 0.1, "gravityScale": 1, "fixedRotation": True,
         "friction": 0.1},
        {"type": "BoxArea", "size": [58, 67]},
    ])


cell_template = obj("cell", comps=[
    image("board/cell", 64, 66, color=[1, 1, 1, 0]),
    {"type": "BoxArea", "size": [60, 60], "isTrigger": True},
    behaviour("OnClickMouse", newrocket="newrocket", newrocket2="newrocket2"),
])

coin_template = obj("coin", comps=[
    image("fx/coin", 44, 44, order=5, ray=False),
    {"type": "Body", "bodyType": "dynamic", "mass": 0.1, "gravityScale": 0.3},
    {"type": "CircleArea", "radius": 20, "isTrigger": True},
    behaviour("MoneyScript"),
])

score_text_template = obj("scoretext", comps=[
    label("\u2605", 27, 90, 44, color=[1, 1, 0, 1], order=4, outline=True),
    {"type": "Body", "bodyType": "dynamic", "mass": 0.05, "gravityScale": 0.35},
    behaviour("ScoreoldScript"),
])

guide_template = obj("guide")

wall_template = obj("wall", scale=[0, 0, 1], comps=[
    image("fx/wall", 96, 96, ray=False),
    behaviour("StenaScript", stenaanim="#wallbreak"),
])

wall_break_template = obj("wallbreak", comps=[
    {"type": "Particles", "sprite": "fx/wall_chunk", "count": 14, "speedMin": 120, "speedMax": 320,
     "lifetime": 0.8, "gravity": -900, "sizeStart": 26, "sizeEnd": 10, "colorStart": [1, 1, 1, 1],
     "colorEnd": [1, 1, 1, 0], "sortingOrder": 6},
    sound("stenabreak", 0.8),
    behaviour("EffectSound"),
])

FIREWORK_COLOURS = [
    ("blue", [0.45, 0.75, 1, 1]),
    ("green", [0.5, 1, 0.45, 1]),
    ("red", [1, 0.45, 0.4, 1]),
    ("gold", [1, 0.85, 0.3, 1]),
    ("pink", [1, 0.55, 0.9, 1]),
]


def firework_template(i):
    colour_name, colour = FIREWORK_COLOURS[i]
    return obj(f"salut{i}", scale=0.01, comps=[
        {"type": "Particles", "sprite": "fx/spark", "count": 42, "speedMin": 160, "speedMax": 330,
         "lifetime": 0.7, "gravity": -260, "sizeStart": 22, "sizeEnd": 6, "colorStart": colour,
         "colorEnd": [colour[0], colour[1], colour[2], 0], "sortingOrder": 10, "seed": i + 1},
    ], children=[
        obj("burst", comps=[image(f"fx/firework_{colour_name}", 240, 240, color=[1, 1, 1, 0.55], order=9,
                                  ray=False)]),
    ])


def kind_token_template(i):
    return obj(f"ng{i}", scale=0.01, comps=[image(f"tiles/kind{i + 1}", 70, 70, order=3, ray=False)])


templates = [tile_template(k) for k in range(1, 6)] + [
    cell_template, coin_template, score_text_template, guide_template, wall_template, wall_break_template,
] + [firework_template(i) for i in range(5)] + [kind_token_template(i) for i in range(5)] + [
    obj("stenasound", comps=[sound("stenasound", 0.8)]),
] + [obj(f"salutsound{i}", comps=[sound(f"salutsound{i}", 0.8)]) for i in range(5)]

# ---------------------------------------------------------------- the scene
controller = obj("fon", (0, 0, 0), scale=0.01, comps=[
    image("bg/game", 720, 1280, ray=False),
    behaviour("GameScript",
              gemsobj2=["#tile1", "#tile2", "#tile3", "#tile4", "#tile5", "#cell"],
              moneyobj="#coin", scoretextold="#scoretext", demo="#guide", canvas="canvas"),
    behaviour("LevelsScript",
              sprite=["tiles/kind1", "tiles/kind2", "tiles/kind3", "tiles/kind4", "tiles/kind5",
                      "tiles/alt5", "tiles/alt6", "tiles/alt7", "tiles/alt8", "tiles/alt9"]),
])

board_backing = obj("boardbg", (0, -1.585, 0), scale=0.01, comps=[image("board/board", 680, 700, ray=False)])

canvas = obj("canvas", CANVAS_POS, scale=0.01, children=board_parts)


def chip(name, x, children):
    return obj(name, (x, -18, 0), [image("ui/chip", 220, 70, ray=False)], children)


header = obj("header", (0, 5.5, 0), scale=0.01, comps=[image("ui/header", 720, 200, ray=False)], children=[
    chip("scorechip", -235, [obj("scoretext", (0, 2, 0), [label("SCORE: 0", 28, 210, 60)])]),
    chip("targetchip", 0, [
        obj("targeticon", (-72, 0, 0), [image("ui/star", 52, 52, ray=False)]),
        obj("newscoretext", (22, 2, 0), [label("0", 34, 150, 60)]),
    ]),
    chip("moneychip", 235, [
        obj("coinicon", (-72, 0, 0), [image("ui/coin_icon", 52, 52, ray=False)]),
        obj("moneytext", (22, 2, 0), [label("0", 34, 150, 60),
                                      {"type": "BoxArea", "size": [150, 64], "isTrigger": True}]),
    ]),
])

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
    bar_children.append(obj(f"slot{i}", (x, 6, 0), [image("boosters/icon_bg", 110, 110, ray=False)], [
        obj(icon, (0, 0, 0), [image(sprite, w, h, ray=False)]),
        obj(f"stockchip{i}", (36, -36, 0), [image("ui/round_button", 48, 48, ray=False)], [
            obj(stock_name, (0, 1, 0), [label("3", 30, 60, 60, outline=True)]),
        ]),
    ]))

booster_bar = obj("boosterbar", (0, -5.72, 0), scale=0.01, comps=[
    image("boosters/bar", 720, 150, ray=False),
    behaviour("ChoiceScript", gbj=["#ng0", "#ng1", "#ng2", "#ng3", "#ng4"], quantity_text=stock_labels,
              newrocket="newrocket", newrocket2="newrocket2"),
], children=bar_children)

rockets = [
    obj("newrocket", (-5, 0, 0), scale=0.01, comps=[
        image("boosters/rocket_up", 56, 110, order=4, ray=False),
        {"type": "BoxArea", "size": [40, 90], "isTrigger": True},
        behaviour("RocketScript", sprite="tiles/rocket"),
    ]),
    obj("newrocket2", (-5, 1, 0), scale=0.01, comps=[
        image("boosters/rocket_right", 110, 56, order=4, ray=False),
        {"type": "BoxArea", "size": [90, 40], "isTrigger": True},
        behaviour("Rocket2Script", sprite="tiles/rocket"),
    ]),
]

jet = obj("zImage", (-4.6, 3.05, 0), scale=0.01, comps=[image("fx/jet", 180, 80, order=3, ray=False)])

hint = obj("handimg", (0.1, 3.25, 0), scale=0.01, comps=[
    image("ui/bubble", 460, 140), button("stenaobj.NewStenaScript.MessengHand"),
], children=[
    # Three lines of the longest (Russian, German) hint fit inside the bubble.
    obj("messengtext", (0, 6, 0), [label("", 25, 420, 120, color=CREAM_TEXT)]),
    obj("hand", (235, 105, 0), [image("ui/hand", 120, 140, ray=False)], rotation=200),
])

dim = obj("blackimg", (0, 0, 0), scale=0.01, comps=[image("ui/dim", 720, 1280, color=[1, 1, 1, 0])])

start_panel = obj("gamestartimg", (0, 8.6, 0), scale=0.01, comps=[image("panels/start", 560, 380)], children=[
    obj("leveltextstart", (0, 128, 0), [label("Level 1", 46, 500, 70, outline=True)]),
    obj("starttext", (0, -40, 0), [label("", 36, 500, 190, color=CREAM_TEXT)]),
])

complete_panel = obj("completegameimg", (0, 10.6, 0), scale=0.01, comps=[
    image("panels/complete", 600, 720), button("panels.PanelScript.MenuButton"),
], children=[
    obj("levelpassedtext", (0, 262, 0), [label("LEVEL PASSED", 42, 540, 70, outline=True)]),
    obj("stars", (0, 150, 0), children=[
        obj("star1", (-110, -10, 0), [image("ui/star", 80, 80, ray=False)]),
        obj("star2", (0, 12, 0), [image("ui/star", 100, 100, ray=False)]),
        obj("star3", (110, -10, 0), [image("ui/star", 80, 80, ray=False)]),
    ]),
    obj("recordtext", (0, 30, 0), [label("Your record", 32, 500, 50, color=CREAM_TEXT)]),
    obj("recordtext2", (0, -40, 0), [label("0", 56, 500, 80, color=CREAM_TEXT)]),
    text_button("buttonhome", "ui/button_blue", "domoytext", "Home", (-140, -240, 0), "fon.GameScript.HoumeLevelOn"),
    text_button("buttonnext", "ui/button_green", "daleetext", "Further", (140, -240, 0), "fon.GameScript.DaleeLevelOn"),
])

gameover_panel = obj("gameoverimg", (0, 10.6, 0), scale=0.01, comps=[image("panels/gameover", 600, 720)], children=[
    obj("levelgameovertext", (0, 262, 0), [label("LEVEL FAILED", 42, 540, 70, outline=True)]),
    obj("sadstars", (0, 100, 0), children=[
        obj("star1", (-110, 0, 0), [image("ui/star", 80, 80, color=[0.45, 0.45, 0.55, 1], ray=False)]),
        obj("star2", (0, 20, 0), [image("ui/star", 100, 100, color=[0.45, 0.45, 0.55, 1], ray=False)]),
        obj("star3", (110, 0, 0), [image("ui/star", 80, 80, color=[0.45, 0.45, 0.55, 1], ray=False)]),
    ]),
    text_button("buttonhome2", "ui/button_blue", "domoytextbtn", "Home", (-140, -240, 0), "pause.PauseScript.PauseOn"),
    text_button("buttonreplay", "ui/button_orange", "replaytextbtn", "Repeat", (140, -240, 0),
                "fon.GameScript.ReplayLevelOff"),
])

pause_panel = obj("pausepanel", (0, 0.5, 0), scale=[0, 0, 1], comps=[image("panels/pause", 520, 360)], children=[
    obj("Pausetext", (0, 60, 0), [label("ARE YOU SURE?", 40, 460, 70, color=CREAM_TEXT)]),
])

controllers = [
    obj("panels", comps=[behaviour("PanelScript",
                                   salutsound=[f"#salutsound{i}" for i in range(5)],
                                   salut=[f"#salut{i}" for i in range(5)])]),
    obj("stenaobj", comps=[behaviour("NewStenaScript", stenasound="#stenasound", stena="#wall", canvas="canvas")]),
    obj("score", comps=[behaviour("ScoreScript")]),
    obj("settinggame", comps=[behaviour("SettingGameScript")]),
    obj("pause", comps=[behaviour("PauseScript")]),
]

sounds = [
    obj("clicksound", comps=[sound("clicksound", 0.9)]),
    obj("carilionbsound", comps=[sound("carilionbsound", 0.9)]),
    obj("gameoversound", comps=[sound("gameoversound", 0.9)]),
    obj("oceanicsound", comps=[sound("oceanicsound", 0.8)]),
    obj("gemsound", comps=[sound("gemsound", 0.6, on_copy=True)]),
    obj("clickgemssound", comps=[sound("clickgemssound", 0.9)]),
    obj("roketsound", comps=[sound("roketsound", 0.9)]),
    obj("fongamemusic", comps=[sound("fongamemusic", 0.5, loop=True)]),
]

scene = {
    "scene": "Game",
    "objects": [controller, board_backing, canvas, header, booster_bar] + rockets + [jet, hint, dim, start_panel,
                                                                                     complete_panel, gameover_panel,
                                                                                     pause_panel] + controllers + sounds,
    "templates": templates,
}

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "scenes", "Game.json")
with open(out, "w", encoding="utf-8") as f:
    json.dump(scene, f, ensure_ascii=False, indent=1)
    f.write("\n")
print("wrote", os.path.normpath(out))
