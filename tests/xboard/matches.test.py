"""The engine under the real xboard front end, headless on a virtual display.

    python3 matches.test.py ENGINE ARCH   (in a scratch directory, as ctest runs it)

ENGINE plays two short matches of two games through xboard, 15 seconds a side
and at most 6 plies deep: one against fairymax, one against the other build of
this engine (engine-x64 against engine-x86), the second with book.bin in both
engines' working directories. A match passes when

- xboard finishes it in time and reports a final score over all its games;
- every game in the PGN has a proper result (1-0, 0-1, 1/2-1/2, never "*")
  that agrees with its Result tag, and its last comment says it ended by the
  rules or by xboard's adjudication: checkmate, stalemate, repetition, the
  50-move rule, insufficient material (also as a claim that xboard checked);
- no game ended by an illegal move or an illegal-move claim, on time, by
  resignation, or because an engine exited or stopped answering, and xboard
  complained about nothing (its "xboard: ..." lines, the debug log);
- xboard accepted every feature our engine announced, and rejected none;
- in the book match, each of our engines played a move from its book.

Needs the Debian packages xboard, xvfb and fairymax; they are installed here
when missing and apt-get can be run, otherwise the test is skipped (77).
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import time

ENGINE = os.path.abspath(sys.argv[1])
ARCH = sys.argv[2]
SOURCE = os.environ.get("BRENVAR_SOURCE_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BUILD = os.environ.get("BRENVAR_BUILD_DIR", os.path.dirname(ENGINE))
OTHER = os.path.join(BUILD, "engine-" + {"x64": "x86", "x86": "x64"}[ARCH])
BOOK = os.path.join(SOURCE, "tests", "book", "data", "book.bin")

XBOARD = "/usr/games/xboard"
XVFB = "/usr/bin/Xvfb"
FAIRYMAX = "/usr/games/fairymax"
PACKAGES = {XBOARD: "xboard", XVFB: "xvfb", FAIRYMAX: "fairymax"}

GAMES = 2
# Whole game in 15 seconds a side, and no search deeper than 6 plies ("sd 6").
# The engine looks at its clock only between iterations and cannot be
# interrupted, so one iteration that blows up overruns any clock: a depth 9
# iteration started within a 50 ms budget has taken 8 s, lost the game on
# time and, with no "ping" to tell games apart, sent its move into the next
# game. Iterations of 6 plies stay short, so a flag that falls here means an
# engine that stopped answering.
TIME_CONTROL = ["-tc", "0:15", "-inc", "0", "-depth", "6"]
# Two games at most 30 s of clocks each, plus start-up and pauses; a match that
# takes longer has an engine that stopped answering.
MATCH_LIMIT = 180

# Every feature our engine announces; xboard must accept each one.
FEATURES = {"myname", "reuse", "setboard", "memory", "smp", "usermove", "san", "time", "debug", "done"}

# The last comment of a game names how it ended. Any of these words means it
# did not end by the rules or by xboard's adjudication.
BAD_ENDING = re.compile(r"illegal|false|forfeit|time|exit|disconnect|resign|crash|abort|adjourn|xboard:|invalid", re.I)
DECISIVE_ENDING = re.compile(r"checkmate|\b(white|black) mates\b", re.I)
DRAWN_ENDING = re.compile(r"stalemate|repetition|50-move|fifty|insufficient mating material", re.I)
# Lines of the debug log, from xboard or from either engine, that say a move
# was refused, an engine went away, or a clock ran out.
BAD_LOG = re.compile(r"illegal move|false illegal-move claim|forfeit|exited unexpectedly|disconnect|wins on time", re.I)
FINAL_SCORE = re.compile(r"^xboard: Match .* final score (\d+)-(\d+)-(\d+)$")
LOG_LINE = re.compile(r"^\d+ ([<>])(first |second): ?(.*)$")

failures = []


def fail(what, detail=()):
    failures.append(what)
    print("FAIL:", what)
    for line in detail:
        print("    " + line)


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

    def __init__(self):
        self.proc = None
        self.number = None
        self.log = None

    def start(self):
        self.log = open("xvfb.log", "w")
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
        raise RuntimeError("no free display from :99 to :120 (see xvfb.log)")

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


def run_match(display, name, first, second, book):
    """Runs one xboard match in directory name; returns its files' paths."""
    top = os.path.abspath(name)
    shutil.rmtree(top, ignore_errors=True)
    dirs = {d: os.path.join(top, d) for d in ("home", "first", "second")}
    for d in dirs.values():
        os.makedirs(d)
    if book:
        for side in ("first", "second"):
            shutil.copyfile(BOOK, os.path.join(dirs[side], "book.bin"))
    pgn, log, out = (os.path.join(top, f) for f in ("games.pgn", "xb.log", "xboard.out"))
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LANG", "LC_", "XAUTHORITY"))}
    # Own HOME (xboard reads and writes ~/.xboardrc), English messages.
    env.update(HOME=dirs["home"], DISPLAY=":%d" % display.number, LC_ALL="C")
    command = ["timeout", "-k", "10", str(MATCH_LIMIT), XBOARD,
               "-fcp", first, "-fd", dirs["first"], "-scp", second, "-sd", dirs["second"],
               "-mg", str(GAMES)] + TIME_CONTROL + [
               "-sgf", pgn, "-xexit", "-noGUI", "-debug", "-nameOfDebugFile", log,
               # Without it xboard never ends an engine game on the clock.
               "-autoCallFlag", "true",
               "-saveSettingsOnExit", "false", "-soundProgram", "",
               # The engine cannot be interrupted: a search that was running when
               # a game ended finishes within this pause, before the next game.
               "-matchPause", "1000",
               "-ponderNextMove", "false"]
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


