#!/usr/bin/env python3
"""A long game of the engine against itself through the protocol: two engine
processes at depth 3 relay their moves. Every move either engine prints
must be legal by an independent implementation of the rules, and every reply
must come with the board display and the eval score line.

    long_game.test.py ENGINE ARCH
"""
import os
import queue
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chess_rules  # noqa: E402

MAX_PLIES = 400
REPLY_TIMEOUT = 30


def start(engine):
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            bufsize=0)
    lines = queue.Queue()

    def reader():
        for raw in proc.stdout:
            lines.put(raw.decode("latin-1").rstrip("\n"))
        lines.put(None)

    threading.Thread(target=reader, daemon=True).start()
    return proc, lines


def send(proc, text):
    proc.stdin.write((text + "\n").encode())
    proc.stdin.flush()


def read_move(lines, expect_eval):
    """Reads output until a "move X" line; returns X and the lines read."""
    seen = []
    while True:
        line = lines.get(timeout=REPLY_TIMEOUT)
        if line is None:
            raise AssertionError("engine ended unexpectedly after: %r" % seen[-5:])
        seen.append(line)
        if line.startswith("move "):
            move = line[5:]
            if expect_eval:
                blank = lines.get(timeout=REPLY_TIMEOUT)
                score = lines.get(timeout=REPLY_TIMEOUT)
                if blank != "" or not score.startswith("eval score = "):
                    raise AssertionError("no eval score line after %s: %r %r" % (line, blank, score))
                if not any(l == "###ABCDEFGH###" for l in seen):
                    raise AssertionError("no board display before the reply %s" % line)
            return move, seen


def main():
    engine = sys.argv[1]
    game = chess_rules.Game()
    white, white_out = start(engine)
    black, black_out = start(engine)
    for proc in (white, black):
        for command in ("xboard", "protover 2", "new", "sd 3", "time 100000", "otim 100000"):
            send(proc, command)
    send(white, "go")
    move, _ = read_move(white_out, expect_eval=False)
    plies = 0
    mover, mover_out, other, other_out = black, black_out, white, white_out
    while True:
        legal = game.legal_moves()
        if move not in legal:
            raise AssertionError("ply %d: illegal move %s; legal: %s" % (plies, move, " ".join(sorted(legal))))
        game.play_text(move)
        plies += 1
        if plies >= MAX_PLIES or not game.legal_moves():
            break
        send(mover, "time 100000")
        send(mover, "usermove " + move)
        move, _ = read_move(mover_out, expect_eval=True)
        mover, mover_out, other, other_out = other, other_out, mover, mover_out
    for proc in (white, black):
        send(proc, "quit")
        if proc.wait(timeout=10) != 0:
            raise AssertionError("engine exit status %d" % proc.returncode)
    print("PASS: %d legal half-moves" % plies)


if __name__ == "__main__":
    try:
        main()
    except (AssertionError, queue.Empty) as e:
        print("FAIL: %s" % (e or "no reply in time"))
        sys.exit(1)
