#!/usr/bin/env python3
"""Nodes per second of both engines and of the Debian peers, side by side.

Every engine searches the same positions for the same fixed time, or with
--depth to the same fixed depth, one engine at a time, and its own report of nodes and time is taken from the last line
it printed (xboard thinking output after "post", or UCI "info" lines). The
peers are hoichess, gnuchess, fairymax and phalanx (xboard) and stockfish
(UCI), each when installed in /usr/games (bench/setup.sh installs them), and
each started through xboard_harness.engine_argv() (fairymax under setarch
-R; the comment there says why). --reference names the build directory of
an older build of this engine, whose engine-x64 and engine-x86 run beside
ours as ref-x64 and ref-x86 (xboard only: an old build may have no UCI
mode); --no-peers leaves the peers out. The whole set is run ROUNDS times,
in the opposite order every other round, so that no engine always runs
first. The table shows each engine's median nodes per second, the lowest
and highest of its rounds and their spread as a share of the median, and
the median of its per-round ratio to engine-x64 and, with --reference, of
each of our engines to the reference build of its architecture. Ratios are
taken within a round, so the machine's drift between rounds cancels out.

A timed search ends wherever the clock finds it, so two builds of this
engine may end in iterations of different sizes; to a fixed depth they search
the same tree node for node, and only their speed differs.

--cpu pins every engine to one processor, so that none is moved between
processors in the middle of a search.

Usage: bench/side_by_side.py [--build DIR] [--reference DIR] [--no-peers] [--seconds S | --depth D]
                             [--rounds N] [--cpu N]
"""
import argparse
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
from engine_io import Engine, last_thinking  # noqa: E402
from xboard_harness import engine_argv  # noqa: E402

POSITIONS = [
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/2PP4/2N1PN2/PP2BPPP/R1BQ1RK1 w - - 0 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2r2rk1/1bqnbppp/p2ppn2/1p6/3NP3/P1N1BP2/1PPQB1PP/2KR3R w - - 0 14",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1",
    "6k1/5pp1/7p/8/3r4/6P1/5PKP/2R5 w - - 0 1",
]
GAMES = "/usr/games"
# The pause after each line sent, unless a call says otherwise.
PAUSE = 0.05


def edit_commands(fen):
    """The xboard "edit" lines that set up a FEN for an engine without setboard."""
    lines = ["edit", "#"]
    white, black = [], []
    for rank_index, row in enumerate(fen.split()[0].split("/")):
        file_index = 0
        for ch in row:
            if ch.isdigit():
                file_index += int(ch)
                continue
            square = "abcdefgh"[file_index] + str(8 - rank_index)
            (white if ch.isupper() else black).append(ch.upper() + square)
            file_index += 1
    return lines + white + ["c"] + black + ["."]


def thinking(lines):
    """(nodes, seconds) of the last xboard thinking line that reports some time."""
    found = last_thinking(lines, ours=False, timed=True)
    return (found.nodes, found.centiseconds / 100.0) if found else None


# The processor every engine is pinned to when --cpu is given (None: any).
CPU = None


def start(argv, workdir):
    pinned = ["taskset", "-c", str(CPU)] if CPU is not None else []
    return Engine(pinned + engine_argv(argv), workdir)


def uci_info(lines):
    """(nodes, seconds) of the last UCI info line that has both."""
    for line in reversed(lines):
        parts = line.split()
        if parts[:1] == ["info"] and "nodes" in parts and "time" in parts:
            nodes = int(parts[parts.index("nodes") + 1])
            ms = int(parts[parts.index("time") + 1])
            if ms > 0:
                return nodes, ms / 1000.0
    return None


def over_positions(search_one):
    """Total (nodes, seconds) of search_one(fen) over every position, or None if one fails."""
    total_nodes, total_seconds = 0, 0.0
    for fen in POSITIONS:
        found = search_one(fen)
        if found is None:
            return None
        total_nodes += found[0]
        total_seconds += found[1]
    return total_nodes, total_seconds


# The depth of every search when --depth is given (None: timed searches).
DEPTH = None
# The longest a search to DEPTH may take.
DEPTH_TIMEOUT = 600


def run_ours(exe, seconds, workdir):
    # The budget is a hundredth of the remaining time: 100 x S seconds on the
    # clock; to a fixed depth, a clock that never runs short.
    def one(fen):
        e = start([exe], workdir)
        limit = ["sd %d" % DEPTH, "time 100000000"] if DEPTH else ["time %d" % int(seconds * 100 * 100)]
        e.send("xboard", "protover 2", "new", "force", "setboard " + fen, "post",
               *limit, "otim 100000", "go", pause=PAUSE)
        out = e.until(lambda l: l.startswith("move "), DEPTH_TIMEOUT if DEPTH else seconds * 6 + 30)
        e.close()
        return thinking(out)
    return over_positions(one)


def run_xboard(argv, seconds, workdir, setboard=True):
    def one(fen):
        e = start(argv, workdir)
        e.send("xboard", "protover 2", pause=0.3)
        setup = ["setboard " + fen] if setboard else edit_commands(fen)
        limit = "sd %d" % DEPTH if DEPTH else "st %d" % seconds
        e.send("new", "force", *setup, "post", limit, "go", pause=0.1)
        moved = lambda l: l.startswith("move ") or l.startswith("move:")
        out = e.until(moved, DEPTH_TIMEOUT if DEPTH else seconds * 1.5 + 2)
        if not out or not moved(out[-1]):
            # gnuchess does not always keep to "st": "?" asks for the move now
            # (it may still finish its iteration first, and its output comes
            # in bursts), and its own nodes and time are what count.
            e.send("?", pause=PAUSE)
            out += e.until(moved, 60)
        e.close()
        return thinking(out)
    return over_positions(one)


