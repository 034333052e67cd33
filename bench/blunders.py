#!/usr/bin/env python3
"""How a match's moves look to a strong engine: each game of bench/match.py
(or bench/strength.py) replayed from xboard's debug logs, every position
evaluated by full-strength Stockfish to a fixed depth, and each move's loss
(the score of the position before it, less the score after it, for the side
that moved) counted for each side.

    bench/blunders.py [--depth 10] [--games N] [--stockfish PATH] DIR [DIR ...]

For each DIR (a match's directory, or a level's of bench/strength.py) it
prints, for our engine (xboard's first engine) and for its opponent: the
moves judged, the median loss, and how many moves in a hundred lost 100,
300 and 700 centipawns or more (a pawn, a piece, a queen or a rook and
more), a mate counted as 10,000. The first N games (default 40) of each
DIR are read, the opening moves that xboard loaded are not judged, and
neither is a move from a position already lost or won by over 1,000.
"""
import argparse
import glob
import os
import re
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tools"))
from engine_io import Engine  # noqa: E402
from xboard_harness import USERMOVE, exchange, read_lines  # noqa: E402

STOCKFISH = "/usr/games/stockfish"
MATE = 10000
DECIDED = 1000
THRESHOLDS = (100, 300, 700)
# Seconds Stockfish may take over one answer before the run gives up on it.
ANSWER_TIMEOUT = 600


def games_of(log):
    """The games of one xboard debug log, seen from the first engine: lists of
    (move, who) with who "ours", "theirs" or "opening" (loaded before the first go)."""
    games, moves, started = [], None, False
    for direction, _, text in exchange(read_lines(log), {"first"}):
        if direction == ">" and text == "new":
            if moves:
                games.append(moves)
            moves, started = [], False
        elif moves is None:
            continue
        elif direction == ">" and text.startswith("usermove"):
            u = USERMOVE.match(text)
            if u:
                moves.append((u.group(2), "theirs" if started else "opening"))
        elif direction == ">" and text == "go":
            started = True
        elif direction == "<" and text.startswith("move "):
            started = True
            moves.append((text.split()[1], "ours"))
    if moves:
        games.append(moves)
    return [g for g in games if any(who != "opening" for _, who in g)]


class Judge:
    """A full-strength Stockfish that scores positions for the side to move.
    Its lines are not kept (keep_seen): a run judges thousands of positions."""

    def __init__(self, path, depth):
        self.depth = depth
        self.engine = Engine([path], stderr=None, keep_seen=False)
        self.engine.send("uci", "setoption name Threads value 1", "setoption name Hash value 16", "isready")
        self.until("readyok")

    def until(self, prefix):
        seen = self.engine.until(lambda line: line.startswith(prefix), ANSWER_TIMEOUT)
        if not seen or not seen[-1].startswith(prefix):
            raise RuntimeError("stockfish ended, or gave no %s within %d s" % (prefix, ANSWER_TIMEOUT))
        return seen

    def score(self, moves):
        self.engine.send("position startpos moves " + " ".join(moves) if moves else "position startpos",
                         "go depth %d" % self.depth)
        score = 0
        for line in self.until("bestmove"):
            m = re.search(r" score (cp|mate) (-?\d+)", line)
            if m:
                value = int(m.group(2))
                score = value if m.group(1) == "cp" else (MATE if value > 0 else -MATE)
        return score  # a mated side gets "mate 0": -MATE

    def close(self):
        self.engine.close(wait=10)


def judge_dir(path, judge, limit):
    losses = {"ours": [], "theirs": []}
    logs = sorted(glob.glob(os.path.join(path, "pair-*", "run", "xb.log")))
    games = [g for log in logs for g in games_of(log)][:limit]
    for game in games:
        played = []
        before = judge.score(played)
        for move, who in game:
            played.append(move)
            after = -judge.score(played)
            if who != "opening" and abs(before) <= DECIDED:
                losses[who].append(max(0, before - after))
            before = -after
    return len(games), losses


def row(name, losses):
    if not losses:
        return "%-8s no moves" % name
    counts = ["%5.1f" % (100.0 * sum(x >= t for x in losses) / len(losses)) for t in THRESHOLDS]
    return "%-8s %6d moves, median loss %3d cp; per 100 moves, lost >= 100 / 300 / 700 cp: %s" % (
        name, len(losses), statistics.median(losses), " / ".join(counts))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("dirs", nargs="+", help="match directories")
    parser.add_argument("--depth", type=int, default=10, help="Stockfish's depth (default 10)")
    parser.add_argument("--games", type=int, default=40, help="games read from each directory (default 40)")
    parser.add_argument("--stockfish", default=STOCKFISH)
    args = parser.parse_args()
    judge = Judge(args.stockfish, args.depth)
    try:
        for path in args.dirs:
            count, losses = judge_dir(path, judge, args.games)
            print("%s: %d games, Stockfish at depth %d" % (path, count, args.depth))
            print("  " + row("ours", losses["ours"]))
            print("  " + row("opponent", losses["theirs"]), flush=True)
    finally:
        judge.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
