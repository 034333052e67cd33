"""Lines that reach a running search, in both protocols: each must be heard
while the search runs, not once it has ended (for most of these searches
that would be never). Each scene drives one engine process; the guards are
generous, several times what the engine needs: a bound of a few seconds
stands where the wrong behaviour takes for ever, and where a move must come
neither too soon nor too late after a ponder hit, seconds lie between the
right time and each wrong one, so that a loaded machine stays inside.

xboard: "quit" and the end of input end the process during analysis and
pondering at once; during the engine's own search they wait for its move,
and so does "force", while "?" moves at once even behind lines that wait; a
search with no time limit at all (sd 99, no clock) ends within a minute of
"quit" or the end of input, with its move; a line of 70,000 bytes during
analysis leaves the engine listening.
A line with a NUL is one line for every reader: "go\\0x" while pondering
starts no second search.
UCI: during "go infinite" and "go ponder", a line the search does not act on
("foo", "debug on", "uci", "position ...") lets "isready" and "stop" through;
70,000 empty lines, and 9,000 "isready", are taken in without a stall; the
end of input ends "go depth 40", "go nodes 2000000000" and "go mate 20",
also behind a line that waits; a second go ends "go infinite" and runs;
"stop\\0junk" is "stop"; a go with only the other side's clock moves.
Pondering: after the hit, the move comes when the budget counted from the
start of pondering says (UCI wtime/btime, xboard st).

Run as: python3 interrupts.test.py ENGINE ARCH (in a scratch directory).
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from engine_io import MOVE, THINKING, run_scenes, waiting_for_input  # noqa: E402

GUARD_S = 60      # a line that must come, at the latest
EXIT_S = 3        # the process ends after quit or the end of input (about at once)
ORPHANED_S = 60   # an own search with no time limit ends this long after quit or the end of input
AT_ONCE_S = 3     # an answer to a line sent during a search that never ends by itself
HEADER = r"^depth score time nodes move$"
XB_MOVE = r"^move %s$" % MOVE
BESTMOVE = r"^bestmove %s( ponder %s)?$" % (MOVE, MOVE)
UCI_INFO = r"^info depth \d+ "


def wait_for(engine, pattern, forbidden=None, timeout=GUARD_S):
    return engine.wait_for(pattern, timeout, forbidden)


def expect_exit(engine, ending, within=EXIT_S):
    """Ends the input (ending "eof") or sends ending, then the process must end
    within `within` seconds with status 0."""
    if ending == "eof":
        engine.stdin.close()
    else:
        engine.send(ending)
    start = time.monotonic()
    try:
        status = engine.proc.wait(timeout=within)
    except subprocess.TimeoutExpired:
        raise AssertionError("still running %g s after %s" % (within, ending))
    assert status == 0, "exit status %d after %s" % (status, ending)
    return time.monotonic() - start


# xboard: the searches that quit and the end of input must end.

def own_search(engine):
    engine.send("xboard", "new", "sd 99", "go")
    wait_for(engine, THINKING, forbidden=r"^move ")
    time.sleep(0.5)


def clocked_own_search(engine):
    """The engine's own search with a budget of 2 s (level 0 10 0, time 20000)."""
    engine.send("xboard", "new", "level 0 10 0", "time 20000", "go")
    wait_for(engine, THINKING, forbidden=r"^move ")


def analysis(engine):
    engine.send("xboard", "new", "analyze")
    wait_for(engine, THINKING, forbidden=r"^move ")
    time.sleep(0.5)


def pondering(engine):
    """The engine plays Black after 1. e4 and ponders."""
    engine.send("xboard", "new", "hard", "level 0 5 0", "time 30000", "otim 30000", "usermove e2e4")
    wait_for(engine, XB_MOVE)
    wait_for(engine, HEADER)
    wait_for(engine, THINKING, forbidden=r"^move ")
    time.sleep(0.5)


def xboard_ending(search, ending):
    def scene(engine):
        search(engine)
        return "ended after %.2f s" % expect_exit(engine, ending)
    return scene


def own_search_ending(search, ending, within):
    """quit or the end of input wait for the engine's own move: it is printed
    (within `within` seconds), then the process ends."""
    def scene(engine):
        search(engine)
        start = time.monotonic()
        if ending == "eof":
            engine.stdin.close()
        else:
            engine.send(ending)
        wait_for(engine, XB_MOVE, timeout=within)
        took = time.monotonic() - start
        try:
            status = engine.proc.wait(timeout=EXIT_S)
        except subprocess.TimeoutExpired:
            raise AssertionError("still running %g s after the move" % EXIT_S)
        assert status == 0, "exit status %d after %s" % (status, ending)
        return "move after %.2f s, then the end" % took
    return scene


def long_line_in_analysis(engine):
    analysis(engine)
    engine.send("x" * 69999, "ping 1")  # 70,000 bytes with the line end
    wait_for(engine, r"^pong 1$", forbidden=r"^move ")
    expect_exit(engine, "quit")


