"""The pop-up panels of the level scene: pause, settings and exchange, their buttons and the level music.

Layering. The three panels, their contents and their own dimming images "black" (pause) and "black3"
(settings) are drawn at sorting order POP, above the board, the coins, the rockets and the fireworks.
"black" and "black3" take presses, so an open pause or settings panel keeps the player's hands off
everything under it. The exchange panel dims with "blackimg", the start panel's dimming image, which
stays at the bottom order (above the board, the booster bar and the header) and takes no presses in
the scene: the start panel lets them through. While the exchange is open its code makes "blackimg"
take them, so the board, the booster bar and the coin counter are out of reach as under the pause.

The settings button (the gear under the header) is drawn with the level, not with the pop-ups: it
lies under every dimming image ("blackimg" of the exchange and the start panel, "black" of the
pause, "black3" of the settings), so an open pause or settings panel keeps it out of reach, and it
is dimmed with the rest of the level while the exchange is open (the exchange's dim then takes its
presses too).
It comes after the level-end panels, so it stays pressable over them.

The exchange opens from the coin counter in the header, the chip the hand hint points at. It must
not be reachable while a level-end panel is up: coins counted into the level's purse then are
stored only by the panel's buttons, and an exchange would overwrite them with the stored balance.
Each level-end panel therefore carries END_PANEL_GUARD, a clear picture that takes presses, as wide
as the screen and reaching from the panel's top edge 400 units up. Drawn after the header, it
covers the whole header and so the coin counter once the panel has dropped in (it rests with its
centre near y 0.2, the guard then spans y 3.8 to 7.8); while the panel waits above the screen
(y 10.6) the guard is above the screen too. The pop-up panels and the settings button are drawn at
POP, above the guard, so they still work over a level-end panel.
"""
from kit import *  # noqa: F401,F403
import video_card

POP = 20  # sorting order of the pop-up panels, their dims and the settings button


def pimage(sprite, w, h, **kw):
    return image(sprite, w, h, order=POP, **kw)


def plabel(text, size, w, h, **kw):
    return label(text, size, w, h, order=POP, **kw)


def dim(name):
    # Full screen; the panel's pop animation sets its opacity and shows and hides it.
    return obj(name, (0, 0, 0), comps=[pimage("ui/dim", 720, 1280, cover=True, color=[1, 1, 1, 0])])


def icon_button(name, pos, size, icon, target, icon_size=None, children=()):
    icon_size = icon_size or int(size * 0.6)
    hit = [FINGER, FINGER] if size < FINGER else None
    return obj(name, pos, [pimage("ui/round_button", size, size, hit=hit), button(target)],
               [obj(name + "icon", (0, 2, 0), [pimage(icon, icon_size, icon_size, ray=False)])] + list(children))


def wide_button(name, sprite, pos, icon, target):
    return obj(name, pos, [pimage(sprite, 200, 84), button(target)], [
        obj(name + "icon", (0, 4, 0), [pimage(icon, 56, 56, ray=False)]),
    ])


# ---------------------------------------------------------------- pause
pause_panel = obj("pause", (0, 50, 0), scale=[0, 0, 1], comps=[
    pimage("panels/pause", 520, 360),
    behaviour("PauseScript"),
], children=[
    obj("pauseicon", (0, 128, 0), [pimage("ui/icon_pause", 60, 60, ray=False)]),
    obj("Pausetext", (0, 30, 0), [plabel("ARE YOU SURE?", 40, 460, 70, color=CREAM_TEXT, fit=True)]),
    wide_button("pausehome", "ui/button_blue", (-112, -88, 0), "ui/icon_home", "pause.PauseScript.PauseOn"),
    wide_button("pauseclose", "ui/button_red", (112, -88, 0), "ui/icon_close", "pause.PauseScript.PauseOff"),
])

# ---------------------------------------------------------------- settings
settings_button = obj("settingbtn", (-295, 385, 0), comps=[
    image("ui/round_button", 90, 90), button("settinggame.SettingGameScript.Setting"),
], children=[obj("settingbtnicon", (0, 2, 0), [image("ui/icon_settings", 56, 56, ray=False)])])


def switch(name, x, target, on_name, on_icon, off_name, off_icon):
    # Both indicators start shown: the panel finds them by name when the scene starts and then
    # hides the one that does not apply.
    return obj(name, (x, 40, 0), [pimage("ui/round_button", 150, 150), button(target)], [
        obj(on_name, (0, 3, 0), [pimage(on_icon, 92, 92, ray=False)]),
        obj(off_name, (0, 3, 0), [pimage(off_icon, 92, 92, ray=False)]),
    ])


