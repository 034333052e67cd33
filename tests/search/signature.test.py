"""The search's signature: the fixed-depth benchmark positions must total the
node count recorded in bench/signature.txt, in this engine as in the other.

Run as: python3 signature.test.py ENGINE ARCH (in a scratch directory).
"""
import os
import sys

SOURCE = os.environ.get("BRENVAR_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "bench"))
import search_bench  # noqa: E402


def pinned():
    with open(os.path.join(SOURCE, "bench", "signature.txt")) as f:
        return int(next(l for l in f if l.strip() and not l.startswith("#")))


def main():
    expected = pinned()
    nodes, _, _, searched = search_bench.bench_engine(os.path.abspath(sys.argv[1]), os.getcwd())
    count = len(list(search_bench.positions()))
    if searched != count:
        print("FAIL: the engine answered %d of %d positions" % (searched, count))
        return 1
    if nodes != expected:
        print("FAIL: total nodes %d, signature %d" % (nodes, expected))
        return 1
    print("PASS: total nodes %d" % nodes)
    return 0


if __name__ == "__main__":
    sys.exit(main())