def force_in_own_search(engine):
    """force waits for the move, which is played; the pong comes after it."""
    clocked_own_search(engine)
    engine.send("force", "ping 1")
    wait_for(engine, XB_MOVE, forbidden=r"^pong")
    wait_for(engine, r"^pong 1$", forbidden=r"^move ")
    engine.send("usermove e7e5", "ping 2")
    wait_for(engine, r"^pong 2$", forbidden=r"^move ")


def move_now_behind(lines):
    """'?' moves at once even when lines that wait stand before it; they run
    after the move, in their order. The budget is 10 s."""
    def scene(engine):
        engine.send("xboard", "new", "level 0 10 0", "time 100000", "go")
        wait_for(engine, THINKING, forbidden=r"^move ")
        engine.send(*lines, "?")
        wait_for(engine, XB_MOVE, forbidden=r"^pong", timeout=AT_ONCE_S)
        engine.send("ping 9")
        wait_for(engine, r"^pong 9$", forbidden=r"^move ")
    return scene


def nul_line_in_pondering(engine):
    """'go' with a NUL behind it is one line, read the same way by the
    pondering search and the command loop: 'go' ends the pondering, and then,
    as a command of its own, has the engine play the side on move (one move,
    no search inside another); the ping is answered after it."""
    engine.send("xboard", "protover 2", "new", "hard", "level 40 1 0", "time 6000", "otim 6000", "go")
    wait_for(engine, XB_MOVE)
    wait_for(engine, r"^Hint: ")
    engine.send("go\0x", "ping 7")
    wait_for(engine, r"^move [a-h][1-8][a-h][1-8]", forbidden=r"^pong")
    wait_for(engine, r"^pong 7$", forbidden=r"^move ")


def held_move_now(engine):
    """'?' behind a line that waits ends a strength level's held move too."""
    engine.send("xboard", "protover 2", "option UCI_LimitStrength=1", "new", "level 0 10 0", "time 100000", "go")
    wait_for(engine, THINKING, forbidden=r"^move ")
    engine.send("post", "?")
    wait_for(engine, XB_MOVE, timeout=AT_ONCE_S)


def xboard_ponder_hit_st(engine):
    """With st 1, the move after the hit takes about the search time, 0.9 s:
    it is not played at once (the pondering before the hit is not the
    engine's own time), and it comes (the bound above is a guard)."""
    engine.send("xboard", "new", "hard", "st 1", "usermove e2e4")
    wait_for(engine, XB_MOVE)
    # The ponder search names the reply it expects before its header.
    expected = wait_for(engine, r"^Hint: ", forbidden=HEADER).split()[1]
    wait_for(engine, HEADER)
    time.sleep(1.2)
    sent = engine.send("usermove " + expected)
    wait_for(engine, XB_MOVE, forbidden=HEADER)
    took = engine.stamp - sent
    assert 0.3 < took < 5.0, "move %.2f s after the hit, not about 0.9 s" % took
    return "move %.2f s after the hit" % took


# UCI.

def uci_search(engine, go):
    engine.send("uci", "position startpos", go)
    wait_for(engine, UCI_INFO, forbidden=r"^bestmove ")


def answered_during(go, line):
    """During go, `line`, then isready and stop: readyok and bestmove come
    while the search would otherwise go on for ever. A position line waits
    for the search to end: the next search is Black's."""
    def scene(engine):
        uci_search(engine, go)
        engine.send(line, "isready")
        wait_for(engine, r"^readyok$", forbidden=r"^bestmove ", timeout=AT_ONCE_S)
        engine.send("stop")
        wait_for(engine, BESTMOVE, timeout=AT_ONCE_S)
        if line.startswith("position"):
            engine.send("go depth 1")
            best = wait_for(engine, BESTMOVE).split()[1]
            assert best[1] in "78", "bestmove %s is not Black's" % best
        engine.send("isready")
        wait_for(engine, r"^readyok$", forbidden=r"^bestmove ")
    return scene


def nul_stop_in_infinite(engine):
    """'stop' with a NUL and junk behind it is 'stop' for the search too."""
    uci_search(engine, "go infinite")
    engine.send("stop\0junk")
    wait_for(engine, BESTMOVE, timeout=AT_ONCE_S)


def second_go_in_infinite(engine):
    """A go during go infinite ends it with its bestmove and then runs; the
    engine stays listening (readyok), and the stop ends the second search."""
    uci_search(engine, "go infinite")
    # One write: the second search finds isready and stop waiting at its
    # first node. Written apart, the search of depth 1 can end before they
    # come, and then rightly answers before readyok, and stop finds no search.
    engine.send("go depth 1\nisready\nstop")
    wait_for(engine, BESTMOVE, timeout=AT_ONCE_S)
    wait_for(engine, r"^readyok$", timeout=AT_ONCE_S)
    wait_for(engine, BESTMOVE, timeout=AT_ONCE_S)
    engine.send("isready")
    wait_for(engine, r"^readyok$", forbidden=r"^bestmove ")


