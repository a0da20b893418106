"""The rewarded video's card: a template of the home scene and of the level scene. AdsScript makes a
copy of it while a video shows; it covers the screen above everything else (sorting order 100: the
fireworks are 10), and the game holds still under it until the video closes."""
from kit import obj, image, label, behaviour, button, FINGER

ORDER = 100
LIGHT = [0.85, 0.9, 1, 1]


def template():
    return obj("videocard", scale=0.01, comps=[
        # The dimming navy, darker: the card is opaque.
        image("ui/dim", 720, 1280, cover=True, color=[0.73, 0.5, 0.42, 1], order=ORDER),
        behaviour("VideoCardScript", videotitle="videotitle", videohint="videohint", videonumber="videonumber",
                  videobarfill="videobarfill"),
    ], children=[
        obj("videotitle", (0, 410, 0), [label("", 60, 600, 100, color=LIGHT, order=ORDER, fit=True)]),
        obj("videopicture", (0, 130, 0), [image("fx/video_card", 520, 400, order=ORDER, ray=False)]),
        obj("videonumber", (0, -175, 0), [label("", 130, 600, 180, order=ORDER, fit=True)]),
        obj("videobar", (0, -290, 0), [image("fx/video_bar", 500, 20, order=ORDER, ray=False)]),
        obj("videobarfill", (-250, -290, 0), [image("fx/video_bar_fill", 500, 20, order=ORDER, ray=False, pivot=[0, 0.5])],
            scale=[0, 1, 1]),
        obj("videohint", (0, -390, 0), [label("", 30, 620, 90, color=LIGHT, order=ORDER, bold=False)]),
        obj("videoclose", (300, 580, 0), [image("ui/icon_close", 70, 70, order=ORDER, hit=[FINGER, FINGER]),
                                         button("videocard.VideoCardScript.CloseBtn")]),
    ])
