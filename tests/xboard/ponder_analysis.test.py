"""Pondering and analysis under the real xboard, headless on a virtual display.

    python3 ponder_analysis.test.py ENGINE ARCH   (in a scratch directory, as ctest runs it)

Two sessions:

- ponder: a match of two games against fairymax, 15 seconds a side for the
  whole game, with xboard's "Ponder Next Move" on (-ponder), so that both
  engines think on the opponent's time. It passes when xboard sent our
  engine "hard", our engine printed thinking lines between its own move and
  the opponent's reply after most of its moves (it pondered), and nothing in
  the games or the debug log is our engine's fault: no flag of ours fallen,
  no illegal move played or claimed by us or refused by us, no crash or exit
  of ours, every game with a result. What befalls fairymax (a crash, a flag,
  an illegal move) is reported and passed: it says nothing about this engine.
  fairymax runs under "setarch -R": with address-space randomisation it
  crashes at random.
- analysis: xboard's Analyze File mode (-mode AnalyzeFile) steps through a
  short game, a move every 1.5 s; xboard sends "analyze", each move of the
  game as "usermove", "." for the status line and "exit" at the end. It
  passes when our engine never sends a move; after "analyze" and after each
  move it starts a new search (its header line) whose thinking lines come
  depth after depth from 1 with no depth left out, and some search goes on
  past its first iteration (how deep the searches get in 1.5 s depends on
  the machine; depth 2 of these positions costs a few hundred nodes, which
  any machine searches in that time); every "." is answered with a
  "stat01:" line; and after "exit" no search starts.

Needs the Debian packages xboard, xvfb and fairymax; they are installed here
when missing and apt-get can be run, otherwise the test is skipped (77).
"""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xboard_harness import (fail, failures, CRASH_ENDING, FAIRYMAX, ILLEGAL_ENDING, TIME_ENDING, XBOARD,  # noqa: E402
                            ending, exchange, parse_pgn, read_lines, run_match, with_display)

ENGINE = os.path.abspath(sys.argv[1])
ARCH = sys.argv[2]
OUR_NAME = "Brenvar"
OPPONENT = FAIRYMAX  # run_match starts it under setarch -R

GAMES = 2
TIME_CONTROL = ["-tc", "0:15", "-inc", "0"]
MATCH_LIMIT = 180
# Our engine pondered after at least this share of its moves that the
# opponent answered (in practice nearly all: a reply can only come before
# the ponder search's first line when it is instant).
PONDER_SHARE = 0.5

# The game of the analysis session, a move every ANALYSIS_DELAY seconds.
ANALYSIS_GAME = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6"
ANALYSIS_DELAY = "1.5"
ANALYSIS_LIMIT = 120
DEEPEST_AT_LEAST = 2

THINKING = re.compile(r"^(\d+) -?\d+ \d+ \d+ \S")
HEADER = "depth score time nodes move"
# xboard names the engine that went away: ours is always its first.
EXITED = re.compile(r"(first|second) chess program.*exited unexpectedly|exited unexpectedly", re.I)



def note(what):
    print("NOTE:", what)


def peer_went_away(out, log):
    """True when xboard says the second engine (fairymax) exited."""
    return any(EXITED.search(line) and "second" in line.lower() for line in read_lines(out) + log)


def our_engine_went_away(out, log):
    return any(EXITED.search(line) and "second" not in line.lower() for line in read_lines(out) + log)


