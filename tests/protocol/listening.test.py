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
import queue
import re
import subprocess
import sys
import threading
import time

GUARD_S = 60
THINKING = r"^\d+ -?\d+ \d+ \d+ [a-h][1-8][a-h][1-8][qrbn]?$"
HEADER = r"^depth score time nodes move$"
MATE_IN_ONE = "setboard 7k/5Q2/6K1/8/8/8/8/8 w - - 0 1"


class Engine:
    """The engine with its output read on a thread, line by line."""

    def __init__(self, path, nonblocking=False):
        read_end, write_end = os.pipe()
        if nonblocking:
            os.set_blocking(read_end, False)
        self.proc = subprocess.Popen([path], stdin=read_end, stdout=subprocess.PIPE, text=True, bufsize=1)
        os.close(read_end)
        self.stdin = os.fdopen(write_end, "w", buffering=1)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, *lines):
        for line in lines:
            self.stdin.write(line + "\n")
        self.stdin.flush()

    def wait_for(self, pattern, forbidden=None):
        """The first output line matching pattern; fails on a forbidden line,
        the end of output or the guard."""
        deadline = time.monotonic() + GUARD_S
        while True:
            try:
                line = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                raise AssertionError("no line matching %r within %d s" % (pattern, GUARD_S))
            if line is None:
                raise AssertionError("output ended before a line matching %r" % pattern)
            self.seen.append(line)
            if forbidden and re.search(forbidden, line):
                raise AssertionError("%r came before a line matching %r" % (line, pattern))
            if re.search(pattern, line):
                return line

    def close(self):
        try:
            self.send("quit")
        except (BrokenPipeError, ValueError):
            pass
        self.proc.wait(10)


def analysis(engine):
    engine.send("xboard", "new", "analyze")
    engine.wait_for(THINKING, forbidden=r"^move ")
    engine.send(".")
    engine.wait_for(r"^stat01: \d+ \d+ \d+ \d+ 20( [a-h][1-8][a-h][1-8])?$", forbidden=r"^move ")
    engine.send("usermove e2e4")
    engine.wait_for(r"^#4 ----P---$", forbidden=r"^move ")
    engine.wait_for(HEADER, forbidden=r"^move ")
    engine.wait_for(THINKING, forbidden=r"^move ")
    engine.send("undo")
    engine.wait_for(HEADER, forbidden=r"^move ")
    engine.wait_for(THINKING, forbidden=r"^move ")
    engine.send(MATE_IN_ONE)
    engine.wait_for(HEADER, forbidden=r"^move ")
    engine.wait_for(r"^\d+ 30000 \d+ \d+ f7g7$", forbidden=r"^move ")
    engine.send("exit", "ping 1")
    engine.wait_for(r"^pong 1$", forbidden=r"^move ")
    # Out of analysis nothing more is thought or played.
    engine.send("ping 2")
    engine.wait_for(r"^pong 2$", forbidden=r"^(move |depth |\d+ )")


def move_now(engine):
    engine.send("xboard", "new", "st 1000", "go")
    engine.wait_for(r"^[5-9] -?\d+ \d+ \d+ ", forbidden=r"^move ")
    engine.send("?")
    engine.wait_for(r"^move [a-h][1-8][a-h][1-8]$")
    engine.send("ping 1")
    engine.wait_for(r"^pong 1$")


def start_pondering(engine):
    """The engine plays Black after 1. e4 and ponders; returns the reply it expects."""
    engine.send("xboard", "new", "hard", "level 0 5 0", "time 30000", "otim 30000", "usermove e2e4")
    engine.wait_for(r"^move [a-h][1-8][a-h][1-8]$")
    # The ponder search names the move it ponders on before its header.
    expected = engine.wait_for(r"^Hint: ", forbidden=HEADER).split()[1]
    engine.wait_for(HEADER)
    # "hint" is answered while it goes on, with the same move and no new search.
    engine.send("hint", "ping 7")
    assert engine.wait_for(r"^Hint: ", forbidden=HEADER).split()[1] == expected
    engine.wait_for(r"^pong 7$", forbidden=HEADER)
    engine.wait_for(THINKING, forbidden=HEADER)
    return expected


def ponder_hit(engine):
    expected = start_pondering(engine)
    engine.send("time 29000", "otim 29000", "usermove " + expected)
    # The search goes on: no new search header before the move.
    engine.wait_for(r"^move [a-h][1-8][a-h][1-8]$", forbidden=HEADER)
    engine.send("ping 1")
    engine.wait_for(r"^pong 1$")


def ponder_miss(engine):
    expected = start_pondering(engine)
    other = "a2a3" if expected != "a2a3" else "h2h3"
    engine.send("time 29000", "otim 29000", "usermove " + other)
    # A search of its own answers the other move.
    engine.wait_for(HEADER, forbidden=r"^move ")
    engine.wait_for(r"^move [a-h][1-8][a-h][1-8]$")
    engine.send("ping 1")
    engine.wait_for(r"^pong 1$")


def nonblocking_input(engine):
    time.sleep(0.5)  # nothing to read yet: EAGAIN, which is no end of input
    engine.send("xboard", "ping 1")
    engine.wait_for(r"^pong 1$")


SCENES = [("analysis", analysis, False), ("move now", move_now, False), ("ponder hit", ponder_hit, False),
          ("ponder miss", ponder_miss, False), ("non-blocking input", nonblocking_input, True)]


def main():
    failed = 0
    for name, scene, nonblocking in SCENES:
        engine = Engine(sys.argv[1], nonblocking)
        try:
            scene(engine)
            print("ok   %s" % name)
        except AssertionError as error:
            failed += 1
            print("FAIL %s: %s" % (name, error))
            print("\n".join("    " + line for line in engine.seen[-12:]))
        finally:
            engine.close()
    print("%d passed, %d failed" % (len(SCENES) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
