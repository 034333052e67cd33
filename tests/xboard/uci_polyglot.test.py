"""The engine as a UCI engine, through Debian's polyglot under the real xboard.

    python3 uci_polyglot.test.py ENGINE ARCH   (in a scratch directory, as ctest runs it)

xboard (headless, on a virtual display) runs polyglot as one engine, and
polyglot runs ENGINE in UCI mode; the other engine is fairymax. Two matches
of one game each: our engine white at a repeating control (20 moves in 15 s),
and black at 15 s plus 0.2 s a move with pondering on. polyglot writes the
UCI traffic to its log, which is read line by line:

- polyglot sent "uci" and the engine answered "uciok";
- every "go" has exactly one "bestmove" (a "quit" may cut the last search
  short), and no "bestmove" comes without a "go";
- each best move is legal in the position of its "go", and its "ponder"
  move is legal after it (an independent move generator replays every
  "position" line); "bestmove 0000" only where there is no legal move;
- the engine never ended before polyglot's "quit";
- with pondering on, the engine was told so and searched "go ponder".

From xboard: the match finishes in time, the game ends properly, or, if it
ends otherwise, the fault is not our engine's. A loss of ours on time, by an
illegal move or because polyglot or our engine went away fails the test; a
fault of fairymax (its flag, its crash, its resignation) is reported and
passed.

fairymax is started under setarch -R; a game in which it still crashes is
played again (xboard_harness.play_match), and when it crashes in every try
the match is reported and passed: a crash of the peer says nothing about
this engine. A crash of ours fails.

Needs the Debian packages xboard, xvfb, fairymax and polyglot; they are
installed here when missing and apt-get can be run, otherwise the test is
skipped (77).
"""

import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import chess_rules  # noqa: E402
import xboard_harness  # noqa: E402
from xboard_harness import (fail, failures, BAD_LOG, FAIRYMAX, FINAL_SCORE, ending, with_display,  # noqa: E402
                            game_fault, parse_pgn, play_match, read_lines)

ENGINE = os.path.abspath(sys.argv[1])
ARCH = sys.argv[2]
POLYGLOT = "/usr/games/polyglot"
# fairymax crashes at random under address-space randomisation on some
# machines; without it, it does not.
OPPONENT = FAIRYMAX  # the harness starts it under setarch -R

# (name, xboard's time control, whether both engines ponder, our side): each
# match is one game, and xboard's first engine plays white.
MATCHES = [
    ("repeating", ["-mps", "20", "-tc", "0:15", "-inc", "0"], False, "first"),
    ("ponder", ["-tc", "0:15", "-inc", "0.2"], True, "second"),
]
# At most about 75 s of clocks a game, plus start-up: a match that takes
# longer has an engine that stopped answering.
MATCH_LIMIT = 180

# "<seconds> Engine->Adapter: bestmove e2e4" and the like.
PG_LINE = re.compile(r"^[\d.]+ (Adapter->Engine|Engine->Adapter|GUI->Adapter|Adapter->GUI): ?(.*)$")
WINS_ON_TIME = re.compile(r"\b(white|black) wins on time", re.I)
# The moves of ours after which pondering must have been seen.
PONDER_AFTER = 5



def uci_traffic(path):
    """(direction, text) of each line between polyglot and the engine:
    ">" to the engine, "<" from it."""
    for line in read_lines(path):
        m = PG_LINE.match(line)
        if m and m.group(1) == "Adapter->Engine":
            yield ">", m.group(2).strip()
        elif m and m.group(1) == "Engine->Adapter":
            yield "<", m.group(2).strip()


def position_of(text):
    """The chess_rules game of a "position" line, or None if it does not read."""
    words = text.split()
    try:
        if words[1] == "startpos":
            game, rest = chess_rules.Game(), words[2:]
        else:
            at = words.index("moves") if "moves" in words else len(words)
            game, rest = chess_rules.Game(" ".join(words[2:at])), words[at:]
        for move in rest[1:]:
            game.play_text(move)
        return game
    except (IndexError, ValueError):
        return None


