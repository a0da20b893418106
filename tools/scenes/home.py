"""The home scene "Houmegame": the level button, best score, coins, the daily chest with its badge
and clock, sharing, and the settings, exchange, about and exit panels. Each pop-up panel sits in a
layer of its own (scaled to canvas units) behind which its dimming image covers the screen."""
from kit import *  # noqa: F401,F403
from flow import background, gem_row, title
import video_card

HOME = "houme.HoumeGameScript"
SETTINGS = "settingimg.SettingScript"
EXCHANGE = "obmenimg1.ObmenHoumeScript"
ABOUT = "aboutimg.AboutScript"


def dim(name):
    return obj(name, comps=[image("ui/dim", 720, 1280, cover=True, color=[1, 1, 1, 0])])


def round_button(name, pos, icon, target, size=110, icon_size=64, children=()):
    hit = [FINGER, FINGER] if size < FINGER else None
    return obj(name, pos, [image("ui/round_button", size, size, hit=hit), button(target)],
               [obj(name + "icon", (0, 2, 0), [image(icon, icon_size, icon_size, ray=False)])] + list(children))


def chip(name, pos, icon, text_name, w=250):
    return obj(name, pos, [image("ui/chip", w, 78, ray=False)], [
        obj(name + "icon", (-w / 2 + 40, 0, 0), [image(icon, 58, 58, ray=False)]),
        obj(text_name, (22, 2, 0), [label("0", 38, w - 90, 66, fit=True)]),
    ])


# ---------------------------------------------------------------- the screen
screen = obj("homeroot", scale=0.01, children=[
    chip("moneychip", (-190, 565, 0), "ui/coin_icon", "textmoney"),
    round_button("moneyplus", (-38, 565, 0), "ui/icon_plus", EXCHANGE + ".ObmenOnBtn", size=70, icon_size=42),
    chip("recordchip", (205, 565, 0), "ui/star", "textrecord"),
    title("hometitle", 420, size=92),
    gem_row("homegems", 280, size=80, pitch=100),
    # The daily chest: its badge and clock share one place under it.
    obj("Bonushoumebtn", (0, 60, 0), [image("home/chest", 230, 203), button(HOME + ".BonusActivity")]),
    # The clock label carries its chip, so both hide together when the chest opens.
    obj("clocktext", (0, -85, 0), [image("ui/chip", 270, 70, ray=False), label("23 : 59 : 59", 34, 250, 60, fit=True)]),
    obj("openbonusimg", (0, -85, 0), [image("home/badge", 200, 70, ray=False)], [
        obj("opentext", (0, 2, 0), [label("OPEN", 32, 180, 56, outline=True, fit=True)]),
    ]),
    # Room for the longest text, "Уровень: 375", on one line.
    obj("levelbtn", (0, -270, 0), [image("ui/button_green", 440, 140), button(HOME + ".ButtonLevel"),
                                    behaviour("LevelBtnScript")], [
        obj("levelplay", (-168, 4, 0), [image("ui/icon_next", 60, 60, ray=False)]),
        obj("textlevel", (28, 6, 0), [label("Level: 1", 38, 340, 100, outline=True, fit=True)]),
    ]),
    round_button("settingbtn", (-240, -480, 0), "ui/icon_settings", SETTINGS + ".Setting"),
    round_button("sharebtn", (-80, -480, 0), "ui/icon_share", HOME + ".ShareBtn"),
    round_button("aboutbtn", (80, -480, 0), "ui/icon_info", ABOUT + ".AboutOn"),
    round_button("exchangebtn", (240, -480, 0), "ui/coin_icon", EXCHANGE + ".ObmenOnBtn"),
])

# ---------------------------------------------------------------- settings
settings_layer = obj("settinglayer", scale=0.01, children=[
    dim("black3"),
    obj("settingimg", (0, 30, 0), scale=[0, 0, 1], comps=[
        image("panels/settings", 560, 620),
        behaviour("SettingScript", clicksound="clicksound"),
    ], children=[
        obj("settingtext", (0, 256, 0), [label("SETTINGS", 36, 330, 70, outline=True, fit=True)]),
        # On the panel's corner, clear of the title's gears (as in the level scene).
        round_button("settingclose", (262, 296, 0), "ui/icon_close", SETTINGS + ".House", size=80, icon_size=46),
        obj("musicbtn", (-110, 60, 0), [image("ui/round_button", 150, 150), button(SETTINGS + ".Music")], [
            obj("musicon", (0, 3, 0), [image("ui/icon_music_on", 90, 90, ray=False)]),
            obj("musicoff", (0, 3, 0), [image("ui/icon_music_off", 90, 90, ray=False)]),
        ]),
        obj("soundbtn", (110, 60, 0), [image("ui/round_button", 150, 150), button(SETTINGS + ".Sound")], [
            obj("soundon", (0, 3, 0), [image("ui/icon_sound_on", 90, 90, ray=False)]),
            obj("soundoff", (0, 3, 0), [image("ui/icon_sound_off", 90, 90, ray=False)]),
        ]),
        # The longest caption, "Политика конфиденциальности", is drawn a little smaller, clear of the ends.
        text_button("policybtn", "ui/button_blue", "policytext", "Privacy policy", (0, -150, 0), HOME + ".ReadPolicy",
                    w=460, h=92, font=24, margin=40),
    ]),
])

