"""The search that listens, driven as a front end drives it: lines sent while
the engine thinks. Each scene is a table of steps: lines to send, then a
pattern to wait for in the output (with the lines that must not appear on
the way). The waits have a generous guard; nothing here measures speed.

Scenes: analysis (thinking at once, ".", usermove, undo, setboard, exit),
move now ("?" during a long search), pondering with the expected reply and
with another one, and a standard input that a parent left non-blocking.

Run as: python3 listening.test.py ENGINE ARCH (in a scratch directory).
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from engine_io import run_scenes  # noqa: E402

GUARD_S = 60
THINKING = r"^\d+ -?\d+ \d+ \d+ [a-h][1-8][a-h][1-8][qrbn]?$"
HEADER = r"^depth score time nodes move$"
MATE_IN_ONE = "setboard 7k/5Q2/6K1/8/8/8/8/8 w - - 0 1"


def wait_for(engine, pattern, forbidden=None):
    """The first output line matching pattern; fails (NoLine) on a forbidden
    line, the end of output or the guard."""
    return engine.wait_for(pattern, GUARD_S, forbidden)


def analysis(engine):
    engine.send("xboard", "new", "analyze")
    wait_for(engine, THINKING, forbidden=r"^move ")
    engine.send(".")
    wait_for(engine, r"^stat01: \d+ \d+ \d+ \d+ 20( [a-h][1-8][a-h][1-8])?$", forbidden=r"^move ")
    engine.send("usermove e2e4")
    wait_for(engine, r"^#4 ----P---$", forbidden=r"^move ")
    wait_for(engine, HEADER, forbidden=r"^move ")
    wait_for(engine, THINKING, forbidden=r"^move ")
    engine.send("undo")
    wait_for(engine, HEADER, forbidden=r"^move ")
    wait_for(engine, THINKING, forbidden=r"^move ")
    engine.send(MATE_IN_ONE)
    wait_for(engine, HEADER, forbidden=r"^move ")
    wait_for(engine, r"^\d+ 30000 \d+ \d+ f7g7$", forbidden=r"^move ")
    engine.send("exit", "ping 1")
    wait_for(engine, r"^pong 1$", forbidden=r"^move ")
    # Out of analysis nothing more is thought or played.
    engine.send("ping 2")
    wait_for(engine, r"^pong 2$", forbidden=r"^(move |depth |\d+ )")


def move_now(engine):
    engine.send("xboard", "new", "st 1000", "go")
    wait_for(engine, r"^[5-9] -?\d+ \d+ \d+ ", forbidden=r"^move ")
    engine.send("?")
    wait_for(engine, r"^move [a-h][1-8][a-h][1-8]$")
    engine.send("ping 1")
    wait_for(engine, r"^pong 1$")


def start_pondering(engine):
    """The engine plays Black after 1. e4 and ponders; returns the reply it expects."""
    engine.send("xboard", "new", "hard", "level 0 5 0", "time 30000", "otim 30000", "usermove e2e4")
    wait_for(engine, r"^move [a-h][1-8][a-h][1-8]$")
    # The ponder search names the move it ponders on before its header.
    expected = wait_for(engine, r"^Hint: ", forbidden=HEADER).split()[1]
    wait_for(engine, HEADER)
    # "hint" is answered while it goes on, with the same move and no new search.
    engine.send("hint", "ping 7")
    assert wait_for(engine, r"^Hint: ", forbidden=HEADER).split()[1] == expected
    wait_for(engine, r"^pong 7$", forbidden=HEADER)
    wait_for(engine, THINKING, forbidden=HEADER)
    return expected


def ponder_hit(engine):
    expected = start_pondering(engine)
    engine.send("time 29000", "otim 29000", "usermove " + expected)
    # The search goes on: no new search header before the move.
    wait_for(engine, r"^move [a-h][1-8][a-h][1-8]$", forbidden=HEADER)
    # And after that move it ponders again at once, with no line sent.
    wait_for(engine, r"^Hint: ", forbidden=r"^move ")
    wait_for(engine, HEADER, forbidden=r"^move ")
    engine.send("ping 1")
    wait_for(engine, r"^pong 1$")


def ponder_miss(engine):
    expected = start_pondering(engine)
    other = "a2a3" if expected != "a2a3" else "h2h3"
    engine.send("time 29000", "otim 29000", "usermove " + other)
    # A search of its own answers the other move.
    wait_for(engine, HEADER, forbidden=r"^move ")
    wait_for(engine, r"^move [a-h][1-8][a-h][1-8]$")
    engine.send("ping 1")
    wait_for(engine, r"^pong 1$")


def nonblocking_input(engine):
    time.sleep(0.5)  # nothing to read yet: EAGAIN, which is no end of input
    engine.send("xboard", "ping 1")
    wait_for(engine, r"^pong 1$")


SCENES = [("analysis", analysis), ("move now", move_now), ("ponder hit", ponder_hit), ("ponder miss", ponder_miss),
          ("non-blocking input", nonblocking_input, {"nonblocking_input": True})]


if __name__ == "__main__":
    sys.exit(run_scenes([sys.argv[1]], SCENES))
