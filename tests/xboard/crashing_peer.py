"""A stand-in opponent for the test of the match harness: it speaks enough
of the xboard protocol to be set up, and dies of a segmentation fault when
it must make its first move, as fairymax does at random under address-space
randomisation.

    python3 crashing_peer.py COUNT CRASHES ENGINE

Each start adds one to the number in the file COUNT. The first CRASHES
starts crash; every later one runs ENGINE in this process's place, so that
the game played again is a real game.
"""
import os
import signal
import sys


def main():
    count_file, crashes, engine = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    try:
        with open(count_file) as f:
            starts = int(f.read() or 0)
    except FileNotFoundError:
        starts = 0
    with open(count_file, "w") as f:
        f.write("%d\n" % (starts + 1))
    if starts >= crashes:
        os.execv(engine, [engine])
    force = False
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "protover":
            print('feature myname="Crashing stand-in" usermove=1 ping=1 sigint=0 sigterm=0 done=1', flush=True)
        elif words[0] == "ping":
            print("pong " + " ".join(words[1:]), flush=True)
        elif words[0] in ("force", "new"):
            force = words[0] == "force"
        elif words[0] == "go" or (words[0] == "usermove" and not force):
            os.kill(os.getpid(), signal.SIGSEGV)
        elif words[0] == "quit":
            return 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