def check_ponder_match(run):
    status, pgn, log_path, out = run.status, run.pgn, run.log, run.out
    log = read_lines(log_path)
    already = len(failures)
    # The harness ends xboard as soon as an engine crashes, often before
    # xboard has said that one went away: its own record counts too.
    peer_gone = peer_went_away(out, log) or any(side == "second" for side, _, _ in run.crashes)
    for side, signal_name, done in run.crashes:
        (fail if side == "first" else note)("ponder: the %s engine died of %s after %d games" %
                                            (side, signal_name, done))
    if our_engine_went_away(out, log):
        fail("ponder: our engine exited unexpectedly", [l for l in read_lines(out) + log if EXITED.search(l)][:4])
    if status != 0:
        if peer_gone:
            note("ponder: xboard status %d after fairymax went away" % status)
        else:
            fail("ponder: xboard status %d (an engine stopped answering within %d s?)" % (status, MATCH_LIMIT))

    for number, (tags, text) in enumerate(parse_pgn(pgn), 1):
        white, black = tags.get("White", ""), tags.get("Black", "")
        ours_white = white.startswith(OUR_NAME)
        comment, result = ending(text)
        label = "ponder game %d (%s - %s): {%s} %s" % (number, white, black, comment, result)
        if result not in ("1-0", "0-1", "1/2-1/2"):
            (note if peer_gone else fail)(label + ": no result")
            continue
        lost = result == ("0-1" if ours_white else "1-0")
        faulty = comment and (TIME_ENDING.search(comment) or ILLEGAL_ENDING.search(comment)
                              or CRASH_ENDING.search(comment))
        if faulty and lost:
            fail(label + ": our engine lost by a fault")
        elif faulty:
            note(label + ": the opponent's fault, passed")
        else:
            print("PASS " + label)

    # Our engine's side of the exchange: "hard" received, no move refused,
    # no error, and thinking lines between its move and the reply.
    said = [(d, text) for d, _, text in exchange(log, {"first"})]
    if not any(d == ">" and text == "hard" for d, text in said):
        fail("ponder: xboard never sent our engine \"hard\"")
    for d, text in said:
        if d == "<" and re.match(r"(Error|Illegal move|tellusererror)", text):
            fail("ponder: our engine said: " + text)
    answered = pondered = hits = 0
    after_move = False
    lines = 0
    header_since_reply = False
    for d, text in said:
        if d == "<" and text.startswith("move "):
            if answered and not header_since_reply:
                hits += 1
            after_move, lines = True, 0
        elif d == "<" and after_move and THINKING.match(text):
            lines += 1
        elif d == "<" and text == HEADER:
            header_since_reply = True
        elif d == ">" and after_move and text.startswith(("usermove", "time ")):
            answered += 1
            pondered += lines > 0
            after_move = False
            header_since_reply = False
        elif d == ">" and after_move and text.split()[:1] in (["result"], ["new"], ["force"], ["quit"]):
            after_move = False
    print("   our engine pondered after %d of its %d answered moves; %d replies came as it expected" %
          (pondered, answered, hits))
    if answered == 0:
        (note if peer_gone else fail)("ponder: no move of our engine was answered")
    elif pondered < PONDER_SHARE * answered:
        fail("ponder: our engine pondered after only %d of %d answered moves" % (pondered, answered))
    if len(failures) > already:
        print("the last lines of %s:" % log_path)
        print("\n".join("    " + line for line in log[-30:]))


def run_analysis(display, top):
    """xboard analysing ANALYSIS_GAME with our engine; ended (by its pid)
    once it has sent "exit" and the engine has had a moment to act on it.
    Returns (debug log path, xboard's output path, True if "exit" was sent)."""
    top = os.path.abspath(top)
    shutil.rmtree(top, ignore_errors=True)
    home, work = os.path.join(top, "home"), os.path.join(top, "first")
    os.makedirs(home)
    os.makedirs(work)
    game, log, out = (os.path.join(top, f) for f in ("game.pgn", "xb.log", "xboard.out"))
    with open(game, "w") as f:
        f.write('[Event "analysis"]\n[Result "*"]\n\n%s *\n' % ANALYSIS_GAME)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LANG", "LC_", "XAUTHORITY"))}
    env.update(HOME=home, DISPLAY=":%d" % display.number, LC_ALL="C")
    command = [XBOARD, "-fcp", ENGINE, "-fd", work, "-lgf", game, "-lgi", "1", "-mode", "AnalyzeFile",
               "-td", ANALYSIS_DELAY, "-noGUI", "-debug", "-nameOfDebugFile", log, "-xexit",
               "-saveSettingsOnExit", "false", "-soundProgram", ""]
    exited = False
    with open(out, "w") as sink:
        proc = subprocess.Popen(command, cwd=top, env=env, stdin=subprocess.DEVNULL, stdout=sink,
                                stderr=subprocess.STDOUT)
        try:
            deadline = time.monotonic() + ANALYSIS_LIMIT
            while time.monotonic() < deadline and proc.poll() is None:
                if any(d == ">" and text == "exit" for d, _, text in exchange(read_lines(log), {"first"})):
                    exited = True
                    time.sleep(2)
                    break
                time.sleep(0.5)
        finally:
            # xboard ends its engine ("quit") when it is terminated.
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(20)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
    return log, out, exited