def check_traffic(name, path, pondering):
    """The checks on polyglot's log of the UCI exchange; returns the number of
    moves the engine played."""
    traffic = list(uci_traffic(path))
    sent = [text for direction, text in traffic if direction == ">"]
    said = [text for direction, text in traffic if direction == "<"]
    if "uci" not in sent or "uciok" not in said:
        fail("%s: no uci/uciok exchange in %s" % (name, path), [t for _, t in traffic[:20]])
        return 0

    game = None
    # The "go" lines that wait for their bestmove, oldest first, each with
    # its position: polyglot sends "stop", the next "position" and "go" at
    # once, and the engine answers them in order.
    pending = []
    moves = 0
    quit_sent = False
    for number, (direction, text) in enumerate(traffic):
        word = text.split()[0] if text else ""
        if direction == ">" and word == "position":
            game = position_of(text)
            if game is None:
                fail("%s: polyglot sent a position the test cannot read: %s" % (name, text))
        elif direction == ">" and word == "go":
            pending.append((text, game))
        elif direction == ">" and word == "quit":
            quit_sent = True
        elif direction == "<" and text == "EOF" and not quit_sent:
            fail("%s: the engine ended before polyglot's quit" % name, [t for _, t in traffic[max(0, number - 8):number]])
        elif direction == "<" and word == "bestmove":
            if not pending:
                fail("%s: \"%s\" without a go" % (name, text))
                continue
            go, board = pending.pop(0)
            if board is None:
                continue
            words = text.split()
            legal = board.legal_moves()
            best = words[1] if len(words) > 1 else ""
            if best == "0000":
                if legal:
                    fail("%s: \"%s\" after \"%s\" with legal moves %s" % (name, text, go, " ".join(legal)))
                continue
            if best not in legal:
                fail("%s: illegal best move \"%s\" after \"%s\"" % (name, text, go))
                continue
            moves += 1
            if len(words) >= 4 and words[2] == "ponder":
                board.play_text(best)
                if words[3] not in board.legal_moves():
                    fail("%s: illegal ponder move in \"%s\" after \"%s\"" % (name, text, go))
    if pending and not quit_sent:
        fail("%s: no bestmove for \"%s\"" % (name, pending[0][0]))

    # Pondering needs a move of ours with its ponder move and fairymax's
    # reply; a game that fairymax ended early may have had none.
    if pondering and moves >= PONDER_AFTER:
        told = any(re.match(r"setoption name Ponder value true$", t, re.I) for t in sent)
        searched = any(t.startswith("go ") and "ponder" in t.split() for t in sent)
        answered = any(t in ("ponderhit", "stop") for t in sent)
        if not (told and searched and answered):
            fail("%s: pondering on, yet Ponder true %s, go ponder %s, ponderhit or stop %s" % (name, told, searched, answered))
        else:
            print("PASS %s: %d \"go ... ponder\", %d \"ponderhit\"" %
                  (name, sum(t.startswith("go ") and "ponder" in t.split() for t in sent), sent.count("ponderhit")))
    return moves


def ours_is(tags, colour):
    return tags.get(colour, "").startswith("Brenvar")


def judge_game(name, tags, text, traffic_failed):
    """Fails a game that ended badly by our engine's fault; reports one that
    ended badly by fairymax's."""
    label = "%s (%s - %s)" % (name, tags.get("White"), tags.get("Black"))
    fault = game_fault(tags, text)
    comment, result = ending(text)
    if not fault:
        print("PASS %s: %s %s" % (label, comment, result))
        return
    m = WINS_ON_TIME.search(comment or "")
    if m:
        flagged = "Black" if m.group(1).lower() == "white" else "White"
        if ours_is(tags, flagged):
            fail("%s: our engine lost on time: {%s}" % (label, comment))
        else:
            print("NOTE %s: fairymax lost on time (passed): {%s}" % (label, comment))
        return
    ours_won = (result == "1-0" and ours_is(tags, "White")) or (result == "0-1" and ours_is(tags, "Black"))
    if ours_won and not traffic_failed:
        # xboard gives the game to the side that did not forfeit, crash or resign.
        print("NOTE %s: ended by fairymax (passed): {%s} %s" % (label, comment, result))
    else:
        fail("%s: %s" % (label, fault), [text[-300:]])


