#!/usr/bin/env python3
"""Times the scanner against du, ncdu, gdu and the bare walk on one tree, warm cache.

Each tool runs --runs times, round robin, so that a change of load on the machine falls on every
tool alike. Wall time is taken around fork and wait; CPU time (user + system) and peak memory
(maximum resident set) come from wait4 of that one child. The median of the runs is shown.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(argv, env):
    """Runs argv to its end; returns (wall s, cpu s, max rss bytes, exit code, stdout).

    The tool runs under GNU time, which reports its own child's CPU time and peak memory: a child
    forked from this interpreter would carry the interpreter's memory until its exec and so in its
    peak."""
    with tempfile.TemporaryFile() as out, tempfile.NamedTemporaryFile("r") as usage:
        start = time.perf_counter()
        r = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", usage.name] + argv, env=env,
                           stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
        wall = time.perf_counter() - start
        out.seek(0)
        text = out.read().decode("utf-8", "replace")
        fields = usage.read().split()[-3:]
    if r.returncode != 0 or len(fields) != 3:
        return wall, 0.0, 0, r.returncode or 1, text
    return wall, float(fields[0]) + float(fields[1]), int(fields[2]) * 1024, 0, text


class Tool:
    def __init__(self, name, argv, env=None):
        self.name, self.argv, self.env = name, argv, env or os.environ.copy()
        self.walls, self.cpus, self.rss = [], [], []
        self.failed = None
        self.output = ""

    def run(self, prefix):
        if self.failed:
            return
        wall, cpu, rss, code, text = run_once(prefix + self.argv, self.env)
        if code != 0:
            self.failed = f"exit code {code}"
            return
        self.walls.append(wall)
        self.cpus.append(cpu)
        self.rss.append(rss)
        self.output = text


def fmt_ratio(value, base):
    if not base:
        return "-"
    return f"{value / base:.2f}x"


def table(title, tools, runs):
    print()
    print(f"{title} (median of {runs} runs, warm cache; the seconds and MB depend on the machine, the ratios"
          " are of this run)")
    head = f"{'tool':<10} {'wall s':>8} {'vs Dustrel':>10} {'CPU s':>8} {'vs Dustrel':>10} {'max RSS MB':>11} {'vs Dustrel':>10}"
    print(head)
    print("-" * len(head))
    base = tools[0]
    bw = statistics.median(base.walls) if base.walls else 0
    bc = statistics.median(base.cpus) if base.cpus else 0
    br = statistics.median(base.rss) if base.rss else 0
    for t in tools:
        if t.failed or not t.walls:
            print(f"{t.name:<10} {'failed: ' + (t.failed or 'not run')}")
            continue
        w, c, r = statistics.median(t.walls), statistics.median(t.cpus), statistics.median(t.rss)
        print(
            f"{t.name:<10} {w:>8.3f} {fmt_ratio(w, bw):>10} {c:>8.3f} {fmt_ratio(c, bc):>10}"
            f" {r / 1e6:>11.1f} {fmt_ratio(r, br):>10}"
        )
    by = {t.name: t for t in tools if t.walls}
    if "dustrel" in by and "floor" in by:
        ratio = statistics.median(by["dustrel"].walls) / statistics.median(by["floor"].walls)
        print(f"goal: Dustrel wall / floor wall = {ratio:.2f} (at most 1.50): {'met' if ratio <= 1.5 else 'NOT met'}")
    if "dustrel" in by and "gdu" in by:
        ratio = statistics.median(by["dustrel"].rss) / statistics.median(by["gdu"].rss)
        print(f"goal: Dustrel RSS / gdu RSS = {ratio:.3f} (at most 0.100): {'met' if ratio <= 0.1 else 'NOT met'}")


UNITS = {"byte": 1, "bytes": 1, "kb": 1e3, "mb": 1e6, "gb": 1e9, "tb": 1e12, "pb": 1e15}


def parse_bytes(text):
    """'8.79 GB' -> (value, half a unit of the last digit shown), decimal units."""
    m = re.match(r"\s*([\d.,]+)\s*([A-Za-z]+)", text)
    if not m or m.group(2).lower() not in UNITS:
        return None
    digits = m.group(1).replace(",", ".")
    unit = UNITS[m.group(2).lower()]
    decimals = len(digits.split(".")[1]) if "." in digits else 0
    return float(digits) * unit, 0.5 * unit * 10 ** -decimals


def check(dustrel, floor_out, du_out, home_probe):
    print()
    print("Correctness (allocated bytes)")
    floor = dict(line.split("=", 1) for line in floor_out.split() if "=" in line)
    floor = {k: int(v) for k, v in floor.items()}
    print(f"  floor: {floor['files']} files, {floor['dirs']} folders; files {floor['file_bytes']} B,"
          f" folders' own blocks {floor['dir_bytes']} B, together {floor['total_bytes']} B")
    if floor["deep_file_bytes"]:
        print(f"  floor: {floor['deep_file_bytes']} B of files lie in folders whose path is PATH_MAX or longer")
    du = int(du_out.split()[0]) if du_out.strip() else None
    if du is not None:
        verdict = "equal" if du == floor["total_bytes"] else f"DIFFERENT by {du - floor['total_bytes']} B"
        print(f"  du -s -B1: {du} B; floor files + folders: {verdict}")
    m = re.search(r"^Scanned (.+?) in ([\d.]+)s", dustrel.output, re.M)
    if not m:
        print("  dustrel --dump: no 'Scanned' line in its output; nothing to compare")
        if dustrel.output.strip() == "":
            print("  (its output is empty: is the scanner in this build?)")
        return
    parsed = parse_bytes(m.group(1))
    if parsed:
        value, slack = parsed
        diff = value - floor["total_bytes"]
        ok = abs(diff) <= slack
        print(f"  dustrel --dump: scanned {m.group(1)} (its own timing {m.group(2)} s); floor files + folders:"
              f" {floor['total_bytes'] / 1e9:.3f} GB: {'agrees within the rounding' if ok else f'DIFFERENT by about {diff / 1e6:.1f} MB'}")
        print("    (the dump's figure also holds catalogue paths outside the home folder, if any exist here)")
    if home_probe is not None:
        diff = home_probe - floor["total_bytes"]
        if diff == 0:
            print(f"  scanner home size (exact): {home_probe} B: equal to the floor's files + folders (what du counts)")
        elif floor["deep_file_bytes"] and diff == -floor["deep_file_bytes"]:
            print(f"  scanner home size (exact): {home_probe} B: misses exactly the {floor['deep_file_bytes']} B"
                  " below PATH_MAX-long folders")
        else:
            print(f"  scanner home size (exact): {home_probe} B: DIFFERENT from the floor by {diff} B")


def dashboard(binary, env, runs, dump):
    """Times bench_dashboard: the scan, then the dashboard from the finished scan to its first full
    paint, one treemap repaint and one hover hit-test; its peak memory against that of --dump."""
    values, rss = {}, []
    for _ in range(runs):
        wall, cpu, peak, code, text = run_once([binary], env)
        if code != 0:
            print()
            print(f"Dashboard: failed with exit code {code}")
            return
        rss.append(peak)
        for field in text.split():
            if "=" in field:
                key, value = field.split("=", 1)
                values.setdefault(key, []).append(float(value))
    med = {k: statistics.median(v) for k, v in values.items()}
    print()
    print(f"Dashboard (median of {runs} runs, offscreen, {int(med.get('items', 0))} items)")
    scan, ready = med.get("scan_s", 0), med.get("dashboard_s", 0)
    share = ready / scan if scan else 0
    print(f"  scan {scan:.3f} s; finished scan to fully painted dashboard {ready:.3f} s"
          f" = {share * 100:.1f} % of the scan (goal under 10 %: {'met' if share < 0.1 else 'NOT met'})")
    repaint, hit = med.get("treemap_repaint_ms", -1), med.get("hover_hit_test_ms", -1)
    if repaint < 0:
        print("  treemap: none in the explorer card of this build; no repaint or hit-test timed")
    else:
        redraw = med.get("treemap_redraw_ms", -1)
        # Absolute goals, well within a frame at 60 Hz; the milliseconds depend on the machine.
        print("  treemap (the ms depend on the machine):")
        print(f"    repaint {repaint:.2f} ms (goal under 4 ms: {'met' if repaint < 4 else 'NOT met'})")
        print(f"    redrawn after a size change {redraw:.2f} ms (goal under 8 ms: {'met' if 0 <= redraw < 8 else 'NOT met'})")
        print(f"    hover hit-test {hit:.4f} ms (goal under 1 ms: {'met' if 0 <= hit < 1 else 'NOT met'})")
    peak = statistics.median(rss)
    if dump and dump.rss:
        base = statistics.median(dump.rss)
        print(f"  peak memory {peak / 1e6:.1f} MB; --dump {base / 1e6:.1f} MB: {peak / base:.2f}x"
              f" (goal at most 1.5x: {'met' if peak <= 1.5 * base else 'NOT met'})")
    else:
        print(f"  peak memory {peak / 1e6:.1f} MB (no --dump run to compare with)")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tree", required=True)
    p.add_argument("--dustrel", required=True)
    p.add_argument("--floor", required=True)
    p.add_argument("--probe", help="prints the scanner's exact home size for HOME")
    p.add_argument("--dashboard", help="the dashboard benchmark program")
    p.add_argument("--dashboard-runs", type=int, default=3)
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--threads", type=int, default=8)
    p.add_argument("--cores", default="0,1", help="CPU list of the small run, empty to skip it")
    a = p.parse_args()

    tree = os.path.realpath(a.tree)
    scratch = tempfile.mkdtemp(prefix="dustrel-bench-")
    env = os.environ.copy()
    env.update(HOME=tree, LANG="C.UTF-8", LC_ALL="C.UTF-8", QT_QPA_PLATFORM="offscreen",
               XDG_CONFIG_HOME=os.path.join(scratch, "config"), XDG_DATA_HOME=os.path.join(scratch, "data"),
               XDG_CACHE_HOME=os.path.join(scratch, "cache"))

    def tools(threads):
        out = [Tool("dustrel", [a.dustrel, "--dump"], env),
               Tool("floor", [a.floor, "-j", str(threads), tree]),
               Tool("du", ["du", "-s", "--block-size=1", tree])]
        if shutil.which("ncdu"):
            out.append(Tool("ncdu", ["ncdu", "-0", "-x", "-o", "/dev/null", tree]))
        if shutil.which("gdu"):
            out.append(Tool("gdu", ["gdu", "-n", "-p", "-s", tree]))
        return out

    print(f"tree: {tree}")
    print(f"machine: {os.cpu_count()} CPUs, load average {' '.join(f'{x:.1f}' for x in os.getloadavg())}")
    # Warm the dentry and inode caches: two full walks before any timing.
    for argv in ([a.floor, "-j", str(a.threads), tree], ["du", "-s", tree]):
        subprocess.run(argv, stdout=subprocess.DEVNULL, check=False)

    full = tools(a.threads)
    for _ in range(a.runs):
        for t in full:
            t.run([])
    table(f"All CPUs ({os.cpu_count()}), floor with {a.threads} threads", full, a.runs)

    if a.cores:
        small = tools(len(a.cores.split(",")))
        for _ in range(a.runs):
            for t in small:
                t.run(["taskset", "-c", a.cores])
        table(f"CPUs {a.cores} only (taskset), floor with {len(a.cores.split(','))} threads", small, a.runs)

    home_probe = None
    if a.probe:
        r = subprocess.run([a.probe], env=env, capture_output=True, text=True)
        if r.returncode == 0 and r.stdout.strip().isdigit():
            home_probe = int(r.stdout.strip())
    by = {t.name: t for t in full}
    check(by["dustrel"], by["floor"].output, by["du"].output, home_probe)
    if a.dashboard:
        dashboard(a.dashboard, env, a.dashboard_runs, by["dustrel"])
    print(f"load average after: {' '.join(f'{x:.1f}' for x in os.getloadavg())}")
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
