#!/usr/bin/env python3
"""Writes the scene files under assets/scenes/ from the generators in tools/scenes/.

The scenes are data; the generators keep their many repeated parts (tiles, buttons, labels, sounds)
in one readable place.   python3 tools/make_scenes.py                 (every scene)
                         python3 tools/make_scenes.py game            (one generator)
                         python3 tools/make_scenes.py --out DIR       (into DIR instead)
"""
import importlib
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "scenes"))

# One module a scene; each has build().
GENERATORS = ["game", "start", "policy", "loading", "home", "bonus"]

args = sys.argv[1:]
if args[:1] == ["--out"]:
    if len(args) < 2:
        sys.exit("make_scenes.py: --out wants a folder")
    import kit
    kit.OUT_DIR = args[1]
    args = args[2:]
for name in args or GENERATORS:
    importlib.import_module(name).build()