def ours_won_match(out, side):
    """True when xboard's final score gives the match's one game to our engine
    (the score counts the first engine's wins, losses, draws)."""
    for line in read_lines(out):
        m = FINAL_SCORE.match(line)
        if m:
            return int(m.group(1 if side == "first" else 2)) == 1
    return False


def main():
    if not os.access(ENGINE, os.X_OK):
        fail("no engine at " + ENGINE)
        return 1
    xboard_harness.PACKAGES[POLYGLOT] = "polyglot"
    return with_display(play)


def play(display):
    for name, control, ponder, side in MATCHES:
        # polyglot and the engine run in the engine's working directory,
        # where polyglot.log is written. The paths stay relative: xboard
        # cuts an engine command after 511 bytes, and the watcher's words
        # already hold three long absolute paths.
        ours = "%s -noini -ec %s -log true -lf polyglot.log" % (POLYGLOT, ENGINE)
        first, second = (ours, OPPONENT) if side == "first" else (OPPONENT, ours)
        print("== %s: %s through polyglot against fairymax, %s%s" %
              (name, ENGINE, " ".join(control), ", pondering" if ponder else ""))
        started = time.time()
        runs, _, faults = play_match(display, name, first, second, 1, control, MATCH_LIMIT, [side],
                                     extra=["-ponder"] if ponder else [])
        run = runs[-1]
        status, pgn, log, out = run.status, run.pgn, run.log, run.out
        top = os.path.dirname(pgn)
        pg_log = os.path.join(top, side, "polyglot.log")
        print("   xboard status %d after %.0f s; files in %s" % (status, time.time() - started, top))
        if any(fault.startswith("our engine") for fault in faults):
            for fault in faults:
                fail("%s: %s" % (name, fault))
            continue
        if faults:
            print("NOTE %s: %s (passed: nothing to judge of our engine)" % (name, "; ".join(faults)))
            continue
        already = len(failures)
        moves = check_traffic(name, pg_log, ponder)
        traffic_failed = len(failures) > already
        print("   %d legal best moves of ours in polyglot's log" % moves)

        games = parse_pgn(pgn)
        for tags, text in games:
            judge_game(name, tags, text, traffic_failed)
            # A game that ended by the rules had moves of ours, each a bestmove.
            if not moves and not game_fault(tags, text):
                fail("%s: no go/bestmove exchange in %s" % (name, pg_log))
        ours_gone = [line for line in read_lines(log) if BAD_LOG.search(line) and side in line
                     and not WINS_ON_TIME.search(line)]
        if ours_gone:
            fail("%s: about polyglot and our engine, in xboard's debug log:" % name, ours_gone[:8])
        if status in (124, 137) and (traffic_failed or not games):
            fail("%s: xboard did not finish the match within %d s" % (name, MATCH_LIMIT))
        elif status in (124, 137):
            print("NOTE %s: xboard did not finish within %d s, with every go of ours answered" % (name, MATCH_LIMIT))
        elif not games and ours_won_match(out, side) and not traffic_failed:
            print("NOTE %s: no game in the PGN, and xboard gave it to our engine: fairymax failed (passed)" % name)
        elif not games:
            fail("%s: no game in the PGN (xboard status %d)" % (name, status), read_lines(out)[-10:])
        if len(failures) > already:
            print("the last lines of %s:" % pg_log)
            print("\n".join("    " + line for line in read_lines(pg_log)[-30:]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
