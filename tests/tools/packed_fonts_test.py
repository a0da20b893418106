#!/usr/bin/env python3
"""The browser build's packed faces (tools/web/pack_assets.py: cut down to the game's letters,
without hinting programs and layout tables) draw the game's texts with the same pixels as the
whole faces: the desktop game's screenshots of scenes full of text in three languages, once with
the system's DejaVu faces and once with the packed ones, agree to the pixel.

    python3 tests/tools/packed_fonts_test.py QUELLIVOX_BINARY

Skipped (exit 77) where Debian's python3-fonttools is missing (the faces are then packed whole).
"""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from png import read_png  # noqa: E402

SYSTEM_PYTHON = "/usr/bin/python3"
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
SHOTS = [  # (scene, the game's language or None for the first start's)
    ("Policy", None), ("Loading", "RU"), ("Houmegame", "DE"), ("Houmegame", "FR"), ("Houmegame", "RU"),
]


def shoot(binary, folder, scene, language, out, assets=None):
    script = os.path.join(folder, f"{os.path.basename(out)}.txt")
    with open(script, "w") as f:
        if language:
            f.write(f"store-string LANG {language}\nscene {scene}\n")
        f.write(f"seconds 1.5\nscreenshot {out}\n")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", SDL_FRAMEBUFFER_ACCELERATION="0",
               HOME=os.path.join(folder, "home"), XDG_DATA_HOME=os.path.join(folder, "home", "data"))
    if assets:
        env["QV_ASSET_DIR"] = assets
    subprocess.run([binary, "--headless", "--scene", scene, "--script", script], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
    with open(out, "rb") as f:
        return read_png(f.read())


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    if not os.path.exists(SYSTEM_PYTHON) or subprocess.run([SYSTEM_PYTHON, "-c", "import fontTools.subset"],
                                                           capture_output=True).returncode != 0:
        print("packed_fonts_test: skipped: python3-fonttools is missing")
        return 77
    folder = tempfile.mkdtemp(prefix="qv-packed-fonts-")
    failures = []
    try:
        packed = os.path.join(folder, "assets")
        subprocess.run([SYSTEM_PYTHON, os.path.join(ROOT, "tools", "web", "pack_assets.py"), os.path.join(ROOT, "assets"),
                        FONT_DIR, packed], check=True)
        for scene, language in SHOTS:
            name = f"{scene}-{language or 'first'}"
            whole = shoot(binary, folder, scene, language, os.path.join(folder, f"{name}-whole.png"))
            cut = shoot(binary, folder, scene, language, os.path.join(folder, f"{name}-packed.png"), packed)
            if whole[:2] != cut[:2]:
                failures.append(f"{name}: {whole[:2]} against {cut[:2]}")
                continue
            rows = [y for y in range(whole[1]) if whole[2][y] != cut[2][y]]
            if rows:
                failures.append(f"{name}: {len(rows)} rows differ (the first at y={rows[0]})")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for f in failures:
        print(f"packed_fonts_test: {f}", file=sys.stderr)
    print("packed_fonts_test: " + ("FAILED" if failures else "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
