#!/usr/bin/env python3
"""The strength levels against Stockfish's: at each level, our engine with
UCI_LimitStrength on and UCI_Elo at the level plays Debian's Stockfish with
the same two settings, under the real xboard (bench/match.py), and the
table of the scores is printed.

    bench/strength.py [--levels 1350,1500,1650,1800] [-n GAMES] [--tc CONTROL]
                      [-j JOBS] [--engine PATH] [--uci] [--stockfish PATH]
                      [--out DIR]

Defaults: the four levels above, 100 games a level (50 openings, each with
both colours), 0:10+0.1 (10 seconds a side and 0.1 s a move), and as many
pairs at once as two thirds of the processors. Our engine speaks xboard, so
that the levels are set as xboard sets them ("option UCI_Elo=1500"); with
--uci it is loaded as a UCI engine through polyglot, as Stockfish always is
(xboard's -fUCI and -sUCI). Stockfish gets a 16 MB table, ours keeps its
default.

Stockfish's levels (UCI_Elo, 1350 to 2850 in Debian's 15.1) are its own
calibration against a rating list; a level of ours is where it is meant to
be when it scores near 50% against Stockfish's level of the same number.
Each row gives the level, the games, wins, draws and losses from our side,
the score with its 95% error margin, the Elo difference that score means,
and our time forfeits, illegal moves and crashes (each game's files are
under DIR/LEVEL). A level fails when its score lies outside 35% to 65%, or
when our engine forfeited, moved illegally or crashed; the exit status is
then 1.

Needs what bench/match.py needs, and Debian's stockfish and polyglot
(bench/setup.sh installs them).
"""
import argparse
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
MATCH = os.path.join(HERE, "match.py")
STOCKFISH = "/usr/games/stockfish"
# The scores a level must lie between to count as calibrated.
LOW, HIGH = 0.35, 0.65

RESULT = re.compile(r"^wins (\d+), draws (\d+), losses (\d+); score ([\d.]+)% \+- ([\d.]+)% \(95%\), Elo ([-+]\d+)")
FAULT = re.compile(r"^(time forfeits|illegal moves|crashes): ours (\d+), the opponent's (\d+)")


def play_level(args, elo, out):
    """Plays one level's match; returns its figures read from match.py's report."""
    settings = "UCI_LimitStrength=1,UCI_Elo=%d" % elo
    command = [sys.executable, MATCH, "-n", str(args.games), "--tc", args.tc, "-j", str(args.jobs),
               "--engine", args.engine, "--options", settings,
               "--opponent", args.stockfish, "--opponent-uci", "--opponent-options", settings + ",Hash=16",
               "--out", out] + (["--uci"] if args.uci else [])
    with open(out + ".log", "w") as log:
        status = subprocess.run(command, stdout=log, stderr=subprocess.STDOUT).returncode
    figures = {"status": status, "faults": {}}
    with open(out + ".log") as log:
        for line in log:
            m = RESULT.match(line)
            if m:
                figures.update(wins=int(m.group(1)), draws=int(m.group(2)), losses=int(m.group(3)),
                               score=float(m.group(4)), margin=float(m.group(5)), elo=int(m.group(6)))
            m = FAULT.match(line)
            if m:
                figures["faults"][m.group(1)] = (int(m.group(2)), int(m.group(3)))
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--levels", default="1350,1500,1650,1800", help="the levels, comma-separated")
    parser.add_argument("-n", "--games", type=int, default=100, help="games a level, an even number (default 100)")
    parser.add_argument("--tc", default="0:10+0.1", help="time control, as bench/match.py reads it (default 0:10+0.1)")
    parser.add_argument("-j", "--jobs", type=int, default=max(1, 2 * (os.cpu_count() or 3) // 3),
                        help="pairs of games at once (default: two thirds of the processors)")
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "engine-x64"), help="our engine")
    parser.add_argument("--uci", action="store_true", help="our engine as a UCI engine, through polyglot")
    parser.add_argument("--stockfish", default=STOCKFISH, help="Stockfish (default %s)" % STOCKFISH)
    parser.add_argument("--out", help="directory for the games (default strength-DATE-TIME)")
    args = parser.parse_args()
    levels = [int(x) for x in args.levels.split(",") if x.strip()]
    args.engine = os.path.abspath(args.engine)
    if not os.access(args.stockfish, os.X_OK):
        raise SystemExit("no Stockfish at %s: bench/setup.sh installs Debian's" % args.stockfish)
    out = os.path.abspath(args.out or time.strftime("strength-%Y%m%d-%H%M%S"))
    os.makedirs(out, exist_ok=True)
    print("%s%s against %s, %d games a level at %s, %d pairs at a time; files in %s" % (
        args.engine, " (UCI)" if args.uci else "", args.stockfish, args.games, args.tc, args.jobs, out), flush=True)

    rows, failed = [], False
    for elo in levels:
        started = time.time()
        f = play_level(args, elo, os.path.join(out, str(elo)))
        if "wins" not in f:
            print("level %d: no result (status %d; see %s.log)" % (elo, f["status"], os.path.join(out, str(elo))))
            failed = True
            continue
        ours = [f["faults"].get(k, (0, 0))[0] for k in ("time forfeits", "illegal moves", "crashes")]
        inside = LOW * 100 <= f["score"] <= HIGH * 100
        failed |= not inside or any(ours)
        rows.append("| %d | %d | %d / %d / %d | %.1f%% ± %.1f%% | %+d | %d / %d / %d |%s" % (
            elo, f["wins"] + f["draws"] + f["losses"], f["wins"], f["draws"], f["losses"], f["score"], f["margin"],
            f["elo"], ours[0], ours[1], ours[2], "" if inside else " outside 35% to 65%"))
        print("level %d done in %.0f s: %s" % (elo, time.time() - started, rows[-1]), flush=True)

    print()
    print("| UCI_Elo | games | W / D / L | score | Elo difference | our forfeits / illegal moves / crashes |")
    print("|---|---|---|---|---|---|")
    for row in rows:
        print(row)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
