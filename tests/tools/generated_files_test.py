#!/usr/bin/env python3
"""The committed copies equal what their generators make: the scene files of assets/scenes/ that
tools/make_scenes.py writes, and the level table game/board/levels/levels.inc that
tools/levelgen.py writes. Both generators run into a temporary folder; every file they make must
be byte for byte the committed one. (assets/scenes/Demo.json is written by hand.)

    python3 tests/tools/generated_files_test.py
"""
import filecmp
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def run(args):
    done = subprocess.run([sys.executable] + args, cwd=ROOT, capture_output=True, text=True)
    if done.returncode != 0:
        print("FAILED: %s\n%s%s" % (" ".join(args), done.stdout, done.stderr))
        sys.exit(1)


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="quellivox-generated-") as tmp:
        scenes = os.path.join(tmp, "scenes")
        os.mkdir(scenes)
        run(["tools/make_scenes.py", "--out", scenes])
        made = sorted(os.listdir(scenes))
        if not made:
            failures.append("tools/make_scenes.py wrote no scene file")
        for name in made:
            committed = os.path.join(ROOT, "assets", "scenes", name)
            if not os.path.exists(committed):
                failures.append("assets/scenes/%s is made by tools/make_scenes.py but not committed" % name)
            elif not filecmp.cmp(os.path.join(scenes, name), committed, shallow=False):
                failures.append("assets/scenes/%s differs from what tools/make_scenes.py makes" % name)

        levels = os.path.join(tmp, "levels.inc")
        run(["tools/levelgen.py", "--out", levels])
        if not filecmp.cmp(levels, os.path.join(ROOT, "game", "board", "levels", "levels.inc"), shallow=False):
            failures.append("game/board/levels/levels.inc differs from what tools/levelgen.py makes")

    for f in failures:
        print("FAILED: " + f + " (run the generator and commit what it writes)")
    if failures:
        return 1
    print("%d scene files and the level table are what their generators make" % len(made))
    return 0


if __name__ == "__main__":
    sys.exit(main())
