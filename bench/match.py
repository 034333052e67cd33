#!/usr/bin/env python3
"""A match of this engine against another xboard engine under the real
xboard, without a window (xboard on its own Xvfb display).

    bench/match.py [-n GAMES] [--tc CONTROL] [-j JOBS] [--engine PATH]
                   [--opponent COMMAND] [--openings PGN] [--book BOOK]
                   [--ponder] [--uci] [--options SETTINGS] [--opponent-uci]
                   [--opponent-options SETTINGS] [--out DIR] [--timeout SECONDS]

Examples:

    bench/match.py -n 100 --tc 40/20 -j 8                    # against fairymax
    bench/match.py -n 100 --tc 2+1 -j 8 --opponent "gnuchess -x"
    bench/match.py -n 40 --tc 40/60 -j 8 --opponent "phalanx -l-"
    bench/match.py -n 20 --tc 40/20 --engine build/engine-x86 --opponent build/engine-x64
    bench/match.py -n 100 --tc 0:10+0.1 --options "UCI_LimitStrength=1,UCI_Elo=1500" \
        --opponent /usr/games/stockfish --opponent-uci --opponent-options "UCI_LimitStrength=1,UCI_Elo=1500"

The games are played in pairs: each opening once with each colour. Opening k
is the k-th game of the openings file (default tests/book/data/openings.pgn,
32 lines of 16 plies) cut to 16 plies; the next rounds through the file cut
it to 10, 6, 12 and 8 plies, so every pair starts from another position.
Pairs run in parallel, JOBS at a time (default: half the processors), each
in an xboard of its own, with its own HOME, working directories, PGN and
debug log under DIR (default: a new directory match-YYYYmmdd-HHMMSS).

CONTROL is one of:
    M/S     M moves in S seconds, repeating (40/20, 40/60; S may be MM:SS)
    B+I     B minutes (or MM:SS) for the game plus I seconds a move (2+1)
    B       B minutes (or MM:SS) for the whole game (0:30)
    stT     exactly T whole seconds a move (st1, st5): xboard's -st

--ponder turns xboard's "Ponder Next Move" on: both engines think on the
opponent's time ("hard"). --uci loads our engine as a UCI engine: xboard
runs it through Debian's polyglot adapter (xboard's -fUCI). --opponent-uci
does the same for the opponent (xboard's -sUCI), so that Stockfish can play.
SETTINGS are an engine's option settings, "NAME=VALUE,NAME=VALUE", which
xboard sends as "option NAME=VALUE" once the engine has announced them
(xboard's -firstOptions and -secondOptions; polyglot turns them into UCI's
setoption; a check box is 1 or 0).

COMMAND is the opponent's command line (default /usr/games/fairymax); it
must speak the xboard protocol (Debian: fairymax, "gnuchess -x", sjeng,
"phalanx -l-"). --book gives our engine that book.bin (none by default, so
that the openings decide).

It prints, from our engine's side: wins, draws and losses; the score with its
95% error margin (and the Elo difference it means); time forfeits, illegal
moves (a game lost by one, or a move our engine refused) and crashes (an
engine that exited, a game without a proper end, or an xboard that had to be
stopped), each for our engine and the opponent; how much of its
remaining clock our engine's moves took: the median, the 99th percentile and
the largest share, with the game and move; and the lowest clock it had at
one of its moves (a flag that nearly fell). The share is read from xboard's
debug log: from the "time" command sent before a move to our "move" reply.
With a fixed time a move (stT) it also prints how late our latest move came
after its T seconds (a negative figure: how early).

With --ponder it parts our moves by what our pondering met when the
opponent's move came: a hit (the opponent played the move we pondered on),
or none (another move, or we were not pondering), and prints for each the
count and the median, 90th percentile and largest share of the remaining
clock, timed from xboard sending the opponent's move to our "move" reply.
In xboard mode the move pondered on is the one our engine announced as
"Hint: MOVE" (a build without the hint is read by how its output goes on
after the opponent's move: a new search at a miss); through polyglot (--uci)
the run has polyglot log its exchange (polyglot.log beside xb.log), where a
hit is polyglot's "ponderhit".
Exit status 1 when our engine forfeited on time, played or caused an
illegal move, or crashed.

Needs the Debian packages xboard, xvfb, fairymax and util-linux (tools/setup.sh
test installs them), and the opponent's package. Every engine is started
through xboard_harness.engine_argv() (fairymax under setarch -R), and a crash
recorded by tools/engine_watch.py ends that pair at once.
"""
import argparse
import concurrent.futures
import math
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tools"))
from xboard_harness import (CRASH_ENDING, FAIRYMAX, ILLEGAL_ENDING, POLYGLOT_LOG, TIME_ENDING, Display,  # noqa: E402
                            ending, exchange, missing_packages, move_shares, parse_pgn, polyglot_ponder,
                            ponder_moves, read_lines, run_match)

