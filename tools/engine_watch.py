"""Runs one engine of an xboard match and records it when the engine crashes.

    python3 engine_watch.py RECORD PGN SIDE COMMAND...

xboard starts this in the engine's place (tools/xboard_harness.py does
that for every engine of a match). COMMAND gets this process's
standard input and output, so xboard talks to the engine itself; the
signals xboard sends its engine to interrupt or stop it (SIGINT, SIGTERM,
SIGHUP) are passed on. xboard under -noGUI does not always notice that an
engine died: it may wait for the dead engine's move until the flag falls,
then for its answer to "ping" for ever. So when the engine dies of a fault
(a segmentation fault and the like), one line is appended to RECORD:

    SIDE SIGNAL GAMES

SIDE as given ("first" or "second"), the signal's name (SIGSEGV), and the
number of games in PGN (xboard's -sgf file) when the engine died: the games
of this xboard run finished before the crash. The harness watches RECORD and
ends the run. The exit status is the engine's, as a shell gives it (128 plus
the signal for a signal).
"""
import os
import signal
import subprocess
import sys

# The signals that mean the program itself failed, not that someone stopped it.
FAULTS = {signal.SIGSEGV, signal.SIGBUS, signal.SIGILL, signal.SIGFPE, signal.SIGABRT, signal.SIGSYS, signal.SIGTRAP}
PASSED_ON = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def games_in(pgn):
    try:
        with open(pgn, errors="replace") as f:
            return sum(1 for line in f if line.startswith("[Event "))
    except OSError:
        return 0


def main():
    record, pgn, side, command = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    children = []

    def pass_on(signum, frame):
        for child in children:
            child.send_signal(signum)

    for s in PASSED_ON:
        signal.signal(s, pass_on)
    children.append(subprocess.Popen(command))
    status = children[0].wait()
    if status < 0 and -status in FAULTS:
        line = "%s %s %d\n" % (side, signal.Signals(-status).name, games_in(pgn))
        with open(record, "a") as f:
            f.write(line)
    return 128 - status if status < 0 else status


if __name__ == "__main__":
    sys.exit(main())
