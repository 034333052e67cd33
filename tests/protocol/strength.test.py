"""The strength levels (UCI_LimitStrength, UCI_Elo) as front ends meet them.

With the limit on, a game is played through each protocol: every move is
legal and comes within the clock it was given, every command is answered
while the engine thinks or holds its move (in the UCI game "isready" comes
with "go", in the same write), and a UCI "bestmove" is the move of the last
"info ... pv" before it. "stop", "?" and "quit" end a held move at once
(the move would otherwise take half a minute). With the limit off, whatever
was set before, the output is the full strength's, line for line.

The waits have a generous guard; nothing here measures speed.

Run as: python3 strength.test.py ENGINE ARCH (in a scratch directory).
"""
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from chess_rules import Game  # noqa: E402
from engine_io import run_scenes, run_script  # noqa: E402

GUARD_S = 60
# A held move would take this long; the commands that end it must do so far sooner.
HELD_MS = 30000
ENDED_WITHIN_S = 10
MOVE = r"[a-h][1-8][a-h][1-8][qrbn]?"


def uci_game(engine, elo=1350, plies=40):
    """The engine plays both sides under a clock of 4 s and 50 ms a move."""
    engine.send("uci", "setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value %d" % elo)
    engine.wait_for(r"^uciok$", GUARD_S)
    game, moves, clock = Game(), [], [4000, 4000]
    for ply in range(plies):
        if not game.legal_moves():
            break
        side = ply % 2
        # One write: "isready" is there before the search starts, so the
        # search hears it whatever the machine's speed. Written apart, it may
        # come after the search has looked at its input for the last time,
        # and is then rightly answered after "bestmove".
        sent = engine.send("\n".join(["position startpos" + (" moves " + " ".join(moves) if moves else ""),
                                      "go wtime %d btime %d winc 50 binc 50" % tuple(clock), "isready"]))
        lines = engine.until(lambda line: line.startswith("bestmove"), GUARD_S)
        took = int((engine.stamp - sent) * 1000)
        assert lines and lines[-1].startswith("bestmove"), "no bestmove at ply %d" % ply
        assert "readyok" in lines, "isready unanswered during the search of ply %d" % ply
        move = lines[-1].split()[1]
        assert move in game.legal_moves(), "illegal move %s at ply %d" % (move, ply)
        pvs = [line for line in lines if re.match(r"^info .* pv ", line)]
        assert pvs and pvs[-1].split(" pv ")[1].split()[0] == move, "the last pv is not %s: %s" % (move, pvs[-1:])
        assert took < clock[side], "ply %d took %d ms of a %d ms clock" % (ply, took, clock[side])
        clock[side] += 50 - took
        game.play_text(move)
        moves.append(move)
    return "%d plies at %d, clocks left %d and %d ms" % (len(moves), elo, clock[0], clock[1])


def uci_game_at_the_top(engine):
    return uci_game(engine, elo=1800, plies=20)


def held_uci_move(engine):
    """A held move under "go movetime": the search is done, the move waits."""
    engine.send("uci", "setoption name UCI_LimitStrength value true", "position startpos",
                "go movetime %d" % HELD_MS)
    engine.wait_for(r"^info depth ", GUARD_S)
    time.sleep(0.3)


def uci_stop_ends_a_held_move(engine):
    held_uci_move(engine)
    engine.send("isready")
    engine.wait_for(r"^readyok$", ENDED_WITHIN_S, forbidden=r"^bestmove")
    engine.send("stop")
    engine.wait_for(r"^bestmove %s" % MOVE, ENDED_WITHIN_S)
    engine.send("isready")
    engine.wait_for(r"^readyok$", GUARD_S)


def uci_quit_ends_a_held_move(engine):
    held_uci_move(engine)
    engine.send("quit")
    engine.wait_for(r"^bestmove", ENDED_WITHIN_S)
    engine.proc.wait(ENDED_WITHIN_S)
    assert engine.proc.returncode == 0, "exit status %d" % engine.proc.returncode


def xboard_start(engine, elo):
    engine.send("xboard", "protover 2", "option UCI_LimitStrength=1", "option UCI_Elo=%d" % elo, "new", "post",
                "level 0 1 0", "ping 1")
    engine.wait_for(r"^pong 1$", GUARD_S)


def xboard_game(engine, elo=1600, moves=20):
    """The engine plays Black against the first legal move in the list, under a clock of 5 s."""
    xboard_start(engine, elo)
    game, clock = Game(), 500
    for number in range(moves):
        ours = sorted(game.legal_moves())
        if not ours:
            break
        game.play_text(ours[0])
        sent = engine.send("time %d" % clock, "otim %d" % clock, "usermove " + ours[0], "ping %d" % (number + 2))
        reply = engine.wait_for(r"^move |^pong", GUARD_S)
        if reply.startswith("pong"):
            break  # the game ended with our move
        took = int((engine.stamp - sent) * 1000)
        move = reply.split()[1]
        assert move in game.legal_moves(), "illegal move %s after %s" % (move, ours[0])
        assert took < clock * 10, "move %d took %d ms of a %d ms clock" % (number, took, clock * 10)
        clock -= took // 10
        game.play_text(move)
        engine.wait_for(r"^pong %d$" % (number + 2), GUARD_S)
    return "%d moves at %d, clock left %d cs" % (number + 1, elo, clock)


def xboard_move_now_ends_a_held_move(engine):
    xboard_start(engine, 1350)
    engine.send("st %d" % (HELD_MS // 1000), "go")
    engine.wait_for(r"^\d+ -?\d+ \d+ \d+ ", GUARD_S, forbidden=r"^move ")
    time.sleep(0.3)
    engine.send("?", "ping 9")
    engine.wait_for(r"^move %s$" % MOVE, ENDED_WITHIN_S)
    engine.wait_for(r"^pong 9$", GUARD_S)


def without_times(text):
    """Output with the figures that depend on the clock taken out."""
    text = re.sub(r" (time|nps) \d+", r" \1 T", text)
    return re.sub(r"(?m)^(\d+ -?\d+) \d+ ", r"\1 T ", text)


def limit_off_changes_nothing(engine):
    """The same searches with the options set and the limit turned off again,
    and without them: the same lines."""
    exe = engine.proc.args
    searches = {
        "uci": ("uci\nposition startpos moves e2e4\ngo depth 8\nisready\n", "setoption name UCI_Elo value 1400\n"
                "setoption name UCI_LimitStrength value true\nsetoption name UCI_LimitStrength value false\n"),
        "xboard": ("xboard\nprotover 2\nnew\npost\nsd 8\nusermove e2e4\nping 1\n", "option UCI_Elo=1400\n"
                   "option UCI_LimitStrength=1\noption UCI_LimitStrength=0\n"),
    }
    for name, (script, options) in searches.items():
        first, rest = script.split("\n", 1)
        plain = run_script(exe, script).stdout
        limited = run_script(exe, first + "\n" + options + rest).stdout
        assert without_times(plain) == without_times(limited), "%s: the output differs" % name
        assert re.search(r"(?m)^(bestmove|move) ", plain), "%s: no move played" % name


SCENES = [("a UCI game at the weakest level", uci_game), ("a UCI game at the strongest level", uci_game_at_the_top),
          ("stop ends a held UCI move", uci_stop_ends_a_held_move),
          ("quit ends a held UCI move", uci_quit_ends_a_held_move),
          ("an xboard game", xboard_game), ("? ends a held xboard move", xboard_move_now_ends_a_held_move),
          ("the limit off changes nothing", limit_off_changes_nothing)]


if __name__ == "__main__":
    sys.exit(run_scenes([sys.argv[1]], SCENES))
