#!/usr/bin/env python3
"""Times the real window on the benchmark home, as a user starts it: dustrel on an X server of its
own (Xvfb), HOME at the tree, the background analysis on. The window writes one timing line per
step (DUSTREL_TIMING=1, on the monotonic clock this script reads too): the scan starts, its result
is published, the dashboard is painted, the analysis ends. The title is read from the X server once
the dashboard is painted; the process's peak memory is its VmHWM when the analysis has ended.

    window.py --dustrel build/dustrel --tree bench/tree/home [--runs 3]

Each run times `dustrel --dump` on the same tree right before the window (under GNU time: wall time
and peak memory), so that a change of load falls on both. Prints the medians beside their goals.
"""

import argparse
import os
import re
import select
import shutil
import statistics
import subprocess
import tempfile
import time

import bench

STEPS = ("scan", "scanned", "dashboard", "analysed")
# The window shows the scan's result within this many times the text mode's whole run, and its
# analysis ends within this many times the scan after the result.
START_GOAL = 1.5
ANALYSIS_GOAL = 2.0


def start_server():
    """Xvfb on a display it picks itself (it writes the number on the descriptor given)."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24",
                               "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    deadline = time.monotonic() + 30
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read], [], [], 1)
        if ready:
            chunk = os.read(read, 64)
            if not chunk:
                break
            number += chunk
    os.close(read)
    if not number.strip().isdigit():
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number.strip().decode()


def title_of(display):
    """The title of the program's top-level window, as the X server lists it."""
    out = subprocess.run(["xwininfo", "-display", display, "-root", "-tree"], capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        m = re.match(r'^\s*0x[0-9a-f]+ "([^"]*)".*\s(\d+)x(\d+)\+', line)
        if m and m.group(1).endswith("Dustrel") and int(m.group(2)) > 200:
            return m.group(1)
    return None


def peak_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def scratch_env(tree, scratch):
    env = os.environ.copy()
    env.update(HOME=tree, LANG="C.UTF-8", LC_ALL="C.UTF-8",
               XDG_CONFIG_HOME=os.path.join(scratch, "config"), XDG_DATA_HOME=os.path.join(scratch, "data"),
               XDG_CACHE_HOME=os.path.join(scratch, "cache"), XDG_RUNTIME_DIR=scratch)
    return env


def dump_once(dustrel, tree):
    """dustrel --dump on the tree: (wall seconds, peak bytes), or None when it failed."""
    scratch = tempfile.mkdtemp(prefix="dustrel-dump-")
    try:
        wall, _, peak, code, _ = bench.run_once([dustrel, "--dump"],
                                                dict(scratch_env(tree, scratch), QT_QPA_PLATFORM="offscreen"))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return (wall, peak) if code == 0 else None


def run_once(dustrel, tree, display, timeout):
    """One start of the window; returns a dict of step -> seconds since the start, the title and the
    peak memory in bytes, or a dict with 'failed'."""
    scratch = tempfile.mkdtemp(prefix="dustrel-window-")
    env = scratch_env(tree, scratch)
    env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", DUSTREL_TIMING="1")
    env.pop("WAYLAND_DISPLAY", None)
    started = time.clock_gettime(time.CLOCK_MONOTONIC)
    program = subprocess.Popen([dustrel], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    steps, title, buffered = {}, None, b""
    deadline = time.monotonic() + timeout
    try:
        while len(steps) < len(STEPS) and time.monotonic() < deadline and program.poll() is None:
            ready, _, _ = select.select([program.stderr], [], [], 1)
            if not ready:
                continue
            chunk = os.read(program.stderr.fileno(), 4096)
            if not chunk:
                break
            buffered += chunk
            *lines, buffered = buffered.split(b"\n")
            for line in lines:
                fields = line.decode("utf-8", "replace").split()
                if len(fields) == 3 and fields[0] == "dustrel-timing" and fields[1] in STEPS:
                    steps.setdefault(fields[1], float(fields[2]) - started)
            if "dashboard" in steps and title is None:
                title = title_of(display)
        peak = peak_kib(program.pid) * 1024
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    missing = [s for s in STEPS if s not in steps]
    if missing:
        return {"failed": "no " + ", ".join(missing) + " line before the end"}
    return dict(steps, title=title or "", peak=peak)


def run(dustrel, tree, runs, timeout=600):
    """Runs --dump and the window `runs` times each, in turn, and prints the window's figures
    against their goals."""
    for tool in ("Xvfb", "xwininfo"):
        if not shutil.which(tool):
            print()
            print(f"Window: {tool} is not installed; not measured")
            return
    server, display = start_server()
    results, dumps = [], []
    try:
        for _ in range(runs):
            d = dump_once(dustrel, tree)
            if d:
                dumps.append(d)
            r = run_once(dustrel, tree, display, timeout)
            if "failed" in r:
                print()
                print(f"Window: {r['failed']}")
                return
            results.append(r)
    finally:
        server.terminate()
        server.wait(10)

    def med(key):
        return statistics.median(r[key] for r in results)

    dump = (statistics.median(d[0] for d in dumps), statistics.median(d[1] for d in dumps)) if dumps else None
    scan = statistics.median(r["scanned"] - r["scan"] for r in results)
    shown = med("dashboard")
    ready = statistics.median(r["dashboard"] - r["scanned"] for r in results)
    analysis = statistics.median(r["analysed"] - r["scanned"] for r in results)
    peak = med("peak")
    print()
    print(f"Window (median of {runs} runs, dustrel on Xvfb, analysis on; the seconds and MB depend on the"
          " machine, the ratios are of this run)")
    print(f"  title: {results[-1]['title']}")
    if dump:
        ratio = shown / dump[0]
        print(f"  start to painted dashboard {shown:.3f} s = {ratio:.2f}x the whole --dump ({dump[0]:.3f} s)"
              f" (goal at most {START_GOAL}x: {'met' if ratio <= START_GOAL else 'NOT met'})")
    share = ready / scan if scan else 0
    print(f"  scan {scan:.3f} s; published result to painted dashboard {ready:.3f} s = {share * 100:.1f} %"
          f" of the scan (goal within 5 %: {'met' if share <= 0.05 else 'NOT met'})")
    ends = analysis / scan if scan else 0
    print(f"  analysis ends {analysis:.3f} s after the published result = {ends:.2f}x the scan"
          f" (goal at most {ANALYSIS_GOAL}x: {'met' if ends <= ANALYSIS_GOAL else 'NOT met'})")
    if dump:
        above = peak - dump[1]
        print(f"  peak memory {peak / 1e6:.1f} MB; --dump {dump[1] / 1e6:.1f} MB: {above / 1e6:+.1f} MB"
              f" (goal at most 25 MB above: {'met' if above <= 25e6 else 'NOT met'})")
    else:
        print(f"  peak memory {peak / 1e6:.1f} MB (no --dump run to compare with)")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dustrel", required=True)
    p.add_argument("--tree", required=True)
    p.add_argument("--runs", type=int, default=3)
    a = p.parse_args()
    run(os.path.realpath(a.dustrel), os.path.realpath(a.tree), a.runs)


if __name__ == "__main__":
    main()
