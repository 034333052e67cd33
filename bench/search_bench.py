#!/usr/bin/env python3
"""Search speed of both engines.

Each position of search_positions.txt is searched over the protocol
("memory 64", "setboard", "sd", "time", "go") to its fixed depth; the nodes
and the elapsed time are taken from the last iteration line. Prints per
engine the total nodes (deterministic for a given source: a changed count
means a changed search), the total time and nodes per second, then the wall
time of the whole "test" console command.

Usage: bench/search_bench.py [BUILD_DIR]   (default: build)
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ITERATION = None


def positions():
    with open(os.path.join(HERE, "search_positions.txt")) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                depth, fen = line.split(" ", 1)
                yield int(depth), fen


def last_iteration(lines):
    """The last thinking line: depth, score, centiseconds, nodes, move."""
    for line in reversed(lines):
        parts = line.split()
        if len(parts) == 5 and all(p.lstrip("-").isdigit() for p in parts[:4]):
            return int(parts[0]), int(parts[1]), int(parts[2]), int(parts[3]), parts[4]
    raise RuntimeError("no thinking line in output")


def bench_engine(exe, workdir):
    script = []
    for depth, fen in positions():
        script += ["memory 64", "setboard " + fen, "sd %d" % depth, "time 100000000", "go"]
    script.append("quit")
    start = time.monotonic()
    out = subprocess.run([exe], input="\n".join(script) + "\n", capture_output=True, text=True,
                         cwd=workdir, check=True).stdout
    wall = time.monotonic() - start
    # Each search ends with the engine's "move" line.
    blocks, current = [], []
    for line in out.splitlines():
        current.append(line)
        if line.startswith("move "):
            blocks.append(current)
            current = []
    total_nodes, total_cs = 0, 0
    for (depth, fen), block in zip(positions(), blocks):
        d, score, cs, nodes, move = last_iteration(block)
        total_nodes += nodes
        total_cs += cs
        print("  depth %2d  score %6d  %9d nodes  %6.2f s  %-5s  %s" % (d, score, nodes, cs / 100.0, move, fen))
    return total_nodes, total_cs / 100.0, wall, len(blocks)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    count = len(list(positions()))
    with tempfile.TemporaryDirectory() as workdir:  # no book.bin here
        for engine in ("engine-x64", "engine-x86"):
            exe = os.path.abspath(os.path.join(build, engine))
            if not os.access(exe, os.X_OK):
                sys.exit("missing %s (build first)" % exe)
            print(engine)
            nodes, seconds, wall, searched = bench_engine(exe, workdir)
            if searched != count:
                sys.exit("%s answered %d of %d positions" % (engine, searched, count))
            nps = nodes / seconds if seconds > 0 else float("inf")
            print("%s search: %d positions, total nodes %d, total time %.2f s, %.0f nodes/s (process wall %.2f s)"
                  % (engine, count, nodes, seconds, nps, wall))
            start = time.monotonic()
            out = subprocess.run([exe], input="test\n", capture_output=True, text=True, cwd=workdir).stdout
            test_wall = time.monotonic() - start
            total = [l for l in out.splitlines() if l.startswith("total nodes:")]
            print("%s test command: wall %.2f s, %s" % (engine, test_wall, total[0].strip() if total else "no totals"))


if __name__ == "__main__":
    main()
