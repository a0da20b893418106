"""The level scene "Game": board, header, level panels and their controllers.

The booster bar, its pieces and the rockets come from game_boosters.py; the pause, settings and
exchange panels from game_panels.py. Run tools/make_scenes.py after changing the layout.
"""
from kit import *  # noqa: F401,F403
import game_boosters
import game_panels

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


templates = [tile_template(k) for k in range(1, 6)] + [
    cell_template, coin_template, score_text_template, guide_template, wall_template, wall_break_template,
] + [firework_template(i) for i in range(5)] + [
    obj("stenasound", comps=[sound("stenasound", 0.8)]),
] + [obj(f"salutsound{i}", comps=[sound(f"salutsound{i}", 0.8)]) for i in range(5)]

# ---------------------------------------------------------------- the scene
controller = obj("fon", (0, 0, 0), scale=0.01, comps=[
    image("bg/game", 720, 1280, cover=True, ray=False),
    behaviour("GameScript",
              gemsobj2=["#tile1", "#tile2", "#tile3", "#tile4", "#tile5", "#cell"],
              moneyobj="#coin", scoretextold="#scoretext", demo="#guide", canvas="canvas"),
    behaviour("LevelsScript",
              sprite=["tiles/kind1", "tiles/kind2", "tiles/kind3", "tiles/kind4", "tiles/kind5",
                      "tiles/alt5", "tiles/alt6", "tiles/alt7", "tiles/alt8", "tiles/alt9"]),
])

board_backing = obj("boardbg", (0, -1.585, 0), scale=0.01, comps=[image("board/board", 680, 700, ray=False)])

canvas = obj("canvas", CANVAS_POS, scale=0.01, children=board_parts)


def chip(name, x, children, comps=None, w=220):
    return obj(name, (x, -18, 0), comps or [image("ui/chip", w, 70, ray=False)], children)


# The score chip is the widest: "SCORE: 1455" keeps a margin; the target has four digits at most.
header = obj("header", (0, 5.5, 0), scale=0.01, comps=[image("ui/header", 720, 200, ray=False)], children=[
    chip("scorechip", -226, [obj("scoretext", (0, 2, 0), [label("SCORE: 0", 27, 226, 60, fit=True)])], w=248),
    chip("targetchip", 2, [
        obj("targeticon", (-58, 0, 0), [image("ui/star", 50, 50, ray=False)]),
        obj("newscoretext", (24, 2, 0), [label("0", 34, 110, 60, fit=True)]),
    ], w=186),
    # The coin counter is the exchange button (game_panels.py says how a level-end panel keeps it out of reach).
    chip("moneychip", 235, [
        obj("coinicon", (-72, 0, 0), [image("ui/coin_icon", 52, 52, ray=False)]),
        obj("moneytext", (22, 2, 0), [label("0", 34, 150, 60, fit=True),
                                      {"type": "BoxArea", "size": [150, 64], "isTrigger": True}]),
        game_panels.EXCHANGE_BADGE,
    ], game_panels.EXCHANGE_BUTTON),
])

# Sorting orders of the level: tiles, header, bar and panels 0; kind tokens and the six-gem piece 2-3;
# the jet 3; rockets and floating points 4; coins 5; the hammer and wall chunks 6; fireworks 9-10.
# The dimming image of the start panel and the exchange lies over all of them (the start panel
# itself above it); the pop-up panels of game_panels.py lie above everything.
DIM_ORDER = 7
START_PANEL_ORDER = 8

jet = obj("zImage", (-4.6, 3.05, 0), scale=0.01, comps=[image("fx/jet", 180, 80, order=3, ray=False)])

hint = obj("handimg", (0.1, 3.25, 0), scale=0.01, comps=[
    image("ui/bubble", 460, 140), button("stenaobj.NewStenaScript.MessengHand"),
], children=[
    # Three lines of the longest (Russian, German) hint fit inside the bubble.
    obj("messengtext", (0, 6, 0), [label("", 25, 420, 120, color=CREAM_TEXT)]),
    obj("hand", (235, 105, 0), [image("ui/hand", 120, 140, ray=False)], rotation=200),
])

# The hints for a player stuck on the board (BoardHintScript): the hand that points at a wall with
# a pair under it, and the notice over the board when no pair is left. Neither takes presses: a
# tap goes on to the wall's cell or finishes the level. Both lie under the panels and their dims.
board_hints = obj("boardhint", scale=0.01, comps=[
    behaviour("BoardHintScript", wallhand="wallhand", nomoves="nomoves"),
], children=[
    obj("wallhand", active=False, comps=[image("ui/hand", 120, 140, ray=False)]),
    obj("nomoves", (0, -140, 0), active=False, comps=[image("ui/notice", 620, 170, ray=False)], children=[
        obj("nomovestext", (0, 4, 0), [label("", 28, 570, 140, outline=True)]),
    ]),
])

