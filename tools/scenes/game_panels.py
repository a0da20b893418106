"""The pop-up panels of the level scene: pause, settings and exchange, and the level music."""
from kit import *  # noqa: F401,F403


pause_panel = obj("pausepanel", (0, 0.5, 0), scale=[0, 0, 1], comps=[image("panels/pause", 520, 360)], children=[
    obj("Pausetext", (0, 60, 0), [label("ARE YOU SURE?", 40, 460, 70, color=CREAM_TEXT)]),
])



def objects():
    return [pause_panel,
            obj("settinggame", comps=[behaviour("SettingGameScript")]),
            obj("pause", comps=[behaviour("PauseScript")]),
            obj("fongamemusic", comps=[sound("fongamemusic", 0.5, loop=True)])]


def templates():
    return []