OUR_NAME = "Brenvar"
CUTS = [16, 10, 6, 12, 8]


def control_options(text):
    """xboard's time-control options and the most seconds one side can use
    in a game of 200 moves, for a control written as M/S, B+I or B."""
    def seconds(t):
        if ":" in t:
            m, s = t.split(":", 1)
            return float(m) * 60 + float(s)
        return float(t)

    def tc(secs):
        return "%d:%02d" % (int(secs) // 60, int(secs) % 60)

    m = re.fullmatch(r"st(\d+)", text)
    if m:  # xboard reads -st as minutes:seconds
        return ["-st", tc(int(m.group(1)))], 200 * int(m.group(1))
    m = re.fullmatch(r"(\d+)/([\d:.]+)", text)
    if m:
        moves, secs = int(m.group(1)), seconds(m.group(2))
        return ["-mps", str(moves), "-tc", tc(secs)], secs * math.ceil(200 / moves)
    m = re.fullmatch(r"([\d:.]+)(?:\+([\d.]+))?", text)
    if m:
        base = seconds(m.group(1)) * (60 if ":" not in m.group(1) else 1)
        inc = float(m.group(2) or 0)
        return ["-tc", tc(base), "-inc", ("%g" % inc)], base + 200 * inc
    raise SystemExit("time control %r: write M/S (40/20), B+I (2+1), B (0:30) or stT (st1)" % text)


def openings(path, pairs):
    """The movetext of each pair's opening, cut to its number of plies."""
    lines = []
    for _, text in parse_pgn(path):
        plies = [w for w in (re.sub(r"^\d+\.+", "", w) for w in text.split()) if w and not re.fullmatch(r"1-0|0-1|1/2-1/2|\*", w)]
        if plies:
            lines.append(plies)
    if not lines:
        raise SystemExit("no games in " + path)
    chosen = []
    for k in range(pairs):
        plies = lines[k % len(lines)][:CUTS[(k // len(lines)) % len(CUTS)]]
        numbered = []
        for i, ply in enumerate(plies):
            numbered.append(("%d. " % (i // 2 + 1) if i % 2 == 0 else "") + ply)
        chosen.append(" ".join(numbered))
    return chosen


def play_pair(display, top, engine, opponent, opening, control, limit, args):
    """One xboard run of two games from the same opening, colours swapped,
    with the book, pondering, protocols and options of the arguments."""
    book, ponder, uci = args.book, args.ponder, args.uci
    os.makedirs(top, exist_ok=True)
    pgn = os.path.join(top, "opening.pgn")
    with open(pgn, "w") as f:
        f.write('[Event "opening"]\n[Result "*"]\n\n%s *\n' % opening)
    books = {"first": book} if book else {}
    extra = ["-lgf", pgn, "-lgi", "1"] + (["-ponder"] if ponder else []) + (["-fUCI"] if uci else [])
    ours = [args.options] if args.options else []
    if ponder and uci:
        ours.insert(0, POLYGLOT_LOG)  # where the ponder hits are seen
    if ours:
        extra += ["-firstOptions", ",".join(ours)]
    if args.opponent_uci:
        extra += ["-sUCI"]
    if args.opponent_options:
        extra += ["-secondOptions", args.opponent_options]
    # Our engine is xboard's first engine in every run.
    return run_match(display, os.path.join(top, "run"), engine, opponent, 2, control, limit, books, extra)


def score_line(wins, draws, losses):
    n = wins + draws + losses
    if n == 0:
        return "no games"
    s = (wins + draws / 2) / n
    var = (wins * (1 - s) ** 2 + draws * (0.5 - s) ** 2 + losses * s ** 2) / n
    margin = 1.96 * math.sqrt(var / n)

    def elo(p):
        p = min(max(p, 1e-6), 1 - 1e-6)
        return -400 * math.log10(1 / p - 1)

    return "score %.1f%% +- %.1f%% (95%%), Elo %+.0f (%+.0f to %+.0f)" % (
        100 * s, 100 * margin, elo(s), elo(s - margin), elo(s + margin))


def judge(index, run, ponder=False, uci=False):
    """What one pair left: per game (ours White?, result for us, ending), the
    faults of each side, the clock shares of our moves, and with ponder
    their PonderMove with where (pair) each was played."""
    status, out = run.status, run.out
    games = parse_pgn(run.pgn)
    log = read_lines(run.log)
    faults = {"ours": {"time": [], "illegal": [], "crash": []}, "theirs": {"time": [], "illegal": [], "crash": []}}
    results = []
    where = "pair %d" % index
    for number, (tags, text) in enumerate(games, 1):
        names = (tags.get("White", ""), tags.get("Black", ""))
        if names[0].startswith(OUR_NAME) != names[1].startswith(OUR_NAME):
            ours_white = names[0].startswith(OUR_NAME)
        else:
            ours_white = number % 2 == 1  # the first engine has White in odd games
        comment, result = ending(text)
        label = "%s game %d: %s - %s {%s} %s" % (where, number, names[0], names[1], comment, result)
        if result not in ("1-0", "0-1", "1/2-1/2"):
            results.append(None)
            faults["ours"]["crash"].append(label + " (no result)")
            continue
        ours = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[result]
        ours = ours if ours_white else 1.0 - ours
        results.append(ours)
        loser = "ours" if ours == 0.0 else "theirs"
        comment = comment or ""
        if TIME_ENDING.search(comment):
            faults[loser]["time"].append(label)
        elif ILLEGAL_ENDING.search(comment):
            faults[loser]["illegal"].append(label)
        elif CRASH_ENDING.search(comment):
            faults[loser]["crash"].append(label)
    # xboard names the engine it lost as the first or the second chess
    # program; ours is the first.
    said = " ".join(read_lines(out))
    blamed = "theirs" if "second chess program" in said and "first chess program" not in said else "ours"
    if len(games) < 2 or status != 0:
        faults[blamed]["crash"].append("%s: xboard status %d, %d games (%s)" % (where, status, len(games), out))
    for line in read_lines(out) + log:
        if "exited unexpectedly" in line:
            faults["theirs" if "second" in line.lower() else "ours"]["crash"].append("%s: %s" % (where, line.strip()))
    # The crashes engine_watch.py recorded; the run was ended at once.
    for side, signal_name, done in run.crashes:
        faults["ours" if side == "first" else "theirs"]["crash"].append(
            "%s: the %s engine died of %s in game %d" % (where, side, signal_name, done + 1))
    for direction, _, text in exchange(log, {"first"}):
        if direction == "<" and text.startswith("Illegal move"):
            faults["ours"]["illegal"].append("%s: our engine said %s" % (where, text))
    shares = [(share, took, clock, where) for took, clock, share in move_shares(log, "first")]
    pondered = []
    if ponder:
        through = polyglot_ponder(read_lines(os.path.join(os.path.dirname(run.log), "polyglot.log"))) if uci else None
        pondered = [(move, where) for move in ponder_moves(log, "first", through)]
    return results, faults, shares, pondered


def share_line(title, moves):
    """Count, median, 90th percentile and largest share of (PonderMove, where)."""
    if not moves:
        return "%s: no moves" % title
    ordered = sorted(m.share for m, _ in moves)
    move, where = max(moves, key=lambda m: m[0].share)
    return "%s: %d moves, median %.1f%%, 90th percentile %.1f%%, largest %.1f%% (%d ms of %d ms, %s, xb.log line %d)" % (
        title, len(ordered), 100 * ordered[len(ordered) // 2], 100 * ordered[min(len(ordered) - 1, int(len(ordered) * 0.9))],
        100 * move.share, move.took, move.clock, where, move.line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("-n", "--games", type=int, default=20, help="games, an even number (default 20)")
    parser.add_argument("--tc", default="40/20", help="time control: M/S, B+I or B (default 40/20)")
    parser.add_argument("-j", "--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2),
                        help="pairs of games played at once (default: half the processors)")
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "engine-x64"), help="our engine")
    parser.add_argument("--opponent", default=FAIRYMAX, help="the opponent's command (default fairymax)")
    parser.add_argument("--openings", default=os.path.join(ROOT, "tests", "book", "data", "openings.pgn"))
    parser.add_argument("--book", help="a book.bin for our engine (default none)")
    parser.add_argument("--ponder", action="store_true", help="both engines ponder (xboard's -ponder)")
    parser.add_argument("--uci", action="store_true", help="our engine as a UCI engine, through polyglot")
    parser.add_argument("--options", help="our engine's option settings, NAME=VALUE,... (xboard's -firstOptions)")
    parser.add_argument("--opponent-uci", action="store_true", help="the opponent speaks UCI: through polyglot (-sUCI)")
    parser.add_argument("--opponent-options", help="the opponent's option settings (xboard's -secondOptions)")
    parser.add_argument("--out", help="directory for the games and logs (default match-DATE-TIME)")
    parser.add_argument("--timeout", type=float, help="seconds a pair may take (default from the control)")
    args = parser.parse_args()
    if args.games < 2 or args.games % 2:
        parser.error("the number of games must be even: each opening is played with both colours")
    engine = os.path.abspath(args.engine)
    if not os.access(engine, os.X_OK):
        parser.error("no engine at %s (build first: cmake -S . -B build && cmake --build build)" % engine)
    opponent = args.opponent
    if os.path.exists(opponent.split()[0]):
        opponent = os.path.abspath(opponent.split()[0]) + opponent[len(opponent.split()[0]):]
    control, side_seconds = control_options(args.tc)
    limit = args.timeout or 2 * 2 * side_seconds * 1.2 + 60
    pairs = args.games // 2
    lines = openings(args.openings, pairs)
    out = os.path.abspath(args.out or time.strftime("match-%Y%m%d-%H%M%S"))
    os.makedirs(out, exist_ok=True)
    missing = missing_packages()
    if missing:
        raise SystemExit("missing Debian packages %s: tools/setup.sh test installs them" % " ".join(missing))

    print("%s against %s at %s%s: %d games (%d openings, both colours), %d pairs at a time; files in %s" %
          (engine + (" (UCI)" if args.uci else ""), opponent, args.tc, ", pondering" if args.ponder else "", args.games, pairs, min(args.jobs, pairs), out), flush=True)
    display = Display(os.path.join(out, "xvfb.log"))
    started = time.time()
    results, shares, pondered = [], [], []
    faults = {"ours": {"time": [], "illegal": [], "crash": []}, "theirs": {"time": [], "illegal": [], "crash": []}}
    try:
        display.start()
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(play_pair, display, os.path.join(out, "pair-%03d" % k), engine, opponent,
                                   lines[k], control, limit, args): k
                       for k in range(pairs)}
            for future in concurrent.futures.as_completed(futures):
                k = futures[future]
                r, f, s, p = judge(k, future.result(), args.ponder, args.uci)
                results += r
                shares += s
                pondered += p
                for side in faults:
                    for kind in faults[side]:
                        faults[side][kind] += f[side][kind]
                done = [x for x in results if x is not None]
                print("  pair %3d done: %s; so far +%d =%d -%d" % (
                    k, " ".join({1.0: "1", 0.5: "=", 0.0: "0", None: "*"}[x] for x in r),
                    done.count(1.0), done.count(0.5), done.count(0.0)), flush=True)
    finally:
        display.close()

    done = [x for x in results if x is not None]
    wins, draws, losses = done.count(1.0), done.count(0.5), done.count(0.0)
    print()
    print("%d games in %.0f s at %s against %s" % (len(results), time.time() - started, args.tc, opponent))
    print("wins %d, draws %d, losses %d; %s" % (wins, draws, losses, score_line(wins, draws, losses)))
    for kind, title in (("time", "time forfeits"), ("illegal", "illegal moves"), ("crash", "crashes")):
        print("%s: ours %d, the opponent's %d" % (title, len(faults["ours"][kind]), len(faults["theirs"][kind])))
        for side in ("ours", "theirs"):
            for detail in faults[side][kind]:
                print("    %s: %s" % (side, detail))
    if shares:
        ordered = sorted(s[0] for s in shares)
        share, took, clock, where = max(shares)
        print("share of the remaining clock per move (%d moves): median %.1f%%, 99th percentile %.1f%%, "
              "largest %.1f%% (%d ms of %d ms, %s)" % (len(ordered), 100 * ordered[len(ordered) // 2],
                                                       100 * ordered[min(len(ordered) - 1, int(len(ordered) * 0.99))],
                                                       100 * share, took, clock, where))
        _, _, clock, where = min(shares, key=lambda s: s[2])
        print("lowest remaining clock at one of our moves: %d ms (%s)" % (clock, where))
        fixed = re.fullmatch(r"st(\d+)", args.tc)
        if fixed:
            late, _, _, where = max((s[1] - 1000 * float(fixed.group(1)), s[1], s[2], s[3]) for s in shares)
            print("latest move after its %s s: %+d ms (%s)" % (fixed.group(1), late, where))
    if args.ponder:
        hits = [m for m in pondered if m[0].ponder == "hit"]
        others = [m for m in pondered if m[0].ponder in ("miss", "none")]
        print("share of the remaining clock, from the opponent's move to ours:")
        print("  " + share_line("after a ponder hit", hits))
        print("  " + share_line("without a hit", others) + "; of these %d after a miss, %d not pondering" % (
            sum(m[0].ponder == "miss" for m in others), sum(m[0].ponder == "none" for m in others)))
        unknown = sum(m[0].ponder is None for m in pondered)
        if unknown:
            print("  %d moves not matched with polyglot's log" % unknown)
    bad = sum(len(faults["ours"][kind]) for kind in faults["ours"])
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
