"""The consent scene "Policy": the privacy note with a read and an accept button."""
from kit import *  # noqa: F401,F403
from flow import background, gem_row, title


def build():
    root = obj("policyroot", scale=0.01, children=[
        title("policytitle", 470, size=76),
        gem_row("policygems", 350, size=64, pitch=80),
        obj("policycard", (0, -10, 0), [image("panels/start", 600, 420)], [
            obj("Textpolicy", (0, -50, 0), [label("", 34, 520, 250, color=CREAM_TEXT)]),
        ]),
        obj("shield", (0, 215, 0), [image("policy/shield", 150, 166, ray=False)]),
        text_button("readbtn", "ui/button_blue", "readtext", "READ", (-150, -330, 0), "policy.PolicyScript.ReadPolicy",
                    w=270, h=100, font=34),
        text_button("acceptbtn", "ui/button_green", "prinattext", "ACCEPT", (150, -330, 0), "policy.PolicyScript.Accert",
                    w=270, h=100, font=30),
    ])
    write_scene("Policy", [background(), root, obj("policy", comps=[behaviour("PolicyScript")])])


if __name__ == "__main__":
    build()
