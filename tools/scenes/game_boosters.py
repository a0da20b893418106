"""The booster bar of the level scene: icons with their stock labels, the rockets and the kind tokens."""
from kit import *  # noqa: F401,F403


def kind_token_template(i):
    return obj(f"ng{i}", scale=0.01, comps=[image(f"tiles/kind{i + 1}", 70, 70, order=3, ray=False)])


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



def objects():
    return [booster_bar] + rockets + [
        obj("roketsound", comps=[sound("roketsound", 0.9)]),
    ]


def templates():
    return [kind_token_template(i) for i in range(5)]
