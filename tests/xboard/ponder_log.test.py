"""How the match script reads pondering from the logs
(xboard_harness.ponder_moves and polyglot_ponder), on hand-written logs.

    python3 ponder_log.test.py ENGINE ARCH   (the engine is not run)

An xboard engine: a hit (the opponent played the move of "Hint:"), a miss,
and a move with no hint before it; each timed from the opponent's move (the
second time stamp of xboard's split "usermove" line) to "move", against the
clock of "time". An engine that ponders without "Hint:": told by what it
prints first after the opponent's move. Through polyglot: "ponderhit", "stop" and neither, matched
with xboard's log move by move; a move with another text is unmatched.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xboard_harness import polyglot_ponder, ponder_moves  # noqa: E402

XBOARD_LOG = """\
100 >first : time 1000
100 >first : otim 1000
100 >first : go
400 <first : move e2e4
400 <first : Hint: e7e5
900 >first : time 970
900 >first : otim 950
900 >first : usermove 901 >first : e7e5
950 <first : move g1f3
950 <first : Hint: b8c6
1500 >first : time 965
1500 >first : otim 900
1500 >first : usermove 1500 >first : g8f6
1700 <first : move b1c3
2000 >second: usermove 2000 >second: b1c3
2100 >first : time 945
2100 >first : otim 880
2100 >first : usermove 2102 >first : d7d5
2600 <first : move e4d5
""".splitlines()

# No hints: pondering shows as thinking output after the engine's move.
SILENT_LOG = """\
100 >first : time 1000
100 >first : usermove 100 >first : e7e5
300 <first : depth score time nodes move
300 <first : 1 40 0 159 g1f3
400 <first : move g1f3
400 <first : depth score time nodes move
401 <first : 1 40 0 80 b1c3
500 <first : 5 45 2 5530 b1c3
900 >first : time 970
900 >first : usermove 900 >first : b8c6
902 <first : #8 r-bqkbnr
903 <first : 6 45 3 9530 b1c3
950 <first : move b1c3
960 <first : depth score time nodes move
961 <first : 1 40 0 80 f1c4
1500 >first : time 965
1500 >first : usermove 1500 >first : g8f6
1501 <first : #8 r-bqkb-r
1502 <first : depth score time nodes move
1700 <first : move d2d4
""".splitlines()

POLYGLOT_LOG = """\
1.000 GUI->Adapter: usermove e7e5
1.001 Adapter->Engine: ponderhit
1.100 GUI->Adapter: time 965
1.101 GUI->Adapter: usermove g8f6
1.102 Adapter->Engine: stop
1.103 Adapter->Engine: position startpos moves e2e4 e7e5 g1f3 g8f6
1.200 GUI->Adapter: usermove d7d6
1.300 GUI->Adapter: result 1-0
1.301 Adapter->Engine: stop
""".splitlines()

failures = []


def check(got, want, what):
    if got != want:
        failures.append(what)
        print("FAIL: %s: got %r, want %r" % (what, got, want))


moves = ponder_moves(XBOARD_LOG, "first")
check([m.ponder for m in moves], ["none", "hit", "miss", "none"], "xboard: what pondering met")
check([m.took for m in moves], [300, 49, 200, 498], "xboard: ms from the opponent's move")
check([m.clock for m in moves], [10000, 9700, 9650, 9450], "xboard: clocks")
check([m.line for m in moves], [4, 9, 14, 19], "xboard: the log's line of each move")
check(round(moves[1].share, 6), round(49 / 9700, 6), "xboard: share of the hit")

moves = ponder_moves(SILENT_LOG, "first")
check([m.ponder for m in moves], ["none", "hit", "miss"], "no hints: what pondering met")

through = polyglot_ponder(POLYGLOT_LOG)
check(through, [("e7e5", "hit"), ("g8f6", "miss"), ("d7d6", "none")], "polyglot: what each move met")
moves = ponder_moves(XBOARD_LOG, "first", through)
check([m.ponder for m in moves], ["none", "hit", "miss", None], "through polyglot: matched with xboard's log")

print("FAIL" if failures else "ok")
sys.exit(1 if failures else 0)
