"""Running the real xboard without a window, and reading what it leaves.

Shared by the xboard match test (tests/xboard/matches.test.py), the test of
this harness (tests/xboard/harness.test.py), the match script
(bench/match.py) and, for engine_argv(), bench/side_by_side.py:

- missing_packages(): the Debian packages of the programs below that are not
  installed (tools/packages/test.txt lists them; tools/setup.sh test
  installs them);
- engine_argv(): the command line that starts an engine, the one place that
  knows how each peer must be started;
- Display: an Xvfb server on a free display, stopped by its own pid;
  with_display(): the frame of a test that plays matches on one;
- run_match(): one xboard run of a match between two engines in a directory
  of its own (own HOME, working directories, PGN, debug log, xboard's
  output), each engine watched by engine_watch.py, which records a crash;
- play_match(): a whole match in runs of run_match(), a game in which a peer
  crashed played again;
- parse_pgn(), exchange(), game_fault(), move_shares(): the games, the
  engine exchange of the debug log, how a game ended, and how much of its
  remaining clock each move of an engine used;
- ponder_moves() with polyglot_ponder(): the same for a pondering engine,
  each move marked by what its pondering met: a hit, a miss or nothing.
"""
import collections
import os
import re
import shutil
import signal
import subprocess
import sys
import time

XBOARD = "/usr/games/xboard"
XVFB = "/usr/bin/Xvfb"
FAIRYMAX = "/usr/games/fairymax"
SETARCH = "/usr/bin/setarch"
PACKAGES = {XBOARD: "xboard", XVFB: "xvfb", FAIRYMAX: "fairymax", SETARCH: "util-linux"}
WATCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "engine_watch.py")
# How many times one game is played again after a peer crashed in it.
REPLAYS = 3

# The last comment of a game names how it ended. Any of these words means it
# did not end by the rules or by xboard's adjudication.
BAD_ENDING = re.compile(r"illegal|false|forfeit|time|exit|disconnect|resign|crash|abort|adjourn|xboard:|invalid", re.I)
DECISIVE_ENDING = re.compile(r"checkmate|\b(white|black) mates\b", re.I)
DRAWN_ENDING = re.compile(r"stalemate|repetition|50-move|fifty|insufficient mating material", re.I)
TIME_ENDING = re.compile(r"on time|time forfeit|flag", re.I)
ILLEGAL_ENDING = re.compile(r"illegal|false|invalid move", re.I)
CRASH_ENDING = re.compile(r"exit|disconnect|crash|abort|xboard:|invalid", re.I)
# Lines of the debug log, from xboard or from either engine, that say a move
# was refused, an engine went away, or a clock ran out.
BAD_LOG = re.compile(r"illegal move|false illegal-move claim|forfeit|exited unexpectedly|disconnect|wins on time", re.I)
FINAL_SCORE = re.compile(r"^xboard: Match .* final score (\d+)-(\d+)-(\d+)$")
# "<ms> >first : text" (to the engine) or "<ms> <first : text" (from it).
LOG_LINE = re.compile(r"^(\d+) ([<>])(first |second): ?(.*)$")
# xboard writes "usermove " and the move in two pieces, and logs each with
# its time: "usermove 3120 >first : d7g4".
USERMOVE = re.compile(r"^usermove (?:(\d+) [<>](?:first |second): ?)?(\S+)")
# Polyglot's log ("Log true"): "<seconds> GUI->Adapter: text" and the like.
POLYGLOT_LINE = re.compile(r"^[\d.]+ (GUI->Adapter|Adapter->Engine): (.*)$")
# Polyglot's setting that makes it log the exchange (run_match() starts it
# from the run's directory, where it writes polyglot.log), for xboard's
# -firstOptions.
POLYGLOT_LOG = "Polyglot Log=1"

