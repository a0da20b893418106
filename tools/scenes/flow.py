"""Pieces shared by the start, policy, loading and home scenes: the sky background, the title and
the row of the five gems."""
from kit import *  # noqa: F401,F403

TITLE_COLOUR = [1, 0.86, 0.25, 1]


def background():
    return obj("background", scale=0.01, comps=[image("bg/home", 720, 1280, cover=True, ray=False)])


def title(name, y, size=96, text="QUELLIVOX"):
    return obj(name, (0, y, 0), [label(text, size, 700, size + 40, color=TITLE_COLOUR, outline=True, fit=True)])


def gem_row(name, y, size=84, pitch=104):
    return obj(name, (0, y, 0), children=[
        obj(f"{name}{k}", ((k - 3) * pitch, (abs(k - 3) * -12) + 24, 0), [image(f"tiles/kind{k}", size, size, ray=False)])
        for k in range(1, 6)
    ])