def check_analysis(log_path, out, exited):
    log = read_lines(log_path)
    already = len(failures)
    said = [(d, text) for d, _, text in exchange(log, {"first"})]
    if our_engine_went_away(out, log):
        fail("analysis: our engine exited unexpectedly")
    start = next((i for i, (d, text) in enumerate(said) if d == ">" and text == "analyze"), None)
    if start is None:
        fail("analysis: xboard never sent \"analyze\" (did our engine refuse analysis?)")
        return
    if not exited:
        fail("analysis: xboard never sent \"exit\" within %d s" % ANALYSIS_LIMIT)
    end = next((i for i, (d, text) in enumerate(said) if i > start and d == ">" and text == "exit"), len(said))

    for d, text in said:
        if d == "<" and text.startswith("move "):
            fail("analysis: our engine played a move: " + text)
        if d == "<" and re.match(r"(Error|Illegal move|tellusererror)", text):
            fail("analysis: our engine said: " + text)

    # Each search: begun by its header, then depths 1, 2, ... with none left
    # out (a depth may print several lines as its best line changes).
    searches, depth, deepest = 0, None, 0
    positions = 1  # the position at "analyze"
    restarted = False
    dots = stats = 0
    for d, text in said[start:end]:
        if d == ">" and text.startswith(("usermove", "undo", "new", "setboard")):
            positions += 1
            if not restarted:
                fail("analysis: no new search for the position before %r" % text)
            restarted = False
        elif d == ">" and text == ".":
            dots += 1
        elif d == "<" and text.startswith("stat01: "):
            stats += 1
        elif d == "<" and text == HEADER:
            searches += 1
            restarted = True
            depth = 0
        elif d == "<" and THINKING.match(text) and depth is not None:
            n = int(THINKING.match(text).group(1))
            if n not in (depth, depth + 1):
                fail("analysis: depth %d after depth %d: %s" % (n, depth, text))
            depth = n
            deepest = max(deepest, n)
    if not restarted:
        fail("analysis: no new search for the last position")
    print("   %d positions, %d searches, deepest depth %d; %d status requests, %d status lines" %
          (positions, searches, deepest, dots, stats))
    if searches < positions:
        fail("analysis: %d searches for %d positions" % (searches, positions))
    if deepest < DEEPEST_AT_LEAST:
        fail("analysis: the deepest line reached depth %d, expected at least %d" % (deepest, DEEPEST_AT_LEAST))
    # A "." that arrives while the engine passes from one search to the
    # next is answered from the last search; every one is answered.
    late_stats = sum(1 for d, text in said[end:] if d == "<" and text.startswith("stat01: "))
    if stats + late_stats < dots:
        fail("analysis: %d of %d status requests answered" % (stats + late_stats, dots))
    if any(d == "<" and text == HEADER for d, text in said[end:]):
        fail("analysis: a search started after \"exit\"",
             [text for d, text in said[end:end + 12]])
    if len(failures) == already:
        print("PASS analysis: lines at every depth for every position, no move, \"exit\" obeyed")
    else:
        print("the last lines of %s:" % log_path)
        print("\n".join("    " + line for line in log[-30:]))


def main():
    if not os.access(ENGINE, os.X_OK):
        fail("no engine at " + ENGINE)
        return 1
    return with_display(play)


def play(display):
    print("== ponder: %s against %s, both pondering" % (ENGINE, OPPONENT))
    started = time.time()
    run = run_match(display, "ponder", ENGINE, OPPONENT, GAMES, TIME_CONTROL, MATCH_LIMIT, extra=["-ponder"])
    print("   xboard status %d after %.0f s; files in %s" % (run.status, time.time() - started,
                                                           os.path.abspath("ponder")))
    check_ponder_match(run)

    print("== analysis: %s analysing %s" % (ENGINE, ANALYSIS_GAME))
    started = time.time()
    log, out, exited = run_analysis(display, "analysis")
    print("   %.0f s; files in %s" % (time.time() - started, os.path.abspath("analysis")))
    check_analysis(log, out, exited)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
