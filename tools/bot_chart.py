#!/usr/bin/env python3
"""Chart and summary of a bot report (the JSON lines of `quellivox --headless --bot`).

    python3 tools/bot_chart.py REPORT.jsonl [--png CHART.png] [--wall SECONDS]

Prints a short summary (levels, pass rate, failures with their reason, score margins, presses,
frames and time) and, with --png, draws the target and the reached score of every level. The
chart needs matplotlib (Debian's python3-matplotlib, installed by scripts/setup).
"""
import argparse
import json
import os
import sys


def load(path):
    rows = []
    with open(path) as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line:
                continue
            try:
                rows.append(json.loads(line))
            except json.JSONDecodeError as e:
                sys.exit("%s:%d: not a JSON line: %s" % (path, n, e))
    rows.sort(key=lambda r: r["level"])
    return rows


def summary(rows, wall=None):
    out = []
    n = len(rows)
    passed = [r for r in rows if r.get("outcome") == "passed"]
    others = [r for r in rows if r.get("outcome") != "passed"]
    if not n:
        return "no levels in the report"
    first, last = rows[0]["level"], rows[-1]["level"]
    out.append("levels %d-%d: %d played, %d passed (%.1f %%)" % (first, last, n, len(passed), 100.0 * len(passed) / n))
    for r in others:
        why = r.get("why", "")
        if r.get("outcome") == "failed":
            why = "the search's best was %d of %d" % (r.get("searchScore", 0), r.get("target", 0)) \
                if not r.get("searchReaches") else "the search promised %d, the game gave %d" % (
                    r.get("searchScore", 0), r.get("score", 0))
        out.append("  level %d %s: score %d of %d%s" % (r["level"], r.get("outcome"), r.get("score", 0),
                                                     r.get("target", 0), " (" + why + ")" if why else ""))
    if passed:
        margins = [r["score"] - r["target"] for r in passed]
        out.append("score over target when passed: min %d, mean %.0f, max %d" % (
            min(margins), sum(margins) / len(margins), max(margins)))
    presses = [r.get("presses", 0) for r in rows]
    frames = [r.get("frames", 0) for r in rows]
    secs = [r.get("wallSeconds", 0) for r in rows]
    out.append("presses a level: min %d, mean %.1f, max %d" % (min(presses), sum(presses) / n, max(presses)))
    out.append("frames a level: min %d, mean %.0f, max %d (%.0f s of play at 60 frames a second)" % (
        min(frames), sum(frames) / n, max(frames), sum(frames) / 60.0))
    out.append("bot time a level: mean %.2f s, max %.2f s, %.1f s in all" % (sum(secs) / n, max(secs), sum(secs)))
    replans = sum(r.get("replans", 0) for r in rows)
    out.append("plans searched again because the board differed from the model: %d" % replans)
    asked = [r["boosters"] for r in rows if isinstance(r.get("boosters"), dict)]
    if asked:
        missed = {}
        for b in asked:
            for name in b.get("missed", []):
                missed[name] = missed.get(name, 0) + 1
        out.append("boosters: all five used in %d of %d levels%s" % (
            sum(1 for b in asked if b.get("used") == 5), len(asked),
            "; missed: " + ", ".join("%s %d times" % kv for kv in sorted(missed.items())) if missed else ""))
    else:
        out.append("boosters: not used")
    if wall is not None:
        out.append("wall time of the whole run: %s s" % wall)
    return "\n".join(out)


def need_matplotlib():
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        # Debian's matplotlib belongs to the system's Python, which may not be the first on PATH.
        system = "/usr/bin/python3"
        if os.path.realpath(sys.executable) != os.path.realpath(system) and os.access(system, os.X_OK):
            os.execv(system, [system] + sys.argv)
        sys.exit("bot_chart: matplotlib is missing (apt-get install python3-matplotlib, or run scripts/setup)")


def chart(rows, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    levels = [r["level"] for r in rows]
    target = [r.get("target", 0) for r in rows]
    score = [r.get("score", 0) for r in rows]
    passed_flags = [r.get("outcome") == "passed" for r in rows]
    colours = ["#2b8a3e" if ok else "#c92a2a" for ok in passed_flags]
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(12, 6.4), dpi=100, sharex=True,
                                      gridspec_kw={"height_ratios": [3, 1.3]})
    top.bar(levels, score, width=1.0, color=colours, alpha=0.55, label="score reached by the bot")
    top.scatter(levels, target, marker="_", s=40, color="#1c1c1c", linewidths=1.4, label="target score", zorder=3)
    low = min(min(target), min(score))
    top.set_ylim(max(0, low - 150), max(max(target), max(score)) + 60)
    passed = sum(passed_flags)
    top.set_title("Bot over levels %d-%d: %d of %d passed" % (levels[0], levels[-1], passed, len(rows)))
    top.set_ylabel("points")
    top.grid(True, axis="y", alpha=0.3)
    top.legend(loc="upper left")
    bottom.bar(levels, [s - t for s, t in zip(score, target)], width=1.0, color=colours)
    bottom.axhline(0, color="#1c1c1c", linewidth=0.8)
    bottom.set_ylabel("score - target")
    bottom.set_xlabel("level")
    bottom.grid(True, axis="y", alpha=0.3)
    bottom.set_xlim(levels[0] - 1, levels[-1] + 1)
    fig.tight_layout()
    fig.savefig(path)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("report")
    p.add_argument("--png", help="write the chart here")
    p.add_argument("--wall", help="the run's wall time in seconds, for the summary")
    a = p.parse_args()
    if a.png:
        need_matplotlib()
    rows = load(a.report)
    print(summary(rows, a.wall))
    if a.png and rows:
        chart(rows, a.png)
        print("chart: %s" % a.png)


if __name__ == "__main__":
    main()
