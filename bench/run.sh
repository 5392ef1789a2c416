#!/bin/sh
# Scanner benchmark: builds the bare walk and the tree generator, makes (or reuses) the synthetic
# home folder, then times the scanner, du, ncdu, gdu and the bare walk on it, the dashboard offscreen
# and the real window on Xvfb. See bench/README.md.
#
#   bench/run.sh [path/to/dustrel]
#
# Environment: BENCH_TREE (default bench/tree), BENCH_RUNS (5), BENCH_THREADS (8),
# BENCH_CORES (CPU list of the small run, "0,1"; empty skips it), BENCH_SEED (20240501),
# BENCH_DASHBOARD_RUNS (3), BENCH_WINDOW_RUNS (3).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
dustrel=$(realpath "${1:-$repo/build/dustrel}")
tree=${BENCH_TREE:-$here/tree}
runs=${BENCH_RUNS:-5}
threads=${BENCH_THREADS:-8}
cores=${BENCH_CORES-0,1}
seed=${BENCH_SEED:-20240501}
bin=$(dirname "$dustrel")/bench

[ -x "$dustrel" ] || { echo "bench: no dustrel at $dustrel (run make build)" >&2; exit 1; }

# Packages of the benchmark only; a package this Debian lacks is skipped with a note.
missing=""
for p in $(grep -v '^#' "$here/packages.txt" | grep -v '^$'); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
    missing="$missing $p"
done
if [ -n "$missing" ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq
    for p in $missing; do
        if apt-cache policy "$p" 2>/dev/null | grep -q 'Candidate: [0-9]'; then
            echo "bench: installing $p"
            DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$p" >/dev/null
        else
            echo "bench: $p is not available here; its row is left out"
        fi
    done
fi

mkdir -p "$bin"
for tool in floor treegen; do
    if [ ! -x "$bin/$tool" ] || [ "$here/$tool.cpp" -nt "$bin/$tool" ]; then
        g++ -std=c++20 -O2 -Wall -Wextra -pthread -o "$bin/$tool" "$here/$tool.cpp"
    fi
done

# The tree is reused while the generator's version and the seed are unchanged.
stamp=$("$bin/treegen" --stamp --seed "$seed")
if [ ! -d "$tree/home" ] || [ "$(cat "$tree/stamp" 2>/dev/null)" != "$stamp" ]; then
    mkdir -p "$tree"
    rm -f "$tree/stamp"
    for old in "$tree/home" "$tree/home.partial"; do
        [ -e "$old" ] || continue
        echo "bench: removing the old tree $old (slow where the file system discards on delete)"
        "$bin/treegen" --remove "$old" -j "$(nproc)"
    done
    avail=$(df -Pk "$tree" | awk 'NR==2 {print $4}')
    [ "$avail" -gt 12000000 ] || { echo "bench: need about 12 GB free beside $tree" >&2; exit 1; }
    echo "bench: generating $stamp in $tree/home (about a million files, 7 GB)"
    "$bin/treegen" --out "$tree/home.partial" --seed "$seed" -j "$(nproc)"
    mv "$tree/home.partial" "$tree/home"
    echo "$stamp" >"$tree/stamp"
fi

# The exact home size for the correctness check comes from a small program linked like dustrel
# itself (the report rounds its figures); built only where the scanner and a Ninja build exist.
probe=""
build=$(dirname "$dustrel")
if [ -f "$repo/Sources/Dustrel/scanner/DiskScanner.h" ] && [ -f "$build/build.ninja" ]; then
    if [ ! -x "$bin/probe" ] || [ "$build/libdustrel_core.a" -nt "$bin/probe" ] || [ "$here/probe.cpp" -nt "$bin/probe" ]; then
        flags=$(awk '/main.cpp.o: /{f=1} f&&/^  (FLAGS|INCLUDES) = /{sub(/^  [A-Z]+ = /,""); printf "%s ", $0} f&&/^$/{exit}' "$build/build.ninja")
        libs=$(awk '/^build dustrel: /{f=1} f&&/LINK_LIBRARIES/{sub(/^  LINK_LIBRARIES = /,""); print; exit}' "$build/build.ninja")
        # shellcheck disable=SC2086 # the flags and libraries are lists
        (cd "$build" && g++ $flags -o "$bin/probe" "$here/probe.cpp" $libs -pthread) ||
            { rm -f "$bin/probe"; echo "bench: the exact-size probe did not build; the check uses the report's rounded figure"; }
    fi
    [ -x "$bin/probe" ] && probe="--probe $bin/probe"
fi
# The dashboard's benchmark is built with dustrel itself (target bench_dashboard).
dashboard=""
[ -x "$build/bench_dashboard" ] && dashboard="--dashboard $build/bench_dashboard --dashboard-runs ${BENCH_DASHBOARD_RUNS:-3}"
# Peak memory per folder kept, on homes of many shallow folders (made beside the tree).
python3 "$here/foldermem.py" --dustrel "$dustrel" --tree "$tree/shallow"
python3 "$here/bench.py" --tree "$tree/home" --dustrel "$dustrel" --floor "$bin/floor" \
    --runs "$runs" --threads "$threads" --cores "$cores" $probe $dashboard
exec python3 "$here/window.py" --dustrel "$dustrel" --tree "$tree/home" --runs "${BENCH_WINDOW_RUNS:-3}"
