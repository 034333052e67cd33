#!/usr/bin/env python3
"""A long game of the engine against itself through the protocol: two engine
processes at depth 3 relay their moves. Every move either engine prints
must be legal by an independent implementation of the rules, and every reply
must come with the board display and the eval score line.

    long_game.test.py ENGINE ARCH
"""
import os
import queue
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import chess_rules  # noqa: E402
from engine_io import Engine  # noqa: E402

MAX_PLIES = 400
REPLY_TIMEOUT = 30


def read_move(engine, expect_eval):
    """Reads output until a "move X" line; returns X and the lines read."""
    seen = []
    while True:
        line = engine.line(REPLY_TIMEOUT)
        if line is None:
            raise AssertionError("engine ended unexpectedly after: %r" % seen[-5:])
        seen.append(line)
        if line.startswith("move "):
            move = line[5:]
            if expect_eval:
                blank = engine.line(REPLY_TIMEOUT)
                score = engine.line(REPLY_TIMEOUT)
                if blank != "" or not score.startswith("eval score = "):
                    raise AssertionError("no eval score line after %s: %r %r" % (line, blank, score))
                if not any(l == "###ABCDEFGH###" for l in seen):
                    raise AssertionError("no board display before the reply %s" % line)
            return move, seen


def main():
    engine = sys.argv[1]
    game = chess_rules.Game()
    white, black = Engine([engine]), Engine([engine])
    for side in (white, black):
        side.send("xboard", "protover 2", "new", "sd 3", "time 100000", "otim 100000")
    white.send("go")
    move, _ = read_move(white, expect_eval=False)
    plies = 0
    mover, other = black, white
    while True:
        legal = game.legal_moves()
        if move not in legal:
            raise AssertionError("ply %d: illegal move %s; legal: %s" % (plies, move, " ".join(sorted(legal))))
        game.play_text(move)
        plies += 1
        if plies >= MAX_PLIES or not game.legal_moves():
            break
        mover.send("time 100000", "usermove " + move)
        move, _ = read_move(mover, expect_eval=True)
        mover, other = other, mover
    for side in (white, black):
        status = side.close(wait=10)
        if status != 0:
            raise AssertionError("engine exit status %d" % status)
    print("PASS: %d legal half-moves" % plies)


if __name__ == "__main__":
    try:
        main()
    except (AssertionError, queue.Empty) as e:
        print("FAIL: %s" % (e or "no reply in time"))
        sys.exit(1)
