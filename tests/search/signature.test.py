"""The search's signature: the fixed-depth benchmark positions
(src/frontend/bench_positions.inc) must total the node count recorded in
signature.txt beside this file, in this engine as in the other. The same
positions searched in the UCI mode ("go depth N" after "ucinewgame" and
"position fen") give each the same nodes and move as "sd N" in the xboard
mode, and "ENGINE bench", the argument a testing framework starts the
engine with, prints the same total.

Run as: python3 signature.test.py ENGINE ARCH (in a scratch directory).
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from engine_io import fixed_depth_search, run_script  # noqa: E402


def pinned():
    with open(os.path.join(HERE, "signature.txt")) as f:
        return int(next(l for l in f if l.strip() and not l.startswith("#")))


def main():
    expected = pinned()
    positions, results, _ = fixed_depth_search(os.path.abspath(sys.argv[1]), os.getcwd())
    nodes = sum(found.nodes for found in results)
    if len(results) != len(positions):
        print("FAIL: the engine answered %d of %d positions" % (len(results), len(positions)))
        return 1
    if nodes != expected:
        print("FAIL: total nodes %d, signature %d" % (nodes, expected))
        return 1
    failures = []
    script = []
    for depth, fen in positions:
        script += ["ucinewgame", "position fen " + fen, "go depth %d" % depth]
    out = run_script([sys.argv[1]], "uci\n" + "\n".join(script) + "\n", cwd=os.getcwd()).stdout.splitlines()
    searches, infos = [], []
    for line in out:
        if line.startswith("info depth "):
            infos.append(line)
        elif line.startswith("bestmove "):
            last = infos[-1].split() if infos else []
            searches.append((int(last[last.index("nodes") + 1]) if last else 0, line.split()[1]))
            infos = []
    xboard = [(found.nodes, found.pv) for found in results]
    for (depth, fen), ours, uci in zip(positions, xboard, searches):
        if ours != uci:
            failures.append("%s at depth %d: sd gives %d nodes and %s, go depth %d nodes and %s" %
                            ((fen, depth) + ours + uci))
    if len(searches) != len(positions):
        failures.append("the UCI mode answered %d of %d positions" % (len(searches), len(positions)))
    bench = run_script([sys.argv[1], "bench"], "", timeout=600, close_at_once=True)
    if bench.returncode != 0:
        failures.append("bench exited with status %d, standard error %r" % (bench.returncode, bench.stderr[-300:]))
    if not re.fullmatch(r"%d nodes \d+ nps\n" % expected, bench.stdout):
        failures.append("bench printed %r, signature %d" % (bench.stdout, expected))
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("PASS: total nodes %d, the same in the UCI mode and from bench" % nodes)
    return 0


if __name__ == "__main__":
    sys.exit(main())
