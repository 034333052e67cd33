"""The search's signature: the fixed-depth benchmark positions
(search_positions.txt beside this file) must total the node count recorded
in signature.txt beside it, in this engine as in the other.

Run as: python3 signature.test.py ENGINE ARCH (in a scratch directory).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from engine_io import fixed_depth_search  # noqa: E402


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
    print("PASS: total nodes %d" % nodes)
    return 0


if __name__ == "__main__":
    sys.exit(main())
