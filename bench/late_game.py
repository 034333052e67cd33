#!/usr/bin/env python3
"""Search speed late in a long game, where every node of the search has the
game's whole history of positions behind it for the repetition test.

First engine-x64 of --build plays a game against itself, every move searched
to --game-depth (so the game is the same on every run), for at most --plies
half-moves; a game that ends sooner loses its last ten, away from its mate.
Then every --every half-moves from the --from'th, each engine is started
afresh, is given the game up to there in force mode and searches that
position to --depth; its own report of nodes and time is read from the last
thinking line, and summed over the positions. The engines take turns, in an order
reversed every other round; the figures are medians over --rounds.

With --reference, the reference build's engines search the same position, and
each of ours is given as a ratio to its own in the reference build. The nodes
of two builds that search alike are equal; only their speed differs.

Usage: bench/late_game.py [--build DIR] [--reference DIR] [--plies N]
                          [--game-depth D] [--from N] [--every N]
                          [--depth D] [--rounds R]
"""
import argparse
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
from engine_io import Engine, last_thinking  # noqa: E402

RESULTS = ("1-0", "0-1", "1/2-1/2")
TIMEOUT = 600
MOVE_TIMEOUT = 60  # a move of the game: the game has ended when none comes


def self_play(exe, plies, depth, workdir):
    """The moves of the engine's game against itself: "force" and "go" each
    turn, so that it takes the side to move every time."""
    e = Engine([exe], workdir)
    e.send("xboard", "protover 2", "new", "sd %d" % depth, "time 100000000", "otim 100000000")
    moves = []
    while len(moves) < plies:
        e.send("force", "go")
        out = e.until(lambda l: l.startswith("move ") or l.startswith(RESULTS), MOVE_TIMEOUT)
        if not out or not out[-1].startswith("move "):
            break
        moves.append(out[-1].split()[1])
    e.close()
    return moves if len(moves) >= plies else moves[:max(0, len(moves) - 10)]


def search_after(exe, moves, depth, workdir):
    """(nodes, seconds) of the engine's search of the position after moves."""
    e = Engine([exe], workdir)
    e.send("xboard", "protover 2", "new", "force", *("usermove " + m for m in moves),
           "post", "sd %d" % depth, "time 100000000", "otim 100000000", "go")
    out = e.until(lambda l: l.startswith("move ") or l.startswith(RESULTS), TIMEOUT)
    e.close()
    found = last_thinking(out)
    return (found.nodes, found.centiseconds / 100.0) if found else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--reference", help="build directory of an older build of this engine")
    parser.add_argument("--plies", type=int, default=300)
    parser.add_argument("--game-depth", type=int, default=5)
    parser.add_argument("--from", dest="first", type=int, default=40)
    parser.add_argument("--every", type=int, default=10)
    parser.add_argument("--depth", type=int, default=9)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()

    engines = [("engine-" + a, os.path.abspath(os.path.join(args.build, "engine-" + a))) for a in ("x64", "x86")]
    if args.reference:
        engines += [("ref-" + a, os.path.abspath(os.path.join(args.reference, "engine-" + a))) for a in ("x64", "x86")]
    for name, exe in engines:
        if not os.access(exe, os.X_OK):
            sys.exit("missing %s (build first)" % exe)

    with tempfile.TemporaryDirectory() as workdir:  # no book.bin here
        moves = self_play(engines[0][1], args.plies, args.game_depth, workdir)
        stops = list(range(args.first, len(moves) + 1, args.every))
        if not stops:
            sys.exit("the game has only %d half-moves" % len(moves))
        print("a game of %d half-moves at depth %d; the positions after %s searched to depth %d, %d rounds"
              % (len(moves), args.game_depth, ", ".join(map(str, stops)), args.depth, args.rounds))
        speeds = {name: [] for name, _ in engines}
        nodes = {}
        for r in range(args.rounds):
            order = engines if r % 2 == 0 else list(reversed(engines))
            for name, exe in order:
                total_nodes, total_seconds = 0, 0.0
                for stop in stops:
                    found = search_after(exe, moves[:stop], args.depth, workdir)
                    if found is None:
                        sys.exit("%s gave no search after %d half-moves" % (name, stop))
                    total_nodes += found[0]
                    total_seconds += found[1]
                if total_seconds <= 0:
                    sys.exit("%s reported no time" % name)
                nodes[name] = total_nodes
                speeds[name].append(total_nodes / total_seconds)
                print("round %d: %-10s %10d nodes in %7.2f s = %10.0f nodes/s" % (
                    r + 1, name, total_nodes, total_seconds, speeds[name][-1]))

    print("%-10s %10s %12s %10s" % ("engine", "nodes", "nodes/s", "x ref"))
    for name, _ in engines:
        median = statistics.median(speeds[name])
        ref = "ref-" + name.split("-")[1]
        ratio = "%.2f" % (median / statistics.median(speeds[ref])) if ref in speeds and name != ref else ""
        print("%-10s %10d %12.0f %10s" % (name, nodes[name], median, ratio))


if __name__ == "__main__":
    main()