def exchange(log, sides):
    """(direction, side, text) of every line between xboard and the named sides."""
    for line in log:
        m = LOG_LINE.match(line)
        if m and m.group(2).strip() in sides:
            yield m.group(1), m.group(2).strip(), m.group(3)


def game_fault(tags, text):
    """Why a game did not end properly, or None."""
    m = re.search(r"\{([^{}]*)\}\s*(\S+)$", text)
    if not m:
        return "no comment on how the game ended"
    ending, result = m.groups()
    if result not in ("1-0", "0-1", "1/2-1/2"):
        return "result %s {%s}" % (result, ending)
    if tags.get("Result") != result:
        return "Result tag %s, game text %s" % (tags.get("Result"), result)
    if BAD_ENDING.search(ending):
        return "ended {%s} %s" % (ending, result)
    if DECISIVE_ENDING.search(ending):
        winner = re.search(r"(white|black) mates", ending, re.I)
        expected = {"white": ["1-0"], "black": ["0-1"]}[winner.group(1).lower()] if winner else ["1-0", "0-1"]
        return None if result in expected else "{%s} with result %s" % (ending, result)
    if DRAWN_ENDING.search(ending):
        return None if result == "1/2-1/2" else "{%s} with result %s" % (ending, result)
    return "ended neither by the rules nor by adjudication: {%s} %s" % (ending, result)


def check_match(name, status, pgn, log_path, out, ours, book):
    log = read_lines(log_path)
    already = len(failures)

    if status in (124, 137):
        fail("%s: xboard did not finish the match within %d s (an engine stopped answering?)" % (name, MATCH_LIMIT))
    elif status != 0:
        fail("%s: xboard exited with status %d" % (name, status))

    # xboard's own messages: only the final score, over all the games.
    scores = []
    for line in read_lines(out):
        m = FINAL_SCORE.match(line)
        if m:
            scores.append(sum(int(n) for n in m.groups()))
        elif line.startswith("xboard:") or BAD_LOG.search(line):
            fail("%s: xboard said: %s" % (name, line))
    if scores != [GAMES]:
        fail("%s: no final score over %d games from xboard" % (name, GAMES), read_lines(out))

    games = parse_pgn(pgn)
    if len(games) != GAMES:
        fail("%s: %d games in the PGN, expected %d" % (name, len(games), GAMES))
    for number, (tags, text) in enumerate(games, 1):
        label = "%s game %d (%s - %s)" % (name, number, tags.get("White"), tags.get("Black"))
        fault = game_fault(tags, text)
        if fault:
            fail("%s: %s" % (label, fault), [text[-300:]])
        else:
            print("PASS %s: %s" % (label, text[text.rindex("{"):]))

    # The log: nothing refused, no engine gone, no flag fallen.
    bad = [line for line in log if BAD_LOG.search(line)]
    if bad:
        fail("%s: in the debug log:" % name, bad[:8])

    # Features: each one our engine announced is accepted, none rejected; and
    # our engine answers no command with an error. Only lines that begin with
    # "feature" count, as for xboard: the engine's first one follows its "> "
    # prompt ("> feature done=0"), so xboard never takes that done=0, and it
    # gets done=1 at once after it.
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
            fail("%s: xboard did not accept %s from the %s engine" % (name, " ".join(sorted(announced - accepted)), side))
        if rejected:
            fail("%s: xboard rejected %s from the %s engine" % (name, " ".join(sorted(rejected)), side))
        if FEATURES <= announced and not announced - accepted and not rejected:
            print("PASS %s: xboard accepted every feature of the %s engine: %s" % (name, side, " ".join(sorted(announced))))

    # The book: a "# Bookmove:move M" line, and M is the engine's next move.
    if book:
        for side in ours:
            lines = [text for direction, _, text in exchange(log, {side}) if direction == "<"]
            played = []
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
        print("the last lines of %s:" % log_path)
        print("\n".join("    " + line for line in log[-30:]))


def main():
    for engine in (ENGINE, OTHER):
        if not os.access(engine, os.X_OK):
            fail("no engine at " + engine)
            return 1
    if not os.path.isfile(BOOK):
        fail("no book at " + BOOK)
        return 1
    ensure_packages()

    display = Display()
    try:
        display.start()
        matches = [
            ("fairymax", ENGINE, FAIRYMAX, ["first"], False),
            ("builds", ENGINE, OTHER, ["first", "second"], True),
        ]
        for name, first, second, ours, book in matches:
            print("== %s: %s against %s%s" % (name, first, second, ", book.bin for both" if book else ""))
            started = time.time()
            status, pgn, log, out = run_match(display, name, first, second, book)
            print("   xboard status %d after %.0f s; files in %s" % (status, time.time() - started, os.path.abspath(name)))
            check_match(name, status, pgn, log, out, ours, book)
    finally:
        display.close()
    return 1 if failures else 0


def stop(signum, frame):
    raise SystemExit(128 + signum)


if __name__ == "__main__":
    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, stop)
    sys.exit(main())