# Also the exchange panel's dimming image; it takes presses only while the exchange is open (see
# game_panels.py).
dim = obj("blackimg", (0, 0, 0), scale=0.01,
          comps=[image("ui/dim", 720, 1280, cover=True, color=[1, 1, 1, 0], order=DIM_ORDER, ray=False)])

start_panel = obj("gamestartimg", (0, 8.6, 0), scale=0.01,
                  comps=[image("panels/start", 560, 380, order=START_PANEL_ORDER)], children=[
    obj("leveltextstart", (0, 128, 0),
        [label("Level 1", 46, 500, 70, order=START_PANEL_ORDER, outline=True, fit=True)]),
    obj("starttext", (0, -40, 0), [label("", 36, 500, 190, order=START_PANEL_ORDER, color=CREAM_TEXT)]),
])

complete_panel = obj("completegameimg", (0, 10.6, 0), scale=0.01, comps=[
    image("panels/complete", 600, 720), button("panels.PanelScript.MenuButton"),
], children=[
    # On the ribbon, under the picture's crown of three stars.
    obj("levelpassedtext", (0, 218, 0), [label("LEVEL PASSED", 42, 500, 70, outline=True, fit=True)]),
    obj("recordtext", (0, 30, 0), [label("Best score", 32, 500, 50, color=CREAM_TEXT, fit=True)]),
    obj("recordtext2", (0, -40, 0), [label("0", 56, 500, 80, color=CREAM_TEXT, fit=True)]),
    text_button("buttonhome", "ui/button_blue", "domoytext", "Home", (-140, -240, 0), "fon.GameScript.HoumeLevelOn"),
    text_button("buttonnext", "ui/button_green", "daleetext", "Next", (140, -240, 0), "fon.GameScript.DaleeLevelOn"),
    game_panels.END_PANEL_GUARD,
])

gameover_panel = obj("gameoverimg", (0, 10.6, 0), scale=0.01, comps=[image("panels/gameover", 600, 720)], children=[
    obj("levelgameovertext", (0, 210, 0), [label("LEVEL FAILED", 42, 500, 70, outline=True, fit=True)]),
    obj("sadstars", (0, 100, 0), children=[
        obj("star1", (-110, 0, 0), [image("ui/star", 80, 80, color=[0.45, 0.45, 0.55, 1], ray=False)]),
        obj("star2", (0, 20, 0), [image("ui/star", 100, 100, color=[0.45, 0.45, 0.55, 1], ray=False)]),
        obj("star3", (110, 0, 0), [image("ui/star", 80, 80, color=[0.45, 0.45, 0.55, 1], ray=False)]),
    ]),
    # How close the player came: the score reached against the level's target.
    obj("gameoverscoretext", (0, -45, 0), [label("", 56, 460, 80, color=CREAM_TEXT, fit=True)]),
    text_button("buttonhome2", "ui/button_blue", "domoytextbtn", "Home", (-140, -240, 0), "pause.PauseScript.PauseOn"),
    text_button("buttonreplay", "ui/button_orange", "replaytextbtn", "Retry", (140, -240, 0),
                "fon.GameScript.ReplayLevelOff"),
    game_panels.END_PANEL_GUARD,
])

controllers = [
    obj("panels", comps=[behaviour("PanelScript",
                                   salutsound=[f"#salutsound{i}" for i in range(5)],
                                   salut=[f"#salut{i}" for i in range(5)])]),
    obj("stenaobj", comps=[behaviour("NewStenaScript", stenasound="#stenasound", stena="#wall", canvas="canvas")]),
    obj("score", comps=[behaviour("ScoreScript")]),
]

sounds = [
    obj("clicksound", comps=[sound("clicksound", 0.9)]),
    obj("carilionbsound", comps=[sound("carilionbsound", 0.9)]),
    obj("gameoversound", comps=[sound("gameoversound", 0.9)]),
    obj("oceanicsound", comps=[sound("oceanicsound", 0.8)]),
    obj("gemsound", comps=[sound("gemsound", 0.6, on_copy=True)]),
    obj("clickgemssound", comps=[sound("clickgemssound", 0.9)]),
]



def build():
    objects = ([controller, board_backing, canvas, header] + game_boosters.objects() + [jet, hint, board_hints, dim, start_panel,
               complete_panel, gameover_panel] + game_panels.objects() + controllers + sounds)
    write_scene("Game", objects, templates + game_boosters.templates() + game_panels.templates())


if __name__ == "__main__":
    build()