settings_panel = obj("settinggame", (0, 30, 0), scale=[0, 0, 1], comps=[
    pimage("panels/settings", 560, 620),
    behaviour("SettingGameScript"),
], children=[
    # One line between the title's two gears, "EINSTELLUNGEN" too.
    obj("settingtext", (0, 256, 0), [plabel("SETTINGS", 30, 420, 64, outline=True, fit=True)]),
    icon_button("settingclose", (262, 292, 0), 80, "ui/icon_close", "settinggame.SettingGameScript.House", 46),
    switch("musicswitch", -120, "settinggame.SettingGameScript.Music",
           "musicon", "ui/icon_music_on", "musicoff", "ui/icon_music_off"),
    switch("soundswitch", 120, "settinggame.SettingGameScript.Sound",
           "soundon", "ui/icon_sound_on", "soundoff", "ui/icon_sound_off"),
    obj("policybtn", (0, -180, 0), [
        pimage("ui/pill_light", 480, 70, hit=[480, FINGER]), button("policybtn.LevelPolicyScript.ReadPolicy"),
        behaviour("LevelPolicyScript"),
    ], [obj("policytext", (0, 2, 0), [plabel("Privacy policy", 22, 460, 56, color=[0.184, 0.373, 0.839, 1], fit=True)])]),
])

# ---------------------------------------------------------------- exchange
# One row a booster: its picture, its price and the caption that says whether it can be bought.
EXCHANGE_ROWS = [  # button and operation, price, booster picture and its drawn size
    ("Text100", 100, "boosters/hammer", (78, 78)),
    ("Text200", 200, "boosters/sixgems", (78, 78)),
    ("Text300", 300, "boosters/gemchoice", (78, 78)),
    ("Text400", 400, "boosters/rocket_right", (84, 43)),
    ("Text4002", 400, "boosters/rocket_up", (43, 84)),
]


def exchange_row(i, name, price, picture, size):
    # The caption must be the button's first label: the exchange reads and writes it.
    return obj(name, (0, 250 - 116 * i, 0), [pimage("ui/row_button", 520, 110), button(f"obmenimg.ObmenScript.{name}")], [
        # The box is narrower than the pill (184 wide), so that the longest caption, "Мало монет",
        # drawn a little smaller, keeps clear of its ends. The panel captions every button when the
        # scene starts; until then (and for good with a damaged, negative balance, which is never
        # recaptioned) a caption is empty: a press on it only closes the panel, it never buys.
        obj(name + "caption", (154, 1, 0), [plabel("", 25, 150, 56, outline=True, fit=True)]),
        obj(name + "slot", (-196, -2, 0), [pimage("boosters/icon_bg", 92, 92, ray=False)], [
            obj(name + "picture", (0, 0, 0), [pimage(picture, size[0], size[1], ray=False)]),
            stock_pop(name, 34, 46, order=POP),
        ]),
        obj(name + "coin", (-94, -2, 0), [pimage("ui/coin_icon", 46, 46, ray=False)]),
        obj(name + "price", (0, -1, 0), [plabel(str(price), 38, 130, 60, color=CREAM_TEXT, align="left", fit=True)]),
    ])


exchange_panel = obj("obmenimg", (0, -40, 0), scale=[0, 0, 1], comps=[
    pimage("panels/exchange", 600, 900),
    behaviour("ObmenScript"),
], children=[
    # Two lines between the title's coins in every language ("Échangez vos pièces / contre des boosters").
    obj("obmenglavtext", (0, 388, 0), [plabel("Trade coins for boosters", 25, 350, 90, outline=True)]),
    icon_button("obmenclose", (288, 438, 0), 80, "ui/icon_close", "obmenimg.ObmenScript.UpBtn", 46),
] + [exchange_row(i, *row) for i, row in enumerate(EXCHANGE_ROWS)] + [
    # The watch-video button: its caption is set with the panel; its press shows a rewarded video.
    obj("adsbtn", (0, -348, 0), [pimage("ui/button_blue", 240, 90), button("ads.AdsScript.ShowRewardedAd")], [
        obj("adsicon", (-80, 4, 0), [pimage("ui/icon_video", 54, 54, ray=False)]),
        obj("Textads", (30, 4, 0), [plabel("Watch", 24, 150, 60, outline=True, fit=True)]),
    ]),
])

# ---------------------------------------------------------------- what game.py takes from here
# The coin counter opens the exchange: components of the coin chip, and its "+" badge.
EXCHANGE_BUTTON = [image("ui/chip", 220, 70, hit=[220, FINGER]), button("obmenimg.ObmenScript.DownBtn")]
EXCHANGE_BADGE = obj("obmenplus", (94, 22, 0), [image("ui/plus_badge", 40, 40, ray=False)])

# A child of each level-end panel (see the top of this file).
# It has a button of its own, bound to nothing, so that a press on it does not reach the panel's.
END_PANEL_GUARD = obj("obmenguard", (0, 560, 0), [image("ui/dim", 760, 400, color=[1, 1, 1, 0]), {"type": "Button"}])


def objects():
    # The panels animate their own local scale from 0 to about 1, so they hang under a holder that
    # turns canvas units into world units.
    popups = obj("popups", scale=0.01, children=[
        dim("black"), pause_panel, dim("black3"), settings_panel, exchange_panel,
    ])
    return [obj("settinglayer", scale=0.01, children=[settings_button]), popups, obj("fongamemusic", comps=[sound("fongamemusic", 0.5, loop=True)]),
            # The rewarded video; the home scene has an object of the same name and kind.
            obj("ads", comps=[behaviour("AdsScript", videocard="#videocard")])]


def templates():
    return [video_card.template()]
