"""The match harness itself (xboard_harness.play_match) against a stand-in
opponent that dies of a segmentation fault on its first move.

    python3 harness.test.py ENGINE ARCH   (in a scratch directory, as ctest runs it)

Each case plays a match of two games under the real xboard, the engines at
depth 3, and checks what the harness made of the crash:

- a peer that crashes once: the harness says "the opponent crashed: ..." on
  a line of its own, plays the game again (the stand-in then runs ENGINE)
  and the match counts two proper games and no fault;
- a peer that crashes every time: the game is played again REPLAYS times,
  then the match fails with a fault that names the peer;
- our own engine crashing (the stand-in as our side): the match fails at
  once, without a replay.

Needs the Debian packages xboard, xvfb and util-linux; skipped (77) when one
is missing (tools/setup.sh test installs them).
"""
import contextlib
import io
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xboard_harness import REPLAYS, game_fault, play_match, with_display  # noqa: E402

ENGINE = os.path.abspath(sys.argv[1])
STAND_IN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "crashing_peer.py")
GAMES = 2
CONTROL = ["-tc", "0:15", "-inc", "0", "-depth", "3"]
LIMIT = 120

# name, crashes of the stand-in before it runs ENGINE, the stand-in's side,
# the runs expected, the games that count, the fault expected (None, or words in it).
CASES = [
    ("crashes-once", 1, "second", 2, GAMES, None),
    ("crashes-always", 1000, "second", REPLAYS + 1, 0, "keeps crashing"),
    ("ours-crashes", 1000, "first", 1, 0, "our engine crashed"),
]

failures = []


def check(ok, what):
    print(("PASS " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def run_case(display, name, crashes, side, want_runs, want_games, want_fault):
    count = os.path.abspath(name + ".starts")
    if os.path.exists(count):
        os.remove(count)
    stand_in = " ".join([sys.executable, STAND_IN, count, str(crashes), ENGINE])
    first, second = (stand_in, ENGINE) if side == "first" else (ENGINE, stand_in)
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        runs, games, faults = play_match(display, name, first, second, GAMES, CONTROL, LIMIT, ["first"])
    lines = printed.getvalue().splitlines()
    print("\n".join("    " + line for line in lines))
    print("    faults: %s" % faults)
    crash_lines = [line for line in lines if line.startswith("the opponent crashed: ")]
    said = "the opponent crashed: the second engine (%s) died of SIGSEGV in game 1" % stand_in
    crashed = [run for run in runs if run.crashes]
    check(len(runs) == want_runs, "%s: %d xboard runs, expected %d" % (name, len(runs), want_runs))
    check(len(crashed) == (want_runs - 1 if want_fault is None else want_runs),
          "%s: %d runs ended by a crash" % (name, len(crashed)))
    check(all(run.crashes == [(side, "SIGSEGV", 0)] for run in crashed),
          "%s: each crashed run recorded the stand-in's SIGSEGV before any game finished" % name)
    if side == "second":
        check(len(crash_lines) == len(crashed) and all(line == said for line in crash_lines),
              "%s: each crash reported on a line of its own: %r" % (name, said))
    else:
        check(not crash_lines, "%s: our engine's crash is not reported as the opponent's" % name)
    check(len(games) == want_games, "%s: %d games count, expected %d" % (name, len(games), want_games))
    for number, (tags, text) in enumerate(games, 1):
        check(game_fault(tags, text) is None, "%s: game %d ended properly: %s" % (name, number, text[-80:]))
    if want_fault is None:
        check(faults == [], "%s: no fault" % name)
    else:
        check(len(faults) == 1 and want_fault in faults[0], "%s: one fault, saying %r" % (name, want_fault))
        check(len(faults) == 1 and stand_in in faults[0], "%s: the fault names the crashing engine" % name)


def play_cases(display):
    for case in CASES:
        print("== " + case[0])
        run_case(display, *case)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(with_display(play_cases))