# One xboard run: its exit status, the files it left, the games it was asked
# to play, its seconds, and the crashes engine_watch.py recorded, as (side,
# signal name, games finished in this run before the crash).
Run = collections.namedtuple("Run", "status pgn log out games seconds crashes")
# One move of a pondering engine: ms it took from the opponent's move (or
# from "time" when it moved without one), its remaining clock in ms, the
# share of that clock, what its pondering met ("hit": the opponent played
# the move pondered on; "miss": another move; "none": it was not pondering),
# and the number of the log's line with the move.
PonderMove = collections.namedtuple("PonderMove", "took clock share ponder line")


# What a test found wrong, in the order found; fail() adds to it.
failures = []


def fail(what, detail=()):
    """Records a failure and prints it, with its detail lines indented."""
    failures.append(what)
    print("FAIL:", what)
    for line in detail:
        print("    " + line)


def missing_packages():
    """The Debian packages of the programs a match needs that are not installed."""
    return sorted({PACKAGES[p] for p in PACKAGES if not os.access(p, os.X_OK)})


def engine_argv(words):
    """The command line that starts the engine whose command is words (a list)."""
    if os.path.basename(words[0]) == "fairymax":
        # fairymax 5.0b crashes at random under address-space randomisation
        # on the machines this project runs on (AMD EPYC, Linux 6.18): fed
        # "xboard", "protover 2", "new", "force", "usermove b1c3", "go", it
        # died of a segmentation fault in 5 of 8 starts, and in none of 8
        # under setarch -R (util-linux), which turns the randomisation off
        # for that one process.
        return [SETARCH, "-R"] + list(words)
    return list(words)


class Display:
    """An Xvfb server on the first free display from :99 to :120, ours by its pid."""

    def __init__(self, log_path="xvfb.log"):
        self.proc = None
        self.number = None
        self.log_path = log_path
        self.log = None

    def start(self):
        self.log = open(self.log_path, "w")
        for number in range(99, 121):
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            self.proc = subprocess.Popen([XVFB, ":%d" % number, "-screen", "0", "1024x768x16", "-nolisten", "tcp"],
                                         stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
            if self._came_up(self.proc, number):
                self.number = number
                return
            self._stop(self.proc)
            self.proc = None
        raise RuntimeError("no free display from :99 to :120 (see %s)" % self.log_path)

    @staticmethod
    def _came_up(proc, number):
        """The server runs, listens, and the display's lock file holds its pid
        (another run may have started a server on the same number meanwhile)."""
        for _ in range(100):
            if proc.poll() is not None:
                return False
            try:
                with open("/tmp/.X%d-lock" % number) as lock:
                    owner = int(lock.read().strip() or 0)
            except (OSError, ValueError):
                owner = 0
            if owner == proc.pid and os.path.exists("/tmp/.X11-unix/X%d" % number):
                return True
            time.sleep(0.1)
        return False

    @staticmethod
    def _stop(proc):
        if proc.poll() is None:
            stop(proc, 5)

    def close(self):
        if self.proc is not None:
            self._stop(self.proc)
            self.proc = None
        if self.log:
            self.log.close()


def with_display(play):
    """The frame of a match test: returns 77 (skip) when a package is
    missing; otherwise turns SIGTERM, SIGINT and SIGHUP into SystemExit (so
    that xboard and the display are stopped on the way out), starts a
    Display and returns play(display)."""
    missing = missing_packages()
    if missing:
        print("SKIP: missing Debian packages %s (tools/setup.sh test installs them)" % " ".join(missing))
        return 77

    def leave(signum, frame):
        raise SystemExit(128 + signum)

    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, leave)
    display = Display()
    try:
        display.start()
        return play(display)
    finally:
        display.close()


