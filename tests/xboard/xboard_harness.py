"""Running the real xboard without a window, and reading what it leaves.

Shared by the xboard match test (tests/xboard/matches.test.py) and the match
script (bench/match.py):

- ensure_packages(): installs xboard, xvfb and fairymax when missing and
  apt-get can be run as root; exits 77 (skip) otherwise;
- Display: an Xvfb server on a free display, stopped by its own pid;
- run_match(): one xboard match between two engines in a directory of its
  own (own HOME, working directories, PGN, debug log, xboard's output);
- parse_pgn(), exchange(), game_fault(), move_shares(): the games, the
  engine exchange of the debug log, how a game ended, and how much of its
  remaining clock each move of an engine used.
"""
import os
import re
import shutil
import subprocess
import sys
import time

XBOARD = "/usr/games/xboard"
XVFB = "/usr/bin/Xvfb"
FAIRYMAX = "/usr/games/fairymax"
PACKAGES = {XBOARD: "xboard", XVFB: "xvfb", FAIRYMAX: "fairymax"}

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


def ensure_packages():
    """Installs what is missing when it can; says why and skips otherwise."""
    missing = sorted({PACKAGES[p] for p in PACKAGES if not os.access(p, os.X_OK)})
    if not missing:
        return
    print("missing Debian packages:", " ".join(missing))
    if os.geteuid() != 0 or not shutil.which("apt-get"):
        print("SKIP: cannot install them here (needs apt-get as root); tools/setup.sh test installs them")
        sys.exit(77)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    for command in (["apt-get", "update", "-q"], ["apt-get", "install", "-y", "-q", "--no-install-recommends"] + missing):
        if subprocess.run(command, env=env).returncode != 0:
            print("SKIP: installing", " ".join(missing), "failed")
            sys.exit(77)
    still = [PACKAGES[p] for p in PACKAGES if not os.access(p, os.X_OK)]
    if still:
        print("SKIP: installed, yet not found:", " ".join(still))
        sys.exit(77)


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
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()

    def close(self):
        if self.proc is not None:
            self._stop(self.proc)
            self.proc = None
        if self.log:
            self.log.close()


def run_match(display, top, first, second, games, control, limit, books=(), extra=()):
    """Runs one xboard match of `games` games in directory top (made afresh)
    and returns (xboard's exit status, PGN path, debug log path, output path).

    first and second are engine commands; control the xboard time-control
    options; limit the seconds after which the match is ended (status 124);
    books maps "first"/"second" to a book.bin copied into that engine's
    working directory; extra holds further xboard options (openings)."""
    top = os.path.abspath(top)
    shutil.rmtree(top, ignore_errors=True)
    dirs = {d: os.path.join(top, d) for d in ("home", "first", "second")}
    for d in dirs.values():
        os.makedirs(d)
    for side, book in dict(books).items():
        shutil.copyfile(book, os.path.join(dirs[side], "book.bin"))
    pgn, log, out = (os.path.join(top, f) for f in ("games.pgn", "xb.log", "xboard.out"))
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LANG", "LC_", "XAUTHORITY"))}
    # Own HOME (xboard reads and writes ~/.xboardrc), English messages, and
    # /usr/games on PATH for the polyglot adapter of UCI engines.
    env.update(HOME=dirs["home"], DISPLAY=":%d" % display.number, LC_ALL="C",
               PATH=env.get("PATH", "/usr/bin:/bin") + ":/usr/games")
    command = ["timeout", "-k", "10", str(int(limit)), XBOARD,
               "-fcp", first, "-fd", dirs["first"], "-scp", second, "-sd", dirs["second"],
               "-mg", str(games)] + list(control) + [
               "-sgf", pgn, "-xexit", "-noGUI", "-debug", "-nameOfDebugFile", log,
               # Without it xboard never ends an engine game on the clock.
               "-autoCallFlag", "true",
               "-saveSettingsOnExit", "false", "-soundProgram", "",
               # The engine cannot be interrupted: a search that was running when
               # a game ended finishes within this pause, before the next game.
               "-matchPause", "1000",
               "-ponderNextMove", "false"] + list(extra)
    with open(out, "w") as sink:
        proc = subprocess.Popen(command, cwd=top, env=env, stdin=subprocess.DEVNULL,
                                stdout=sink, stderr=subprocess.STDOUT)
        try:
            status = proc.wait()
        except BaseException:
            # timeout passes the signal on to xboard, which ends its engines.
            proc.terminate()
            try:
                proc.wait(20)
            except subprocess.TimeoutExpired:
                proc.kill()
            raise
    return status, pgn, log, out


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


def move_shares(log, side):
    """For each move of the engine `side` ("first" or "second"): (ms it took,
    its remaining clock in ms, the share of that clock it took). xboard sends
    "time" (the clock), "otim" and the opponent's move or "go" together before
    the engine must move; the move's time runs from that "time" command to
    the engine's "move" reply."""
    shares = []
    clock = sent = None
    for line in log:
        m = LOG_LINE.match(line)
        if not m or m.group(3).strip() != side:
            continue
        stamp, direction, text = int(m.group(1)), m.group(2), m.group(4)
        if direction == ">" and text.startswith("time "):
            words = text.split()
            clock = int(words[1]) * 10 if len(words) > 1 and words[1].lstrip("-").isdigit() else None
            sent = stamp
        elif direction == "<" and text.startswith("move ") and clock is not None:
            took = stamp - sent
            shares.append((took, clock, took / clock if clock > 0 else float("inf")))
            clock = None
    return shares
