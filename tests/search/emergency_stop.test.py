"""The emergency stop over the protocol: with a clock of one second and an
increment of 5 s the budget is 5,010 ms, yet the move must come back within a
quarter of the clock (with generous slack for a loaded machine), carrying the
score and move of the last finished iteration (the reply's "eval score").

Run as: python3 emergency_stop.test.py ENGINE ARCH (in a scratch directory).
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from engine_io import Engine, thinking_line  # noqa: E402

# King and queen against king: each iteration grows fast and the search never
# ends on its own before the budget.
SETUP = ["xboard", "level 40 0 5", "time 100", "otim 100", "setboard 8/8/8/4k3/8/8/8/3QK3 b - - 0 1"]
MOVE = "usermove e5e4"
SHARE_MS = 1000 / 4
SLACK_MS = 1500
# A guard against a hung engine, never a speed check.
REPLY_TIMEOUT = 60


def main():
    engine = Engine([sys.argv[1]])
    engine.send(*SETUP)
    time.sleep(0.5)  # let the set-up lines be read before the clock starts
    started = time.monotonic()
    engine.send(MOVE)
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
    if elapsed_ms > SHARE_MS + SLACK_MS:
        failures.append("the move took %.0f ms, the share is %.0f ms" % (elapsed_ms, SHARE_MS))
    for failure in failures:
        print("FAIL:", failure)
    print("\n".join("    " + line for line in lines[-6:]))
    if not failures:
        print("PASS: move after %.0f ms (share %.0f ms, budget 5010 ms), last depth %s" %
              (elapsed_ms, SHARE_MS, iterations[-1].depth))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