# ---------------------------------------------------------------- exchange
PRICES = [("Text100", 100, "boosters/hammer"), ("Text200", 200, "boosters/sixgems"),
          ("Text300", 300, "boosters/gemchoice"), ("Text400", 400, "boosters/rocket_right"),
          ("Text4002", 400, "boosters/rocket_up")]


def price_row(i, name, price, icon):
    y = 250 - i * 118
    w, h = (88, 45) if icon == "boosters/rocket_right" else (45, 88) if icon == "boosters/rocket_up" else (88, 88)
    return obj(f"pricerow{i}", (0, y, 0), children=[
        obj(f"priceicon{i}", (-200, 0, 0), [image("boosters/icon_bg", 104, 104, ray=False)], [
            obj(f"priceboost{i}", (0, 0, 0), [image(icon, w, h, ray=False)]),
            stock_pop(name, 38, 50),
        ]),
        obj(f"pricecoin{i}", (-90, 0, 0), [image("ui/coin_icon", 46, 46, ray=False)]),
        obj(f"pricetext{i}", (-20, 2, 0), [label(str(price), 36, 100, 60, color=CREAM_TEXT, fit=True)]),
        # "Мало монет", the longest caption, is drawn a little smaller, clear of the ends.
        text_button(name, "ui/button_green", f"{name}caption", "Exchange", (150, 0, 0), f"{EXCHANGE}.{name}",
                    w=220, h=84, font=28, margin=25),
    ])


exchange_layer = obj("obmenlayer", scale=0.01, children=[
    dim("black2"),
    obj("obmenimg1", (0, 0, 0), scale=[0, 0, 1], comps=[
        image("panels/exchange", 600, 900),
        behaviour("ObmenHoumeScript", clicksound="clicksound"),
    ], children=[
        # Two lines between the title's coins in every language ("Échangez vos pièces / contre des boosters").
        obj("obmenglavtext", (0, 388, 0), [label("", 25, 350, 90, outline=True)]),
        # On the panel's corner, clear of the title's coins (as in the level scene).
        round_button("obmenclose", (288, 438, 0), "ui/icon_close", EXCHANGE + ".ObmenOffBtn", size=80, icon_size=46),
    ] + [price_row(i, *p) for i, p in enumerate(PRICES)] + [
        obj("videobtn", (0, -350, 0), [image("ui/button_orange", 330, 96), button("ads.AdsScript.ShowRewardedAd")], [
            obj("videoicon", (-115, 2, 0), [image("ui/icon_video", 60, 60, ray=False)]),
            obj("Textads", (30, 4, 0), [label("Watch", 32, 220, 80, outline=True, fit=True)]),
        ]),
    ]),
])

# ---------------------------------------------------------------- about
# The about picture, the lines under it and the how-to-play scroll inside a masked viewport. Each
# how-to-play entry is as tall as its longest language needs (lines of 24-unit text, 440 wide).
HOW = [("howgoal", "tiles/kind1", 3), ("howgroups", "tiles/kind2", 5), ("howcolumns", "tiles/kind3", 3),
       ("howwalls", "fx/wall", 7), ("howrocketrow", "boosters/rocket_right", 5),
       ("howrocketcolumn", "boosters/rocket_up", 2), ("howsix", "boosters/sixgems", 3),
       ("howchoice", "boosters/gemchoice", 5), ("howhammer", "boosters/hammer", 4), ("howcoins", "ui/coin_icon", 5),
       ("howpause", "ui/icon_pause", 6), ("howback", "ui/icon_home", 3)]
LINE_H = 29
VIEW_W, VIEW_H = 580, 948
PICTURE_H = 300
# The lines under the picture: name, font size, the height each takes.
ABOUT_LINES = [("abouttagline", 34, 48), ("aboutcount", 30, 44), ("aboutmadeby", 26, 40), ("aboutversion", 22, 36)]
HOW_TOP = -(10 + PICTURE_H + 16 + sum(h for _, _, h in ABOUT_LINES) + 84)


def entry_height(lines):
    return max(110, lines * LINE_H + 36)


CONTENT_H = -HOW_TOP + 70 + sum(entry_height(n) for _, _, n in HOW) + 10


