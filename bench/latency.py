#!/usr/bin/env python3
"""How late the engine's move (or answer) comes after the moment it was due.

    bench/latency.py [--engines PATH ...] [--rounds N] [--st T,T,...]

Four measures, each on the opening and middlegame benchmark positions
(src/frontend/bench_positions.inc), over the xboard protocol:

  st T       "st T" then "go": lateness is the time from "go" to "move"
             minus T (negative: the move came early; the engine aims a margin
             of min(T/10, 100 ms) short of T);
  move now   "st 1000", "go", and "?" sent at a random moment after the
             search started: lateness is the time from "?" to "move";
  emergency  "level 0 0 30", "time 400": the budget (30 s of increment) lies
             far beyond a quarter of the 4 s clock, so the emergency stop
             ends the search 1000 ms after it began: lateness is the time
             from "go" to "move" minus 1000 ms;
  analysis   "analyze", then at a random moment a new position ("setboard"):
             the time to the new search's header line (with the table
             clear that every set-up does); then "exit" and
             "ping": the time to "pong" (nothing else answers "exit").

Times are taken in this process, from the write of the line to the read of
the "move" reply, so they hold what a front end would see: the pipe, the
scheduler and the engine. Each engine is run ROUNDS times over the positions;
the table gives per engine and kind the number of answers, the median and the
largest lateness in ms. The machine's load average is printed with it, and
how late a thread of this process woke from sleeps of 5 ms meanwhile: on
loaded cores that is the part of a move's lateness that the scheduler alone
causes, whatever the engine does.
"""
import argparse
import os
import random
import re
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
from engine_io import Engine, fixed_depth_script, script_positions  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GUARD_S = 120
# The emergency stop: a quarter of "time 400" (4 s) is 1000 ms.
EMERGENCY_CLOCK_CS = 400
EMERGENCY_MS = EMERGENCY_CLOCK_CS * 10 // 4


def positions():
    """The FENs of the benchmark positions that a search cannot exhaust in a
    few seconds (the endgames can reach the depth limit and stop early)."""
    return [fen for _, fen in script_positions(fixed_depth_script())][:8]


def start(path):
    """The engine, started in its own directory in xboard mode."""
    engine = Engine([path], os.path.dirname(path), stderr=None)
    engine.send("xboard", "new")
    return engine


def wait_for(engine, prefix):
    """The time and text of the next output line that begins with prefix."""
    line = engine.wait_for("^" + re.escape(prefix), GUARD_S)
    return engine.stamp, line


def sync(engine, tag):
    """Waits until the engine has handled everything sent so far."""
    engine.send("ping %d" % tag)
    wait_for(engine, "pong %d" % tag)


class Oversleep:
    """A thread that sleeps 5 ms at a time and keeps how late it woke (ms)."""

    def __init__(self):
        self.late = []
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        while self.running:
            before = time.monotonic()
            time.sleep(0.005)
            self.late.append(1000 * (time.monotonic() - before) - 5)

    def stop(self):
        self.running = False
        self.thread.join()
        return self.late


def set_up(engine, fen, *timing):
    """The position in force mode with its timing, everything handled."""
    engine.send("force", "setboard " + fen, *timing)
    sync(engine, 1)


def fixed_time(engine, fen, seconds):
    set_up(engine, fen, "st %g" % seconds)
    sent = engine.send("go")
    stamp, _ = wait_for(engine, "move ")
    return 1000 * (stamp - sent - seconds)


def move_now(engine, fen, rng):
    set_up(engine, fen, "st 1000")
    engine.send("go")
    wait_for(engine, "depth ")  # the search has begun
    time.sleep(rng.uniform(0.2, 1.5))
    sent = engine.send("?")
    stamp, _ = wait_for(engine, "move ")
    return 1000 * (stamp - sent)


