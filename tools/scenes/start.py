"""The start scene "Start": the title over the sky while the run starts (three seconds)."""
from kit import *  # noqa: F401,F403
from flow import background, gem_row, title


def build():
    root = obj("startroot", scale=0.01, children=[
        gem_row("startgems", 260, size=96, pitch=118),
        title("gamenametext", 90, size=104, text=""),
        obj("startchest", (0, -230, 0), [image("home/chest", 200, 176, ray=False)]),
    ])
    write_scene("Start", [background(), root, obj("start", comps=[behaviour("StartGameScript")])])


if __name__ == "__main__":
    build()