def run_uci(argv, seconds, workdir):
    def one(fen):
        e = start(argv, workdir)
        e.send("uci", "setoption name Threads value 1", "setoption name Hash value 64", "isready", pause=PAUSE)
        e.until(lambda l: l == "readyok", 20)
        limit = "go depth %d" % DEPTH if DEPTH else "go movetime %d" % int(seconds * 1000)
        e.send("position fen " + fen, limit, pause=PAUSE)
        out = e.until(lambda l: l.startswith("bestmove"), DEPTH_TIMEOUT if DEPTH else seconds * 4 + 20)
        e.close()
        return uci_info(out)
    return over_positions(one)


# The reference engine each of our engines is compared with, by architecture.
REFERENCE_OF = {
    "engine-x64": "ref-x64",
    "engine-x86": "ref-x86",
    "x64 (uci)": "ref-x64",
    "ref-x64": "ref-x64",
    "ref-x86": "ref-x86",
}


def our_builds(build, prefix):
    """(name, runner) of the xboard mode of both engines of one build directory."""
    found = []
    for arch in ("x64", "x86"):
        exe = os.path.abspath(os.path.join(build, "engine-" + arch))
        if not os.access(exe, os.X_OK):
            sys.exit("missing %s (build first)" % exe)
        found.append((prefix + arch, lambda s, w, exe=exe: run_ours(exe, s, w)))
    return found


def engines(build, reference=None, peers=True):
    """(name, runner) for every engine present: ours, the reference build's, the peers."""
    found = our_builds(build, "engine-")
    # engine-x64 once more in its UCI mode: the same search, so the same speed.
    uci = os.path.abspath(os.path.join(build, "engine-x64"))
    found.append(("x64 (uci)", lambda s, w: run_uci([uci], s, w)))
    if reference:
        found += our_builds(reference, "ref-")
    if not peers:
        return found
    peers = [
        ("hoichess", lambda s, w: run_xboard([GAMES + "/hoichess"], s, w)),
        ("gnuchess", lambda s, w: run_xboard([GAMES + "/gnuchess", "-x"], s, w)),
        ("fairymax", lambda s, w: run_xboard([GAMES + "/fairymax"], s, w, setboard=False)),
        ("phalanx", lambda s, w: run_xboard([GAMES + "/phalanx"], s, w)),
        ("stockfish", lambda s, w: run_uci([GAMES + "/stockfish"], s, w)),
    ]
    for name, runner in peers:
        if os.access(os.path.join(GAMES, name), os.X_OK):
            found.append((name, runner))
        else:
            print("# %s is not installed (bench/setup.sh installs it); left out" % name)
    return found


def median_cell(values):
    return "%.2f" % statistics.median(values) if values else "-"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--reference", metavar="DIR",
                        help="build directory of an older build of this engine, run beside ours")
    parser.add_argument("--no-peers", action="store_true", help="only our engines (and the reference's)")
    parser.add_argument("--seconds", type=int, default=3)
    parser.add_argument("--depth", type=int, help="search every position to this depth instead of for a time")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--cpu", type=int, help="run every engine on this processor only (taskset)")
    args = parser.parse_args()
    global DEPTH, CPU
    DEPTH, CPU = args.depth, args.cpu
    todo = engines(args.build, args.reference, not args.no_peers)
    nps = {name: [] for name, _ in todo}
    ratio = {name: [] for name, _ in todo}
    to_reference = {name: [] for name, _ in todo}
    with tempfile.TemporaryDirectory() as workdir:  # no book.bin, nothing left behind
        for round_number in range(1, args.rounds + 1):
            this_round = {}
            # Every other round the other way round, so that no engine always goes first.
            for name, runner in (todo if round_number % 2 else todo[::-1]):
                try:
                    result = runner(args.seconds, workdir)
                except OSError as error:
                    # An engine that died under us (a broken pipe) or would not start.
                    print("round %d: %-10s failed: %s" % (round_number, name, error), flush=True)
                    continue
                if result is None or result[1] <= 0:
                    print("round %d: %-10s no nodes reported" % (round_number, name), flush=True)
                    continue
                this_round[name] = result[0] / result[1]
                print("round %d: %-10s %12d nodes in %7.2f s = %10.0f nodes/s"
                      % (round_number, name, result[0], result[1], this_round[name]), flush=True)
            base = this_round.get("engine-x64")
            for name, value in this_round.items():
                nps[name].append(value)
                if base:
                    ratio[name].append(value / base)
                reference = this_round.get(REFERENCE_OF.get(name) if args.reference else None)
                if reference:
                    to_reference[name].append(value / reference)
    print()
    each = "to depth %d" % args.depth if args.depth else "%d s each" % args.seconds
    print("%d positions, %s, one engine at a time, the order reversed every other round; "
          "medians of %d rounds" % (len(POSITIONS), each, args.rounds))
    if args.reference:
        print("reference build %s: x ref is engine-x64 and x64 (uci) to ref-x64, engine-x86 to ref-x86"
              % os.path.abspath(args.reference))
    header = "%-10s %14s %12s %12s %8s %14s" % ("engine", "nodes/s", "min", "max", "spread", "x engine-x64")
    print(header + (" %8s" % "x ref" if args.reference else ""))
    for name, _ in todo:
        if nps[name]:
            middle = statistics.median(nps[name])
            low, high = min(nps[name]), max(nps[name])
            row = "%-10s %14.0f %12.0f %12.0f %7.1f%% %14s" % (
                name, middle, low, high, 100.0 * (high - low) / middle, median_cell(ratio[name]))
            print(row + (" %8s" % median_cell(to_reference[name]) if args.reference else ""))


if __name__ == "__main__":
    main()
