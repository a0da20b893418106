"""The desktop build, run headless by its scripted driver, for what the browser must show: its
screenshots (720 x 1280) and state dumps of the same scenes, made at test time."""
import json
import os
import shutil
import subprocess
import tempfile
import threading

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
        self._lock = threading.Lock()

    def data_dir(self, name):
        path = os.path.join(self.folder, "data-" + name)
        os.makedirs(path, exist_ok=True)
        return path

    def path(self, name):
        return os.path.join(self.folder, name)

    def run(self, lines, data_dir):
        """Runs the driver commands on the player state in data_dir: lines, and the lines of
        screenshot(), dump() and at_rest(), which keep a picture or a dump under a name. Runs
        of other data folders may go at the same time."""
        with self._lock:
            self._runs += 1
            script = self.path(f"script-{self._runs}.txt")
        resting = [line for line in lines if isinstance(line, _Rest)]
        text = []
        for line in lines:
            if isinstance(line, _Rest):
                for i in range(line.shots):
                    text += [f"frames {line.frames}", self.screenshot(f"{line.name}-{i}")]
            else:
                text.append(line)
        with open(script, "w") as f:
            f.write("".join(line + "\n" for line in text))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", SDL_FRAMEBUFFER_ACCELERATION="0")
        done = subprocess.run([self.binary, "--headless", "--script", script, "--data-dir", data_dir,
                               "--lang", self.lang, "--seed", str(self.seed)],
                              env=env, capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            raise DesktopError(f"the desktop build ended with {done.returncode} on {script}: "
                               f"{(done.stderr or done.stdout).strip()[-1500:]}")
        for rest in resting:
            pictures = []
            for i in range(rest.shots):
                with open(self.path(f"{rest.name}-{i}.png"), "rb") as f:
                    pictures.append(f.read())
            at = next((i for i in range(1, rest.shots) if pictures[i] == pictures[i - 1]), None)
            if at is None:
                raise DesktopError(f"the desktop's {rest.name} never stood still over {rest.shots} screenshots "
                                   f"{rest.frames} frames apart ({script})")
            with open(self.path(rest.name + ".png"), "wb") as f:
                f.write(pictures[at])
            for w, h in self.sizes:
                shutil.copyfile(self.path(f"{rest.name}-{at}@{w}x{h}.png"), self.path(f"{rest.name}@{w}x{h}.png"))

    # Window sizes pictured besides 720 x 1280 by every screenshot, as "<name>@<W>x<H>.png".
    sizes = ()

    def screenshot(self, name):
        return "\n".join([f"screenshot {self.path(name + '.png')}"] +
                          [f"screenshot {self.path(f'{name}@{w}x{h}.png')} {w}x{h}" for w, h in self.sizes])

    @staticmethod
    def at_rest(name, shots=4, frames=15):
        """A line of run() that takes a screenshot every `frames` frames, `shots` times; the
        picture kept under name is the first that equals the one before it: the scene at rest
        between its animations (the desktop's runs are the same frame for frame every time)."""
        return _Rest(name, shots, frames)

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


class _Rest:
    def __init__(self, name, shots, frames):
        self.name, self.shots, self.frames = name, shots, frames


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