MIDDLEGAME = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9"


def end_of_input_behind(line):
    """The end of input ends a search even behind a line that waits for it."""
    def scene(engine):
        engine.send("uci", "position fen " + MIDDLEGAME, "go depth 40")
        wait_for(engine, UCI_INFO, forbidden=r"^bestmove ")
        engine.send(line)
        return "ended after %.2f s" % expect_exit(engine, "eof")
    return scene


def only_the_other_clock(engine):
    """go with only the other side's clock is a short clock, never no limit:
    the bestmove comes although nothing stops the search."""
    engine.send("uci", "position startpos", "go btime 100", "ucinewgame")
    wait_for(engine, BESTMOVE, timeout=AT_ONCE_S)


def many_empty_lines(engine):
    uci_search(engine, "go infinite")
    engine.send("\n" * 69999)  # 70,000 empty lines with send's line end
    engine.send("stop")
    wait_for(engine, BESTMOVE)


def many_isready(engine):
    uci_search(engine, "go infinite")
    engine.send("debug on\n" + "isready\n" * 8999 + "isready")
    deadline = time.monotonic() + GUARD_S
    for count in range(9000):
        try:
            wait_for(engine, r"^readyok$", forbidden=r"^bestmove ", timeout=max(0.01, deadline - time.monotonic()))
        except AssertionError as error:
            raise AssertionError("readyok %d of 9000: %s" % (count + 1, error))
    engine.send("stop")
    wait_for(engine, BESTMOVE, forbidden=r"^readyok$")


def uci_end_of_input(go):
    def scene(engine):
        uci_search(engine, go)
        return "ended after %.2f s" % expect_exit(engine, "eof")
    return scene


def uci_ponder_hit(clock, pondered, low, high):
    """go ponder with clock, ponderhit after `pondered` seconds: bestmove
    comes between low and high seconds after the hit."""
    def scene(engine):
        uci_search(engine, "go ponder " + clock)
        time.sleep(pondered)
        sent = engine.send("ponderhit")
        wait_for(engine, BESTMOVE)
        took = engine.stamp - sent
        assert low <= took < high, "bestmove %.2f s after ponderhit, not within %g-%g s" % (took, low, high)
        return "bestmove %.2f s after ponderhit" % took
    return scene


SCENES = [
    ("xboard quit in own search", own_search_ending(clocked_own_search, "quit", GUARD_S)),
    ("xboard end of input in own search", own_search_ending(clocked_own_search, "eof", GUARD_S)),
    ("xboard quit in own search with no time limit", own_search_ending(own_search, "quit", ORPHANED_S + GUARD_S)),
    ("xboard quit in analysis", xboard_ending(analysis, "quit")),
    ("xboard end of input in analysis", xboard_ending(analysis, "eof")),
    ("xboard quit in pondering", xboard_ending(pondering, "quit")),
    ("xboard end of input in pondering", xboard_ending(pondering, "eof")),
    ("xboard 70,000-byte line in analysis", long_line_in_analysis),
    ("xboard force in own search", force_in_own_search),
    ("xboard ? behind post", move_now_behind(["post"])),
    ("xboard ? behind ping, time and hard", move_now_behind(["ping 3", "time 100000", "hard"])),
    ("xboard ponder hit with st 1", xboard_ponder_hit_st),
    ("xboard go with a NUL in pondering", nul_line_in_pondering),
    ("xboard ? behind post in a held move", held_move_now),
] + [
    ("uci %s during go %s" % (line, go), answered_during("go " + go, line))
    for go in ("infinite", "ponder")
    for line in ("foo", "debug on", "uci", "position startpos moves e2e4")
] + [
    ("uci stop with a NUL in go infinite", nul_stop_in_infinite),
    ("uci go during go infinite", second_go_in_infinite),
    ("uci go with only the other side's clock", only_the_other_clock),
] + [
    ("uci end of input behind %s" % line, end_of_input_behind(line))
    for line in ("position startpos", "ucinewgame", "setoption name Hash value 8", "go depth 2")
] + [
    ("uci 70,000 empty lines in go infinite", many_empty_lines),
    ("uci 9,000 isready in go infinite", many_isready),
] + [
    ("uci end of input in %s" % go, uci_end_of_input(go))
    for go in ("go depth 40", "go nodes 2000000000", "go mate 20")
] + [
    # A budget of 2.99 s, spent while pondering for 4 s: the move at once (a
    # few milliseconds), not after the budget again (3 s).
    ("uci ponderhit with the budget spent", uci_ponder_hit("wtime 300000 btime 300000", 4.0, 0.0, 1.5)),
    # A budget of 8.99 s, 4 s of it spent while pondering: the other 5 s
    # after the hit, neither at once nor the whole budget again (9 s).
    ("uci ponderhit with budget left", uci_ponder_hit("wtime 900000 btime 900000", 4.0, 2.5, 7.0)),
]


if __name__ == "__main__":
    sys.exit(run_scenes([sys.argv[1]], SCENES, shown=8))
