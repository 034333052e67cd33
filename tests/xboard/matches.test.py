"""The engine under the real xboard front end, headless on a virtual display.

    python3 matches.test.py ENGINE ARCH   (in a scratch directory, as ctest runs it)

ENGINE plays two short matches of two games through xboard, the whole game in
15 seconds a side with the full search (no depth cap): one against fairymax,
one against the other build of this engine (engine-x64 against engine-x86),
the second with book.bin in both engines' working directories. A match passes
when

- xboard finishes it in time and reports a final score over all its games;
- every game in the PGN has a proper result (1-0, 0-1, 1/2-1/2, never "*")
  that agrees with its Result tag, and its last comment says it ended by the
  rules or by xboard's adjudication: checkmate, stalemate, repetition, the
  50-move rule, insufficient material (also as a claim that xboard checked);
- no game ended by an illegal move or an illegal-move claim, on time, by
  resignation, or because an engine exited or stopped answering, and xboard
  complained about nothing (its "xboard: ..." lines, the debug log); only
  fairymax losing on time is reported and passed: its clock is its own, and
  on a loaded machine it can overstep the 15 s in a long game;
- xboard accepted every feature our engine announced, and rejected none;
- in the book match, each of our engines played a move from its book.

fairymax is started under setarch -R (xboard_harness.engine_argv says why).
If it still crashes, the harness says so on a line of its own ("the opponent
crashed: ...") and plays that game again, up to xboard_harness.REPLAYS
times; the match fails when our engine crashes. When fairymax crashes in
every try of one game, that is reported and passed, and the games before it
are judged: a crash of the peer says nothing about this engine. Checks of
xboard's exit status, its messages and the complaints in its debug log skip
a run that a crash cut short; its finished games, and what our engine said
in it, are checked as any other.

Needs the Debian packages xboard, xvfb, fairymax and util-linux (tools/setup.sh
test installs them); skipped (77) when one is missing.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xboard_harness import (fail, failures, BAD_LOG, FAIRYMAX, FINAL_SCORE, ending, exchange, game_fault,  # noqa: E402
                            move_shares, play_match, read_lines, with_display)

ENGINE = os.path.abspath(sys.argv[1])
ARCH = sys.argv[2]
SOURCE = os.environ.get("BRENVAR_SOURCE_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BUILD = os.environ.get("BRENVAR_BUILD_DIR", os.path.dirname(ENGINE))
OTHER = os.path.join(BUILD, "engine-" + {"x64": "x86", "x86": "x64"}[ARCH])
BOOK = os.path.join(SOURCE, "tests", "book", "data", "book.bin")

GAMES = 2
# Whole game in 15 seconds a side, the full search. The clock is read before
# each iteration and, once xboard has sent "time", inside the search too: a
# move that has used a quarter of the remaining clock is cut short, so even
# at this pace no flag may fall.
TIME_CONTROL = ["-tc", "0:15", "-inc", "0"]
# Two games at most 30 s of clocks each, plus start-up and pauses; a match that
# takes longer has an engine that stopped answering.
MATCH_LIMIT = 180

# Every feature our engine announces; xboard must accept each one.
FEATURES = {"myname", "reuse", "setboard", "memory", "smp", "usermove", "san", "time", "debug", "ping", "nps", "done"}


# "White wins on time" and the like: the other side's flag fell.
WINS_ON_TIME = re.compile(r"\b(white|black) wins on time", re.I)


def opponent_flag(tags, text, opponent):
    """True when the game ended with the flag of the player whose name begins
    with `opponent` (None: no player's flag is passed)."""
    comment, _ = ending(text)
    m = WINS_ON_TIME.search(comment or "")
    if opponent is None or not m:
        return False
    flagged = "Black" if m.group(1).lower() == "white" else "White"
    return tags.get(flagged, "").startswith(opponent)


def check_run(name, run, opponent_flags):
    """xboard's exit status, its messages and the debug log of a run that no
    crash cut short."""
    if run.status in (124, 137):
        fail("%s: xboard did not finish the match within %d s (an engine stopped answering?)" % (name, MATCH_LIMIT))
    elif run.status != 0:
        fail("%s: xboard exited with status %d" % (name, run.status))

    # xboard's own messages: only the final score, over all the games.
    scores = []
    for line in read_lines(run.out):
        m = FINAL_SCORE.match(line)
        if m:
            scores.append(sum(int(n) for n in m.groups()))
        elif line.startswith("xboard:") or BAD_LOG.search(line):
            fail("%s: xboard said: %s" % (name, line))
    if scores != [run.games]:
        fail("%s: no final score over %d games from xboard" % (name, run.games), read_lines(run.out))

    # The log: nothing refused, no engine gone, no flag fallen.
    bad = [line for line in read_lines(run.log)
           if BAD_LOG.search(line) and not (opponent_flags and WINS_ON_TIME.search(line))]
    if bad:
        fail("%s: in the debug log:" % name, bad[:8])


def check_match(name, runs, games, faults, ours, book, opponent):
    already = len(failures)
    opponent_flags = 0
    peer_faults = [fault for fault in faults if not fault.startswith("our engine")]
    for fault in faults:
        if fault in peer_faults:
            print("NOTE %s: %s (passed; the %d games before it are judged)" % (name, fault, len(games)))
        else:
            fail("%s: %s" % (name, fault))

    if len(games) != GAMES and not peer_faults:
        fail("%s: %d games in the PGN, expected %d" % (name, len(games), GAMES))
    for number, (tags, text) in enumerate(games, 1):
        label = "%s game %d (%s - %s)" % (name, number, tags.get("White"), tags.get("Black"))
        fault = game_fault(tags, text)
        if fault and opponent_flag(tags, text, opponent):
            opponent_flags += 1
            print("NOTE %s: the opponent lost on time (passed): %s" % (label, text[text.rindex("{"):]))
        elif fault:
            fail("%s: %s" % (label, fault), [text[-300:]])
        else:
            print("PASS %s: %s" % (label, text[text.rindex("{"):]))

    for run in runs:
        if not run.crashes:
            check_run(name, run, opponent_flags)

    # Features: each one our engine announced is accepted, none rejected; and
    # our engine answers no command with an error. Only lines that begin with
    # "feature" count, as for xboard: the engine's first one follows its "> "
    # prompt ("> feature done=0"), so xboard never takes that done=0, and it
    # gets done=1 at once after it.
    for run in runs:
        log = read_lines(run.log)
        for side in ours:
            announced, accepted, rejected = set(), set(), set()
            for direction, _, text in exchange(log, {side}):
                if direction == "<" and text.startswith("feature "):
                    announced.update(re.findall(r'(\w+)=(?:"[^"]*"|\S+)', text))
                elif direction == ">" and text.startswith("accepted "):
                    accepted.add(text.split()[1])
                elif direction == ">" and text.startswith("rejected "):
                    rejected.add(text.split()[1])
                elif direction == "<" and re.match(r"(Error|Illegal move|tellusererror)", text):
                    fail("%s: %s engine said: %s" % (name, side, text))
            if not FEATURES <= announced:
                fail("%s: %s engine never announced %s" % (name, side, " ".join(sorted(FEATURES - announced))))
            if announced - accepted:
                fail("%s: xboard did not accept %s from the %s engine" %
                     (name, " ".join(sorted(announced - accepted)), side))
            if rejected:
                fail("%s: xboard rejected %s from the %s engine" % (name, " ".join(sorted(rejected)), side))
            if FEATURES <= announced and not announced - accepted and not rejected:
                print("PASS %s: xboard accepted every feature of the %s engine: %s" %
                      (name, side, " ".join(sorted(announced))))

    # How close to its flag our engine came: the largest share of its
    # remaining clock that one move took (information, not a check).
    for side in ours:
        shares = [share for run in runs for share in move_shares(read_lines(run.log), side)]
        if shares:
            took, clock, share = max(shares, key=lambda s: s[2])
            print("   %s engine: %d moves, the largest took %d ms of %d ms left (%.1f%%)" %
                  (side, len(shares), took, clock, 100 * share))

    # The book: a "# Bookmove:move M" line, and M is the engine's next move.
    if book:
        for side in ours:
            played = []
            for run in runs:
                lines = [text for direction, _, text in exchange(read_lines(run.log), {side}) if direction == "<"]
                for i, line in enumerate(lines):
                    if line.startswith("# Bookmove:move "):
                        move = next((m for m in lines[i + 1:] if m.startswith("move ")), None)
                        if move == line[len("# Bookmove:"):]:
                            played.append(move)
            if played:
                print("PASS %s: the %s engine played %d moves from its book.bin" % (name, side, len(played)))
            else:
                fail("%s: the %s engine played no move from its book.bin" % (name, side))

    if len(failures) > already:
        for run in runs:
            print("the last lines of %s:" % run.log)
            print("\n".join("    " + line for line in read_lines(run.log)[-30:]))


def play_matches(display):
    matches = [
        ("fairymax", ENGINE, FAIRYMAX, ["first"], False, "Fairy-Max"),
        ("builds", ENGINE, OTHER, ["first", "second"], True, None),
    ]
    for name, first, second, ours, book, opponent in matches:
        print("== %s: %s against %s%s" % (name, first, second, ", book.bin for both" if book else ""))
        books = {"first": BOOK, "second": BOOK} if book else {}
        runs, games, faults = play_match(display, name, first, second, GAMES, TIME_CONTROL, MATCH_LIMIT, ours, books)
        for run in runs:
            print("   xboard status %d after %.0f s; files in %s" % (run.status, run.seconds, os.path.dirname(run.pgn)))
        check_match(name, runs, games, faults, ours, book, opponent)
    return 1 if failures else 0


def main():
    for engine in (ENGINE, OTHER):
        if not os.access(engine, os.X_OK):
            fail("no engine at " + engine)
            return 1
    if not os.path.isfile(BOOK):
        fail("no book at " + BOOK)
        return 1
    return with_display(play_matches)


if __name__ == "__main__":
    sys.exit(main())
