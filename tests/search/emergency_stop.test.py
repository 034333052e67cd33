"""Stops inside an iteration, over the protocol: a search cut by the clock
plays the move and score of the last finished iteration (the reply's
"eval score"), or those of the fail-high line that the abandoned iteration
printed last, and the move comes back long before the search would have
ended on its own. Two cases:

- the emergency stop: with a clock of one second and an increment of 5 s the
  budget is 5,010 ms, yet the move must come back within a quarter of the
  clock, 250 ms;
- a fixed time, "st 0.5": the search stops 450 ms after it began (the time
  less its margin), inside an iteration; from the position after 1. e4 the
  search would go on for ever.

How deep either search gets depends on the machine; what is checked holds
on every one. The slack on the time is generous, a guard against a search
that does not stop, never a speed check: it stays below the 5,010 ms at
which the first case's search would end without the emergency stop.

Run as: python3 emergency_stop.test.py ENGINE ARCH (in a scratch directory).
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from engine_io import Engine, thinking_line  # noqa: E402

# (name, the set-up lines, the move that starts the search, the time the
# search may take in ms). King and queen against king: each iteration grows
# fast and the search never ends on its own before the budget.
CASES = [
    ("emergency stop", ["xboard", "level 40 0 5", "time 100", "otim 100", "setboard 8/8/8/4k3/8/8/8/3QK3 b - - 0 1"],
     "usermove e5e4", 1000 / 4),
    ("fixed time", ["xboard", "new", "st 0.5"], "usermove e2e4", 500 - 50),
]
SLACK_MS = 3500
# A guard against a hung engine, never a speed check.
REPLY_TIMEOUT = 60


def run_case(engine_path, name, setup, move, share_ms):
    """The failures of one case (an empty list when it passes)."""
    engine = Engine([engine_path])
    engine.send(*setup)
    time.sleep(0.5)  # let the set-up lines be read before the clock starts
    started = time.monotonic()
    engine.send(move)
    lines = engine.until(lambda line: line.startswith("eval score"), REPLY_TIMEOUT)
    elapsed_ms = (time.monotonic() - started) * 1000
    engine.close(wait=10)

    iterations = [found for found in map(thinking_line, lines) if found]
    failures = []
    moves = [line for line in lines if line.startswith("move ")]
    if not moves or not lines[-1].startswith("eval score = "):
        failures.append("no reply")
    elif not iterations:
        failures.append("no iteration finished")
    else:
        # The last line is the last finished iteration's, unless the abandoned
        # iteration printed fail-high lines: then it is the last of the depth before.
        deepest = iterations[-1].depth
        before = [found for found in iterations if found.depth == deepest - 1]
        finished = [iterations[-1]] + before[-1:]
        played = (moves[-1][len("move "):], lines[-1][len("eval score = "):])
        if played not in [(found.pv, str(found.score)) for found in finished]:
            failures.append("played %s with %s; no finished iteration ends so" % (moves[-1], lines[-1]))
    if elapsed_ms > share_ms + SLACK_MS:
        failures.append("the move took %.0f ms, the search's time is %.0f ms" % (elapsed_ms, share_ms))
    for failure in failures:
        print("FAIL %s: %s" % (name, failure))
    print("\n".join("    " + line for line in lines[-6:]))
    if not failures:
        print("PASS %s: move after %.0f ms (the search's time %.0f ms), last depth %s" %
              (name, elapsed_ms, share_ms, iterations[-1].depth))
    return failures


def main():
    failed = [name for name, setup, move, share_ms in CASES if run_case(sys.argv[1], name, setup, move, share_ms)]
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
