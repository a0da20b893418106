#!/usr/bin/env python3
"""Writes the scene files under assets/scenes/ from the generators in tools/scenes/.

The scenes are data; the generators keep their many repeated parts (tiles, buttons, labels, sounds)
in one readable place.   python3 tools/make_scenes.py          (every scene)
                         python3 tools/make_scenes.py game     (one generator)
"""
import importlib
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "scenes"))

# One module a scene; each has build().
GENERATORS = ["game", "start", "policy", "loading", "home"]

for name in sys.argv[1:] or GENERATORS:
    importlib.import_module(name).build()