def run_match(display, top, first, second, games, control, limit, books=(), extra=()):
    """Runs one xboard match of `games` games in directory top (made afresh)
    and returns its Run.

    first and second are engine commands (words parted by spaces), each
    started through engine_argv() under engine_watch.py; control the xboard
    time-control options; limit the seconds after which the match is ended
    (status 124); books maps "first"/"second" to a book.bin copied into that
    engine's working directory; extra holds further xboard options
    (openings, colours). When engine_watch.py records a crash, the run is
    ended at once: xboard may not notice that an engine died, and would wait
    for it until the limit."""
    top = os.path.abspath(top)
    shutil.rmtree(top, ignore_errors=True)
    dirs = {d: os.path.join(top, d) for d in ("home", "first", "second")}
    for d in dirs.values():
        os.makedirs(d)
    for side, book in dict(books).items():
        shutil.copyfile(book, os.path.join(dirs[side], "book.bin"))
    pgn, log, out, record = (os.path.join(top, f) for f in ("games.pgn", "xb.log", "xboard.out", "crashes"))
    watched = {}
    for side, command in (("first", first), ("second", second)):
        words = [sys.executable, WATCH, record, pgn, side] + engine_argv(command.split())
        watched[side] = " ".join(words)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LANG", "LC_", "XAUTHORITY"))}
    # Own HOME (xboard reads and writes ~/.xboardrc), English messages, and
    # /usr/games on PATH for the polyglot adapter of UCI engines.
    env.update(HOME=dirs["home"], DISPLAY=":%d" % display.number, LC_ALL="C",
               PATH=env.get("PATH", "/usr/bin:/bin") + ":/usr/games")
    command = ["timeout", "-k", "10", str(int(limit)), XBOARD,
               "-fcp", watched["first"], "-fd", dirs["first"], "-scp", watched["second"], "-sd", dirs["second"],
               "-mg", str(games)] + list(control) + [
               "-sgf", pgn, "-xexit", "-noGUI", "-debug", "-nameOfDebugFile", log,
               # Without it xboard never ends an engine game on the clock.
               "-autoCallFlag", "true",
               "-saveSettingsOnExit", "false", "-soundProgram", "",
               # The engine's own search runs to its limit whatever arrives: a
               # search that was running when a game ended finishes within this
               # pause, before the next game.
               "-matchPause", "1000",
               "-ponderNextMove", "false"] + list(extra)
    started = time.time()
    with open(out, "w") as sink:
        proc = subprocess.Popen(command, cwd=top, env=env, stdin=subprocess.DEVNULL,
                                stdout=sink, stderr=subprocess.STDOUT)
        try:
            while True:
                try:
                    status = proc.wait(0.2)
                    break
                except subprocess.TimeoutExpired:
                    if read_crashes(record):
                        stop(proc, 20)
                        status = proc.returncode
                        break
        except BaseException:
            # timeout passes the signal on to xboard, which ends its engines.
            stop(proc, 20)
            raise
    return Run(status, pgn, log, out, games, time.time() - started, read_crashes(record))