def how_entries():
    out = []
    top = HOW_TOP - 70
    for name, icon, lines in HOW:
        h = entry_height(lines)
        w, ih = (76, 39) if icon == "boosters/rocket_right" else (39, 76) if icon == "boosters/rocket_up" else (76, 76)
        out.append(obj(name + "row", (0, top - h / 2, 0), children=[
            obj(name + "icon", (-232, 0, 0), [image("boosters/icon_bg", 96, 96, ray=False)], [
                obj(name + "pic", (0, 0, 0), [image(icon, w, ih, ray=False)]),
            ]),
            obj(name, (50, 0, 0), [label("", 24, 440, h - 8, color=CREAM_TEXT, bold=False, align="left")]),
        ]))
        top -= h
    return out


def about_lines():
    out = []
    top = -(10 + PICTURE_H + 16)
    for name, size, h in ABOUT_LINES:
        out.append(obj(name, (0, top - h / 2, 0), [label("", size, 540, h, color=CREAM_TEXT, fit=True)]))
        top -= h
    return out


# The picture is the same in every language (its lines are the labels under it).
content = obj("aboutcontent", comps=[image("", VIEW_W, CONTENT_H, ray=False, pivot=[0.5, 1])], children=[
    obj("aboutpicture", (0, -10 - PICTURE_H / 2, 0), [image("about/about", 560, PICTURE_H, ray=False)]),
] + about_lines() + [
    obj("howtitle", (0, HOW_TOP + 24, 0), [label("", 40, 540, 64, color=CREAM_TEXT, fit=True)]),
] + how_entries())

about_layer = obj("aboutlayer", scale=0.01, children=[
    dim("black4"),
    obj("aboutimg", (0, -20, 0), scale=[0, 0, 1], comps=[
        image("panels/about", 640, 1120),
        behaviour("AboutScript", clicksound="clicksound", aboutru="about/about", abouten="about/about",
                  picture="aboutpicture"),
    ], children=[
        title("abouttitle", 502, size=50),
        obj("aboutscroll", (-8, 448, 0), [
            {"type": "Image", "sprite": "", "size": [VIEW_W, VIEW_H], "pivot": [0.5, 1], "clipChildren": True},
            behaviour("Scroll", viewport="aboutscroll", content="aboutcontent",
                      onScroll=["aboutthumb.ScrollBarScript.OnScroll"]),
        ], [content]),
        obj("abouttrack", (296, -26, 0), [image("ui/scroll_track", 14, 920, ray=False)]),
        obj("aboutthumb", (296, 390, 0), [image("ui/scroll_thumb", 14, 110, ray=False),
                                          behaviour("ScrollBarScript", scroll="aboutscroll", top=390, bottom=-442)]),
        round_button("aboutclose", (272, 506, 0), "ui/icon_close", ABOUT + ".AboutOff", size=76, icon_size=44),
    ]),
])

# ---------------------------------------------------------------- exit question
# It rests off the left edge and slides in to the middle; 460 wide, so at x -6 it is out of sight.
exit_dim = obj("black5", scale=0.01, comps=[image("ui/dim", 720, 1280, cover=True, color=[1, 1, 1, 0])])
exit_panel = obj("gameendimg", (-6.4, 0, 0), scale=0.01, comps=[image("panels/pause", 460, 380)], children=[
    title("exittitle", 138, size=40),
    obj("voprostext", (0, 10, 0), [label("", 28, 400, 120, color=CREAM_TEXT)]),
    text_button("exitbtn", "ui/button_red", "exittext", "EXIT", (-100, -124, 0), HOME + ".Exitbtn", w=200, h=84, font=26),
    obj("houmebtn", (100, -124, 0), [image("ui/button_green", 200, 84), button(HOME + ".Houmebtn")], [
        obj("houmebtnicon", (0, 4, 0), [image("ui/icon_next", 56, 56, ray=False)]),
    ]),
])

controllers = [
    obj("houme", comps=[behaviour("HoumeGameScript")]),
    # Both live on across scene loads; a later visit uses the ones already alive.
    obj("clicksound", comps=[sound("clicksound", 0.9)], keep=True),
    obj("fonmusichoume", comps=[sound("fonmusichoume", 0.5, loop=True)], keep=True),
    # The rewarded video; the level scene has an object of the same name and kind.
    obj("ads", comps=[behaviour("AdsScript", videocard="#videocard")]),
]


def build():
    # The button's pulse and the chest's rocking look the same drawn at 30 pictures a second.
    write_scene("Houmegame", [background(), screen, settings_layer, exchange_layer, about_layer, exit_dim, exit_panel]
                + controllers, [video_card.template()], draw_rate=30)


if __name__ == "__main__":
    build()
