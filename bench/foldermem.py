#!/usr/bin/env python3
"""Peak memory of `dustrel --dump` per folder kept in the folder tree.

Makes (or reuses) three homes: one of 200,000 empty folders directly in home, one with a
256 x 256 fan-out of folders four levels down (~/.cache/fanout/ab/cd, as hash-named caches
lay out their files), and an empty one. Every folder of the first two lies within the tree's
depth and holds its own blocks, so each one is kept as a node. The bytes per folder are the
peak resident memory of a scan of the home less that of the empty home, over the folders made.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

VERSION = "shallow-1"
GOAL = 250


def wide(home):
    for i in range(200_000):
        os.mkdir(os.path.join(home, f"f{i:06d}"))


def fanout(home):
    top = os.path.join(home, ".cache", "fanout")
    for a in range(256):
        for b in range(256):
            os.makedirs(os.path.join(top, f"{a:02x}", f"{b:02x}"))


# name, what makes it, folders kept below home
HOMES = [("empty", None, 0), ("wide", wide, 200_000), ("fanout", fanout, 2 + 256 + 256 * 256)]


def prepare(root):
    """The three homes under root, made anew when the stamp does not match."""
    homes = {}
    for name, make, _ in HOMES:
        place = os.path.join(root, name)
        home, stamp = os.path.join(place, "home"), os.path.join(place, "stamp")
        current = open(stamp).read().strip() if os.path.exists(stamp) else ""
        if current != VERSION:
            if os.path.exists(place):
                subprocess.run(["rm", "-rf", place], check=True)
            os.makedirs(home)
            if make:
                print(f"foldermem: making the {name} home in {home}")
                make(home)
            with open(stamp, "w") as f:
                f.write(VERSION + "\n")
        homes[name] = home
    return homes


def scan(dustrel, home, scratch):
    """Peak resident bytes of one `dustrel --dump` of home."""
    env = os.environ.copy()
    env.update(HOME=home, LANG="C.UTF-8", LC_ALL="C.UTF-8", QT_QPA_PLATFORM="offscreen",
               XDG_CONFIG_HOME=os.path.join(scratch, "config"), XDG_DATA_HOME=os.path.join(scratch, "data"),
               XDG_CACHE_HOME=os.path.join(scratch, "cache"))
    with tempfile.NamedTemporaryFile("r") as usage:
        r = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", usage.name, dustrel, "--dump"], env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        fields = usage.read().split()
    if r.returncode != 0 or not fields:
        sys.exit(f"foldermem: dustrel --dump failed on {home} (exit code {r.returncode})")
    return int(fields[-1]) * 1024


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dustrel", required=True)
    p.add_argument("--tree", required=True, help="where the homes are made")
    p.add_argument("--runs", type=int, default=3)
    a = p.parse_args()

    homes = prepare(os.path.realpath(a.tree))
    scratch = tempfile.mkdtemp(prefix="dustrel-foldermem-")
    peaks = {}
    for _ in range(a.runs):
        for name, _, _ in HOMES:
            peak = scan(a.dustrel, homes[name], scratch)
            peaks.setdefault(name, []).append(peak)
    subprocess.run(["rm", "-rf", scratch], check=False)

    base = statistics.median(peaks["empty"])
    print()
    print(f"Memory per folder kept (dustrel --dump, median of {a.runs} runs; the empty home peaks at {base / 2**20:.1f} MiB)")
    head = f"{'home':<8} {'folders':>8} {'peak MiB':>9} {'B per folder':>13}"
    print(head)
    print("-" * len(head))
    for name, _, folders in HOMES:
        if not folders:
            continue
        peak = statistics.median(peaks[name])
        per = (peak - base) / folders
        print(f"{name:<8} {folders:>8} {peak / 2**20:>9.1f} {per:>13.0f}"
              f"   goal at most {GOAL} B: {'met' if per <= GOAL else 'NOT met'}")


if __name__ == "__main__":
    sys.exit(main())