def stop(proc, seconds):
    """Ends a process we started: SIGTERM, then SIGKILL after `seconds`."""
    proc.terminate()
    try:
        proc.wait(seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def read_crashes(record):
    """The (side, signal name, games finished before) lines of engine_watch.py."""
    crashes = []
    for line in read_lines(record):
        words = line.split()
        if len(words) == 3 and words[2].isdigit():
            crashes.append((words[0], words[1], int(words[2])))
    return crashes


def play_match(display, top, first, second, games, control, limit, ours, books=(), extra=()):
    """Plays a match of `games` games between the engine commands first and
    second (the first engine has White in the odd games), as run_match()
    runs in top, then top.replay1, top.replay2, ...

    A crash of a peer, an engine whose side ("first", "second") is not in
    ours, is reported on a line of its own ("the opponent crashed: ...")
    and the game it crashed in is played again: a new run starts from that
    game, with its colours, and plays the rest of the match. One game is
    played again at most REPLAYS times.

    Returns (runs, games, faults): every Run, the (tags, text) of each game
    that counts in the order of the match, and the crashes that fail the
    match: one of our engines, or a peer that crashed in the same game in
    every try."""
    runs, kept, faults = [], [], []
    commands = {"first": first, "second": second}
    tries = collections.Counter()
    while len(kept) < games and not faults and len(runs) < games * (REPLAYS + 1):
        start = len(kept) + 1
        where = top if not runs else "%s.replay%d" % (top, len(runs))
        # xboard alternates the colours from the first game of each run.
        colours = ["-firstPlaysBlack", "true"] if start % 2 == 0 else []
        run = run_match(display, where, first, second, games - len(kept), control, limit, books,
                        list(extra) + colours)
        runs.append(run)
        played = parse_pgn(run.pgn)
        if not run.crashes:
            kept += played
            break
        kept += played[:min(done for _, _, done in run.crashes)]
        for side, signal_name, done in run.crashes:
            what = "the %s engine (%s) died of %s in game %d" % (side, commands[side], signal_name, start + done)
            if side in ours:
                faults.append("our engine crashed: " + what)
                continue
            print("the opponent crashed: %s" % what, flush=True)
            if start + done > games:
                continue
            tries[start + done] += 1
            if tries[start + done] > REPLAYS:
                faults.append("the opponent %s keeps crashing: it died in game %d in each of its %d tries" %
                              (commands[side], start + done, tries[start + done]))
            else:
                print("game %d is played again (%d of at most %d)" % (start + done, tries[start + done], REPLAYS),
                      flush=True)
    return runs, kept, faults


def read_lines(path):
    try:
        with open(path, errors="replace") as f:
            return f.read().splitlines()
    except OSError:
        return []


def parse_pgn(path):
    """(tags, movetext) of each game in the file."""
    games = []
    for line in read_lines(path):
        if line.startswith("[Event "):
            games.append(({}, []))
        if not games:
            continue
        tag = re.match(r'^\[(\w+) "(.*)"\]$', line)
        if tag:
            games[-1][0][tag.group(1)] = tag.group(2)
        else:
            games[-1][1].append(line)
    return [(tags, " ".join(text).strip()) for tags, text in games]


def ending(text):
    """(the game's last comment, its result token), or (None, None)."""
    m = re.search(r"\{([^{}]*)\}\s*(\S+)$", text)
    return m.groups() if m else (None, None)


def exchange(log, sides):
    """(direction, side, text) of every line between xboard and the named sides."""
    for line in log:
        m = LOG_LINE.match(line)
        if m and m.group(3).strip() in sides:
            yield m.group(2), m.group(3).strip(), m.group(4)


def game_fault(tags, text):
    """Why a game did not end properly, or None."""
    comment, result = ending(text)
    if comment is None:
        return "no comment on how the game ended"
    if result not in ("1-0", "0-1", "1/2-1/2"):
        return "result %s {%s}" % (result, comment)
    if tags.get("Result") != result:
        return "Result tag %s, game text %s" % (tags.get("Result"), result)
    if BAD_ENDING.search(comment):
        return "ended {%s} %s" % (comment, result)
    if DECISIVE_ENDING.search(comment):
        winner = re.search(r"(white|black) mates", comment, re.I)
        expected = {"white": ["1-0"], "black": ["0-1"]}[winner.group(1).lower()] if winner else ["1-0", "0-1"]
        return None if result in expected else "{%s} with result %s" % (comment, result)
    if DRAWN_ENDING.search(comment):
        return None if result == "1/2-1/2" else "{%s} with result %s" % (comment, result)
    return "ended neither by the rules nor by adjudication: {%s} %s" % (comment, result)


def side_lines(log, side):
    """(line number, time stamp in ms, direction, text) of each line between
    xboard and the engine `side`: ">" sent to it, "<" from it."""
    for number, line in enumerate(log, 1):
        m = LOG_LINE.match(line)
        if m and m.group(3).strip() == side:
            yield number, int(m.group(1)), m.group(2), m.group(4)


def clock_ms(text):
    """The clock in ms of a "time N" command (N in centiseconds), or None."""
    words = text.split()
    return int(words[1]) * 10 if len(words) > 1 and words[1].lstrip("-").isdigit() else None


def move_shares(log, side):
    """For each move of the engine `side` ("first" or "second"): (ms it took,
    its remaining clock in ms, the share of that clock it took). xboard sends
    "time" (the clock), "otim" and the opponent's move or "go" together before
    the engine must move; the move's time runs from that "time" command to
    the engine's "move" reply."""
    shares = []
    clock = sent = None
    for number, stamp, direction, text in side_lines(log, side):
        if direction == ">" and text.startswith("time "):
            clock = clock_ms(text)
            sent = stamp
        elif direction == "<" and text.startswith("move ") and clock is not None:
            took = stamp - sent
            shares.append((took, clock, took / clock if clock > 0 else float("inf")))
            clock = None
    return shares


def polyglot_ponder(lines):
    """What pondering met at each move xboard sent through polyglot, in the
    order sent: (move, "hit" | "miss" | "none"), read from polyglot's log.
    At the opponent's move polyglot tells a pondering UCI engine "ponderhit"
    when it was the move pondered on, and "stop" when it was another;
    nothing when the engine was not pondering (in force mode too)."""
    moves = []
    answering = False  # polyglot is still answering the latest move
    for line in lines:
        m = POLYGLOT_LINE.match(line)
        if not m:
            continue
        way, text = m.groups()
        if way == "GUI->Adapter":
            answering = text.startswith("usermove ")
            if answering:
                moves.append([text.split()[1], "none"])
        elif answering and text in ("ponderhit", "stop"):
            moves[-1][1] = "hit" if text == "ponderhit" else "miss"
            answering = False
    return [tuple(move) for move in moves]


def ponder_moves(log, side, through=None):
    """For each move of the pondering engine `side`: its PonderMove.

    The engine speaks xboard itself: it announces the move it ponders on as
    "Hint: MOVE" after its own move; the opponent's move is a hit when it is
    that move. An engine that ponders without a hint (this engine's builds
    before the hint) shows it in how it goes on: its thinking output after
    its move is pondering, and the first line it prints after the opponent's
    move (boards and blank lines aside) is the head of a new search ("depth
    score time nodes", or a depth 1 line) at a miss, the pondering search's
    own output or its move at a hit. Through polyglot (a UCI engine),
    through holds polyglot_ponder() of its log; the opponent's moves in
    xboard's log are matched with it one by one (None for a move past its
    end or with another text). The move's time runs from xboard sending the
    opponent's move to the engine's "move" reply, against the clock of the
    "time" command sent just before."""
    moves = []
    clock = sent = hint = None
    ponder = "none"
    thinking = False  # thinking output since the engine's move
    received = 0
    for number, stamp, direction, text in side_lines(log, side):
        if direction == ">" and text.startswith("time "):
            clock = clock_ms(text)
            sent, ponder = stamp, "none"
        elif direction == ">" and text.startswith("usermove "):
            u = USERMOVE.match(text)
            move = u.group(2) if u else None
            if through is not None:
                met = through[received][1] if received < len(through) and through[received][0] == move else None
            elif hint is not None:
                met = "hit" if move == hint else "miss"
            else:
                met = "seen" if thinking else "none"  # "seen": told by the next line
            received += 1
            hint, thinking = None, False
            if clock is not None:
                sent, ponder = (int(u.group(1)) if u and u.group(1) else stamp), met
        elif direction == ">" and text.split()[:1] in (["new"], ["force"], ["setboard"], ["undo"], ["remove"]):
            hint, thinking = None, False
        elif direction == "<" and ponder == "seen" and clock is not None and text.strip() and not text.startswith("#"):
            ponder = "miss" if re.match(r"depth score time nodes|\s*1\s+-?\d", text) else "hit"
        if direction == "<" and text.startswith("Hint:"):
            hint = text.split()[1] if len(text.split()) > 1 else None
        elif direction == "<" and text.startswith("move ") and clock is not None:
            took = stamp - sent
            moves.append(PonderMove(took, clock, took / clock if clock > 0 else float("inf"), ponder, number))
            clock = None
        elif direction == "<" and clock is None and re.match(r"depth score time nodes|\s*\d+\s+-?\d+\s+\d+\s+\d+\s", text):
            thinking = True
    return moves
