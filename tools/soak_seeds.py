#!/usr/bin/env python3
"""Runs the random-input soak for many seeds at once, one process a seed, on all cores.

    tools/soak_seeds.py [--binary build/quellivox] [--seeds 1-32] [--events 200000] [--jobs N]
                        [--dir FOLDER] [--timeout SECONDS]

Each seed runs `quellivox --headless --soak EVENTS --seed S --repro FOLDER/soak-S.txt` with the
headless SDL drivers. A line is printed for every seed as it ends (held, or where and why it
failed), then a summary by seed. A seed that fails keeps its replay script in FOLDER (the current
folder unless told); one that holds removes it. The exit code is 0 when every seed held, 1 when
any failed (a check, a crash, a timeout), 2 on a usage error.

--seeds takes single seeds and ranges: "1-32", "23,41", "1-8,100". --jobs defaults to the number
of cores (os.cpu_count()); on a shared machine give fewer. A 200 000-event soak takes a little
over a minute in the RelWithDebInfo build.
"""

import argparse
import concurrent.futures
import os
import re
import signal
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HELD = re.compile(r"^soak: (\d+) events, (\d+) frames, seed (\d+), every check held")
FAILED = re.compile(r"^soak: FAILED at event (\d+) of (\d+) with seed (\d+): (.*)$")
DIED = re.compile(r"^soak: the game died at event (\d+)")


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        part = part.strip()
        if not part:
            continue
        m = re.fullmatch(r"(\d+)(?:-(\d+))?", part)
        if not m:
            raise ValueError(f'"{part}" is neither a seed nor a range of seeds')
        lo = int(m.group(1))
        hi = int(m.group(2)) if m.group(2) else lo
        if hi < lo:
            raise ValueError(f'the range "{part}" runs backwards')
        seeds.extend(range(lo, hi + 1))
    if not seeds:
        raise ValueError("no seeds given")
    return sorted(set(seeds))


class Runs:
    """The running soaks, so that an interrupt can end them (each runs in its own process group)."""

    def __init__(self):
        self.lock = threading.Lock()
        self.procs = set()
        self.stopping = False

    def start(self, cmd, env):
        with self.lock:
            if self.stopping:
                return None
            p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                 start_new_session=True)
            self.procs.add(p)
            return p

    def done(self, p):
        with self.lock:
            self.procs.discard(p)

    def stop_all(self):
        with self.lock:
            self.stopping = True
            for p in self.procs:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass


def run_seed(runs, args, seed, env):
    repro = os.path.join(args.dir, f"soak-{seed}.txt")
    cmd = [args.binary, "--headless", "--soak", str(args.events), "--seed", str(seed), "--repro", repro]
    started = time.monotonic()
    p = runs.start(cmd, env)
    if p is None:
        return {"seed": seed, "ok": False, "what": "not run (interrupted)", "secs": 0.0}
    try:
        out, err = p.communicate(timeout=args.timeout)
        timed_out = False
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        out, err = p.communicate()
        timed_out = True
    finally:
        runs.done(p)
    secs = time.monotonic() - started
    lines = (out + "\n" + err).splitlines()
    result = {"seed": seed, "secs": secs, "ok": False, "repro": repro}
    held = next((m for m in map(HELD.match, lines) if m), None)
    failed = next((m for m in map(FAILED.match, lines) if m), None)
    died = next((m for m in map(DIED.match, lines) if m), None)
    if timed_out:
        result["what"] = f"still running after {args.timeout:g} s, stopped"
    elif p.returncode == 0 and held:
        result["ok"] = True
        result["what"] = f"held: {held.group(1)} events, {held.group(2)} frames"
    elif failed:
        result["what"] = f"FAILED at event {failed.group(1)}: {failed.group(4)}"
    elif died:
        result["what"] = f"DIED at event {died.group(1)} (exit {p.returncode})"
    elif p.returncode < 0:
        result["what"] = f"killed by {signal.Signals(-p.returncode).name}"
    else:
        tail = next((l for l in reversed(lines) if l.strip()), "no output")
        result["what"] = f"ended with exit {p.returncode}: {tail}"
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "quellivox"))
    ap.add_argument("--seeds", default="1-32", help='seeds and ranges, e.g. "1-32" or "23,41" (default 1-32)')
    ap.add_argument("--events", type=int, default=200000, help="events a seed (default 200000)")
    ap.add_argument("--jobs", "-j", type=int, default=os.cpu_count() or 1, help="soaks at once (default: the cores)")
    ap.add_argument("--dir", default=".", help="where the replay scripts go (kept for failing seeds)")
    ap.add_argument("--timeout", type=float, default=None, help="seconds a seed may run (default: no limit)")
    args = ap.parse_args()
    try:
        seeds = parse_seeds(args.seeds)
    except ValueError as ex:
        ap.error(str(ex))
    if args.events < 1:
        ap.error("--events must be at least 1")
    if args.jobs < 1:
        ap.error("--jobs must be at least 1")
    if not os.access(args.binary, os.X_OK):
        print(f"soak_seeds: no game binary at {args.binary} (build it, or give --binary)", file=sys.stderr)
        return 2
    os.makedirs(args.dir, exist_ok=True)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", SDL_FRAMEBUFFER_ACCELERATION="0")

    jobs = min(args.jobs, len(seeds))
    print(f"soak_seeds: {len(seeds)} seeds of {args.events} events, {jobs} at a time, with {args.binary}", flush=True)
    runs = Runs()
    results = []
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(run_seed, runs, args, s, env) for s in seeds]
        try:
            for f in concurrent.futures.as_completed(futures):
                r = f.result()
                results.append(r)
                print(f"seed {r['seed']:>4}: {r['what']} ({r['secs']:.1f} s)", flush=True)
        except KeyboardInterrupt:
            # The seeds not yet started are not started; the running ones are ended.
            runs.stop_all()
            print("soak_seeds: interrupted; the soaks still running were stopped", file=sys.stderr)
            return 1
    wall = time.monotonic() - started

    results.sort(key=lambda r: r["seed"])
    bad = [r for r in results if not r["ok"]]
    secs = [r["secs"] for r in results]
    print()
    print(f"soak_seeds: {len(results) - len(bad)} of {len(results)} seeds held; "
          f"{wall:.1f} s in all, {min(secs):.1f} to {max(secs):.1f} s a seed")
    for r in bad:
        print(f"  seed {r['seed']}: {r['what']}; replay script {r['repro']}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
