#!/usr/bin/env python3
"""Search speed of both engines.

Each benchmark position (src/frontend/bench_positions.inc) is searched over the
protocol ("memory 64", "setboard", "sd", "time", "go": the script of
tools/fixed-depth-script.sh) to its fixed depth; the nodes and the elapsed
time are taken from the last iteration line. Prints per engine the total
nodes (deterministic for a given source: a changed count means a changed
search), the total time and nodes per second, then the wall time of the
whole "test" console command.

Usage: bench/search_bench.py [BUILD_DIR]   (default: build)
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
from engine_io import fixed_depth_search, run_script  # noqa: E402


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    with tempfile.TemporaryDirectory() as workdir:  # no book.bin here
        for engine in ("engine-x64", "engine-x86"):
            exe = os.path.abspath(os.path.join(build, engine))
            if not os.access(exe, os.X_OK):
                sys.exit("missing %s (build first)" % exe)
            print(engine)
            positions, results, wall = fixed_depth_search(exe, workdir)
            for (_, fen), found in zip(positions, results):
                print("  depth %2d  score %6d  %9d nodes  %6.2f s  %-5s  %s" % (
                    found.depth, found.score, found.nodes, found.centiseconds / 100.0, found.pv, fen))
            if len(results) != len(positions):
                sys.exit("%s answered %d of %d positions" % (engine, len(results), len(positions)))
            nodes = sum(found.nodes for found in results)
            seconds = sum(found.centiseconds for found in results) / 100.0
            nps = nodes / seconds if seconds > 0 else float("inf")
            print("%s search: %d positions, total nodes %d, total time %.2f s, %.0f nodes/s (process wall %.2f s)"
                  % (engine, len(positions), nodes, seconds, nps, wall))
            start = time.monotonic()
            out = run_script([exe], "test\n", cwd=workdir, timeout=600, close_at_once=True).stdout
            test_wall = time.monotonic() - start
            total = [l for l in out.splitlines() if l.startswith("total nodes:")]
            print("%s test command: wall %.2f s, %s" % (engine, test_wall, total[0].strip() if total else "no totals"))


if __name__ == "__main__":
    main()
