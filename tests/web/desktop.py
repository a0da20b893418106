"""The desktop build, run headless by its scripted driver, for what the browser must show: its
screenshots (720 x 1280) and state dumps of the same scenes, made at test time."""
import json
import os
import shutil
import subprocess
import tempfile

from picture import Picture


class DesktopError(Exception):
    pass


class Desktop:
    """Runs build/quellivox --headless --script in a folder of its own (removed at close)."""

    def __init__(self, binary, lang="EN", seed=1):
        if not os.access(binary, os.X_OK):
            raise DesktopError(f"no desktop build at {binary} (cmake --build build --target quellivox makes it)")
        self.binary, self.lang, self.seed = binary, lang, seed
        self.folder = tempfile.mkdtemp(prefix="qv-desktop-")
        self._runs = 0
        self._resting = {}

    def data_dir(self, name):
        path = os.path.join(self.folder, "data-" + name)
        os.makedirs(path, exist_ok=True)
        return path

    def path(self, name):
        return os.path.join(self.folder, name)

    def run(self, lines, data_dir):
        """Runs the driver commands (a list of lines; screenshot() and dump() make the lines
        that keep a picture or a dump under a name) on the player state in data_dir."""
        self._runs += 1
        script = self.path(f"script-{self._runs}.txt")
        with open(script, "w") as f:
            f.write("".join(line + "\n" for line in lines))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", SDL_FRAMEBUFFER_ACCELERATION="0")
        done = subprocess.run([self.binary, "--headless", "--script", script, "--data-dir", data_dir,
                               "--lang", self.lang, "--seed", str(self.seed)],
                              env=env, capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            raise DesktopError(f"the desktop build ended with {done.returncode} on {script}: "
                               f"{(done.stderr or done.stdout).strip()[-1500:]}")
        for name, shots in self._resting.items():
            pictures = []
            for i in range(shots):
                with open(self.path(f"{name}-{i}.png"), "rb") as f:
                    pictures.append(f.read())
            rest = next((p for p, q in zip(pictures[1:], pictures) if p == q), None)
            if rest is None:
                raise DesktopError(f"the desktop's {name} never stood still over {shots} screenshots")
            with open(self.path(name + ".png"), "wb") as f:
                f.write(rest)
        self._resting = {}

    def screenshot(self, name):
        return f"screenshot {self.path(name + '.png')}"

    def at_rest(self, name, shots=12, frames=15):
        """Lines that take a screenshot every `frames` frames, `shots` times; after the run,
        picture(name) is the first that equals the one before it: the scene at rest between its
        animations."""
        self._resting[name] = shots
        return [line for i in range(shots) for line in (f"frames {frames}", self.screenshot(f"{name}-{i}"))]

    def dump(self, name):
        return f"dump {self.path(name + '.json')}"

    def picture(self, name):
        return Picture.load(self.path(name + ".png"))

    def state(self, name):
        with open(self.path(name + ".json")) as f:
            return json.load(f)

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# ---- reading dumps ----

def behaviour(dump, cls):
    for o in dump["objects"]:
        b = o.get("behaviours", {}).get(cls)
        if b is not None and o["active"]:
            return b
    return None


def named(dump, name):
    """The first active object named name."""
    for o in dump["objects"]:
        if o["name"] == name and o["active"]:
            return o
    return None


def world_of(dump, name):
    o = named(dump, name)
    if o is None:
        raise DesktopError(f"no active object {name!r} in the {dump['scene']} scene's dump")
    return tuple(o["position"][:2])