def emergency(engine, fen):
    set_up(engine, fen, "level 0 0 30", "time %d" % EMERGENCY_CLOCK_CS, "otim %d" % EMERGENCY_CLOCK_CS)
    sent = engine.send("go")
    stamp, _ = wait_for(engine, "move ")
    return 1000 * (stamp - sent) - EMERGENCY_MS


def analysis(engine, fen, next_fen, rng, tag):
    """(ms from a new position to its search's header, ms from "exit" to the pong after it)."""
    set_up(engine, fen)
    engine.send("analyze")
    wait_for(engine, "depth ")
    time.sleep(rng.uniform(0.2, 1.0))
    sent = engine.send("setboard " + next_fen)
    stamp, _ = wait_for(engine, "depth ")
    restart = 1000 * (stamp - sent)
    time.sleep(rng.uniform(0.2, 1.0))
    sent = engine.send("exit", "ping %d" % tag)
    stamp, _ = wait_for(engine, "pong %d" % tag)
    return restart, 1000 * (stamp - sent)


def measure(path, rounds, times, rng):
    """{kind: [lateness in ms]} for one engine."""
    figures = {}
    fens = positions()
    for _ in range(rounds):
        engine = start(path)
        try:
            for fen in fens:
                for seconds in times:
                    figures.setdefault("st %g" % seconds, []).append(fixed_time(engine, fen, seconds))
            # "level" ends "st": the emergency stop is measured after it.
            for fen in fens:
                figures.setdefault("move now", []).append(move_now(engine, fen, rng))
            for fen in fens:
                figures.setdefault("emergency", []).append(emergency(engine, fen))
            for k, fen in enumerate(fens):
                restart, leave = analysis(engine, fen, fens[(k + 1) % len(fens)], rng, 100 + k)
                figures.setdefault("new pos.", []).append(restart)
                figures.setdefault("exit", []).append(leave)
        finally:
            engine.close(wait=10)
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engines", nargs="+",
                        default=[os.path.join(ROOT, "build", "engine-x64"), os.path.join(ROOT, "build", "engine-x86")])
    parser.add_argument("--rounds", type=int, default=3, help="runs over the positions per engine (default 3)")
    parser.add_argument("--st", default="0.2,0.5,1", help="the fixed times in seconds (default 0.2,0.5,1)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the moments at which \"?\" is sent")
    args = parser.parse_args()
    times = [float(t) for t in args.st.split(",")]
    rng = random.Random(args.seed)
    print("load average before: %.2f %.2f %.2f on %d processors" % (os.getloadavg() + (os.cpu_count(),)), flush=True)
    rows = []
    probe = Oversleep()
    for path in args.engines:
        path = os.path.abspath(path)
        if not os.access(path, os.X_OK):
            raise SystemExit("no engine at %s (build first: cmake -S . -B build && cmake --build build)" % path)
        started = time.monotonic()
        figures = measure(path, args.rounds, times, rng)
        print("%s: %d moves in %.0f s" % (path, sum(len(v) for v in figures.values()), time.monotonic() - started),
              flush=True)
        for kind, values in figures.items():
            rows.append((os.path.basename(path), kind, len(values), statistics.median(values), max(values),
                         min(values)))
    late = probe.stop()
    print("load average after: %.2f %.2f %.2f" % os.getloadavg())
    print("this process woke from 5 ms sleeps late by: median %.1f ms, 99th percentile %.1f ms, max %.1f ms (%d sleeps)"
          % (statistics.median(late), sorted(late)[int(len(late) * 0.99)], max(late), len(late)))
    print()
    print("lateness of the move or answer after its moment, in ms (negative: early)")
    print("%-12s %-10s %6s %9s %9s %9s" % ("engine", "stop", "moves", "median", "max", "min"))
    for name, kind, n, median, largest, smallest in rows:
        print("%-12s %-10s %6d %9.1f %9.1f %9.1f" % (name, kind, n, median, largest, smallest))
    return 0


if __name__ == "__main__":
    sys.exit(main())
