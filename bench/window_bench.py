#!/usr/bin/env python3
"""Measures the game in a real window against a bare SDL2 window of our own (the floor), under
one Xvfb, with interleaved runs: exec to the first non-blank picture, resident memory, CPU while
the screen is still, and the time to exit after SIGTERM / SIGINT / the window's close.

    bench/window_bench.py [--build build] [--rounds 7] [--idle 10] [--only NAME,...]
                          [--game PATH] [--compare PATH] [--label TEXT] [--json FILE]

Needs Xvfb and xdotool; the probe and the floor are built as qv_window_probe and qv_bare_window
(bench/window/). Prints medians with their spread (min..max) and the ratios to the floors.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
STOPS = ["term", "int", "close"]


def start_xvfb():
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1080x1920x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    display = b""
    while not display.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        display += chunk
    os.close(r)
    return xvfb, ":" + display.decode().strip()


def configs(args):
    game = args.game or os.path.join(args.build, "quellivox")
    bare = os.path.join(args.build, "qv_bare_window")
    extra = args.game_args.split() if args.game_args else []
    games = [("", game)] + ([("-b", args.compare)] if args.compare else [])
    out = [
        # name, command, settle seconds, action (at, command), data dir wanted
        ("floor-software", [bare, "--renderer", "software"], 3, None, False),
        ("floor-gl", [bare, "--renderer", "gl"], 3, None, False),
    ]
    for suffix, g in games:
        out += [
            ("home" + suffix, [g, "--scene", "Houmegame"] + extra, 3, None, True),
            ("game" + suffix, [g, "--scene", "Game"] + extra, 8, None, True),
            ("game-pause" + suffix, [g, "--scene", "Game"] + extra, 2, (8, "xdotool key --window $WID Escape"), True),
        ]
    return out


def run_one(args, display, cfg, stop):
    name, cmd, settle, action, wants_data = cfg
    env = dict(os.environ, DISPLAY=display)
    for k in ("SDL_VIDEODRIVER", "SDL_FRAMEBUFFER_ACCELERATION", "SDL_RENDER_DRIVER"):
        env.pop(k, None)
    data = None
    cmd = list(cmd)
    if wants_data:
        data = tempfile.mkdtemp(prefix="qv-bench-")
        with open(os.path.join(data, "player-state.json"), "w") as f:
            json.dump({"POLICY": 1}, f)  # the policy was accepted: the home screen opens
        cmd += ["--data-dir", data]
    probe = [os.path.join(args.build, "qv_window_probe"), "--settle", str(settle), "--idle", str(args.idle),
             "--stop", stop]
    if action:
        probe += ["--action-at", str(action[0]), "--action", action[1]]
    out = subprocess.run(probe + ["--"] + cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if data:
        shutil.rmtree(data, ignore_errors=True)
    if out.returncode != 0 or not out.stdout.strip():
        print(f"  {name}: the probe failed ({out.returncode})", file=sys.stderr)
        return None
    res = json.loads(out.stdout.strip().splitlines()[-1])
    res.update(name=name, stop=stop)
    return res


def spread(values, fmt):
    if not values:
        return "-"
    m = statistics.median(values)
    return f"{fmt.format(m)} ({fmt.format(min(values))}..{fmt.format(max(values))})"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(os.path.dirname(HERE), "build"))
    ap.add_argument("--game", help="the game binary (default: BUILD/quellivox)")
    ap.add_argument("--game-args", default="", help="more options for the game")
    ap.add_argument("--compare", help="another game binary, run interleaved as home-b, game-b, game-pause-b")
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--idle", type=float, default=10)
    ap.add_argument("--only", default="")
    ap.add_argument("--label", default="")
    ap.add_argument("--json", help="append every run to this file")
    args = ap.parse_args()
    cfgs = configs(args)
    if args.only:
        keep = set(args.only.split(","))
        cfgs = [c for c in cfgs if c[0] in keep]
    xvfb, display = start_xvfb()
    results = []
    try:
        for rnd in range(args.rounds):
            stop = STOPS[rnd % len(STOPS)]
            order = cfgs if rnd % 2 == 0 else list(reversed(cfgs))  # interleaved, both ways round
            for cfg in order:
                r = run_one(args, display, cfg, stop)
                if r:
                    r["round"] = rnd
                    results.append(r)
                    print(f"  round {rnd} {r['name']:15} first {r['first_ms']:6.1f} ms  rss {r['rss_kib'] / 1024:5.1f} MiB"
                          f"  cpu {r['cpu_pct']:.3f} %  exit({stop}) {r['exit_ms']:.1f} ms  maps {r['maps']}",
                          file=sys.stderr)
    finally:
        xvfb.terminate()
        xvfb.wait()
    if args.json:
        with open(args.json, "a") as f:
            for r in results:
                r["label"] = args.label
                f.write(json.dumps(r) + "\n")

    names = [c[0] for c in cfgs]
    by = {n: [r for r in results if r["name"] == n] for n in names}
    med = lambda n, k: statistics.median([r[k] for r in by[n]]) if by[n] else float("nan")
    print(f"\n{args.label or 'window benchmark'}: {args.rounds} interleaved rounds, medians (min..max)")
    print("| figure | " + " | ".join(names) + " |")
    print("| --- |" + " --- |" * len(names))
    rows = [
        ("exec → first non-blank picture (ms)", "first_ms", "{:.0f}", 1),
        ("resident memory (MiB)", "rss_kib", "{:.1f}", 1 / 1024),
        ("of which anonymous (MiB)", "anon_kib", "{:.1f}", 1 / 1024),
        ("CPU while the screen is still (%)", "cpu_pct", "{:.3f}", 1),
        ("exit after the stop (ms)", "exit_ms", "{:.1f}", 1),
        ("windows mapped", "maps", "{:.0f}", 1),
    ]
    for title, key, fmt, k in rows:
        cells = [spread([r[key] * k for r in by[n]], fmt) for n in names]
        print(f"| {title} | " + " | ".join(cells) + " |")
    for stop in STOPS:
        cells = [spread([r["exit_ms"] for r in by[n] if r["stop"] == stop], "{:.1f}") for n in names]
        print(f"| exit after {stop} (ms) | " + " | ".join(cells) + " |")
    for floor in ("floor-software", "floor-gl"):
        if floor not in by or not by[floor]:
            continue
        cells = []
        for n in names:
            parts = []
            for key in ("first_ms", "rss_kib", "exit_ms"):
                f = med(floor, key)
                parts.append(f"{med(n, key) / f:.2f}" if f else "-")
            cells.append(" / ".join(parts))
        print(f"| ratio to {floor} (first / rss / exit) | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
