"""The loading scene "Loading": three seconds of the title and a loading line before a level."""
from kit import *  # noqa: F401,F403
from flow import background, gem_row, title


def build():
    root = obj("loadingroot", scale=0.01, children=[
        title("loadingtitle", 250, size=96),
        gem_row("loadinggems", 90, size=84, pitch=104),
        obj("loadingchip", (0, -120, 0), [image("ui/chip", 460, 100, ray=False)], [
            obj("Loadingtext", (0, 2, 0), [label("", 44, 440, 90, fit=True)]),
        ]),
    ])
    write_scene("Loading", [background(), root, obj("loading", comps=[behaviour("LoadingScript")])])


if __name__ == "__main__":
    build()
