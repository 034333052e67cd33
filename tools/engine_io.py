"""Talking to an xboard engine over its standard input and output, and reading
what it prints. Shared by the tests (tests/) and the benchmarks (bench/):

- Engine: a running engine, the one driver of every test and benchmark in
  Python that talks to an engine line by line: lines go in one at a time,
  lines come out on a queue read by a thread of its own, each with the time
  it was read; wait_for() waits for a pattern (NoLine when it does not
  come), close() returns the exit status;
- THINKING, thinking_line(), last_thinking(): this engine's thinking line,
  "depth score centiseconds nodes move" (the protocol transcripts use the
  same pattern as {thinking}), and the fields of an xboard thinking line of
  any engine;
- run_script(): an engine run on a whole script, its input held open until
  the engine has carried out every line (the end of input ends a search),
  or closed as soon as it is written; its output and exit status (a run
  on the command line's arguments alone, "ENGINE bench", is one with an
  empty script);
- run_scenes(): driven tests, each scene on an engine of its own, with a
  line of result each;
- fixed_depth_script(), fixed_depth_search(): the fixed-depth search of the
  benchmark positions (tools/fixed-depth-script.sh writes its script) and
  the last iteration of each of its searches.
"""
import collections
import os
import queue
import re
import subprocess
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FIXED_DEPTH_SCRIPT = os.path.join(HERE, "fixed-depth-script.sh")

# A move in coordinate notation, and this engine's thinking line: depth,
# score, centiseconds, nodes and the move (groups 1 to 5).
MOVE = r"[a-h][1-8][a-h][1-8][qrbn]?"
THINKING = r"(\d+) (-?\d+) (\d+) (\d+) (%s)" % MOVE
THINKING_LINE = re.compile(THINKING)

Thinking = collections.namedtuple("Thinking", "depth score centiseconds nodes pv")


def thinking_line(line, ours=True):
    """The Thinking of one line, or None. ours: this engine's line exactly
    (the pv one move); otherwise any xboard thinking line: four whole
    numbers (a sign allowed), then the principal variation."""
    if ours:
        m = THINKING_LINE.fullmatch(line)
        return m and Thinking(int(m.group(1)), int(m.group(2)), int(m.group(3)), int(m.group(4)), m.group(5))
    parts = line.split()
    if len(parts) >= 4 and all(p.lstrip("+-").isdigit() for p in parts[:4]):
        return Thinking(*(int(p) for p in parts[:4]), " ".join(parts[4:]))
    return None


def last_thinking(lines, ours=True, timed=False):
    """The Thinking of the last thinking line among lines, or None; timed:
    the last one that reports some time spent."""
    for line in reversed(lines):
        found = thinking_line(line, ours)
        if found and (found.centiseconds > 0 or not timed):
            return found
    return None


class NoLine(AssertionError):
    """The line waited for did not come: the output ended, the time ran out,
    or a forbidden line came first. An AssertionError, so that a test's
    failure report takes it in like any failed check."""


class Engine:
    """A running engine: lines go in one at a time, lines come out on a queue
    read by a thread of its own, each with the monotonic time at which it was
    read (None once the output has ended). Output is read as latin-1, one
    character per byte.

    argv: the command; workdir: its directory; nonblocking_input: the
    engine's standard input is a pipe whose read end is non-blocking, as a
    parent may leave it; stderr: where the engine's standard error goes
    (None: this process's own, where a test shows it); keep_seen: False
    for a long run that needs no failure report, whose lines seen would
    otherwise hold to the end. stamp is the read time of the line returned
    last, seen every line returned so far (for failure reports; empty
    without keep_seen)."""

    def __init__(self, argv, workdir=None, nonblocking_input=False, stderr=subprocess.DEVNULL, keep_seen=True):
        read_end = write_end = None
        if nonblocking_input:
            read_end, write_end = os.pipe()
            os.set_blocking(read_end, False)
        self.proc = subprocess.Popen(argv, stdin=read_end if nonblocking_input else subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=stderr, cwd=workdir, bufsize=0)
        if nonblocking_input:
            os.close(read_end)
        self.stdin = os.fdopen(write_end, "wb", buffering=0) if nonblocking_input else self.proc.stdin
        self.lines = queue.Queue()
        self.stamp = None
        self.seen = []
        self.keep_seen = keep_seen
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put((time.monotonic(), raw.decode("latin-1").rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def send(self, *lines, pause=0.0):
        """Writes each line, then waits `pause` seconds after each. Returns
        the monotonic time just after the last write."""
        written = time.monotonic()
        for line in lines:
            self.stdin.write((line + "\n").encode("latin-1"))
            self.stdin.flush()
            written = time.monotonic()
            time.sleep(pause)
        return written

    def line(self, timeout):
        """The next line; None when the output has ended; queue.Empty when
        none came within timeout seconds."""
        self.stamp, line = self.lines.get(timeout=timeout)
        if line is not None and self.keep_seen:
            self.seen.append(line)
        return line

    def until(self, done, timeout):
        """Lines up to and including the first one for which done() is true;
        fewer when the output ends or the time runs out first."""
        seen, deadline = [], time.monotonic() + timeout
        while True:
            try:
                line = self.line(max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                return seen
            if line is None:
                return seen
            seen.append(line)
            if done(line):
                return seen

    def wait_for(self, pattern, timeout, forbidden=None):
        """The first line in which the regular expression pattern is found
        (re.search); its read time is in stamp. Raises NoLine when the output
        ends or timeout seconds pass first, or when a line in which forbidden
        is found comes before it."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.line(max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                raise NoLine("no line matching %r within %g s" % (pattern, timeout))
            if line is None:
                raise NoLine("output ended before a line matching %r" % pattern)
            if forbidden and re.search(forbidden, line):
                raise NoLine("%r came before a line matching %r" % (line, pattern))
            if re.search(pattern, line):
                return line

    def close(self, quit_line="quit", wait=2):
        """Sends quit_line and returns the exit status, killing the engine
        when it has not ended within wait seconds."""
        try:
            self.send(quit_line)
            return self.proc.wait(timeout=wait)
        except (OSError, ValueError, subprocess.TimeoutExpired):
            self.proc.kill()
            return self.proc.wait()
        finally:
            self.stdin.close()


def run_scenes(argv, scenes, shown=12):
    """Runs each scene, (name, scene) or (name, scene, Engine options), on an
    engine of its own: scene(engine) passes unless it raises AssertionError,
    and what it returns (a text, or None) is added to its "ok" line; a failure
    shows the last `shown` lines the engine printed. Prints a line per scene
    and "N passed, N failed"; returns the exit status, 1 when any failed."""
    failed = 0
    for name, scene, *options in scenes:
        engine = Engine(argv, stderr=None, **(options[0] if options else {}))
        try:
            note = scene(engine)
            print("ok   %s%s" % (name, ": " + note if note else ""))
        except AssertionError as error:
            failed += 1
            print("FAIL %s: %s" % (name, error))
            print("\n".join("    " + line[:120] for line in engine.seen[-shown:]))
        finally:
            engine.close(wait=10)
    print("%d passed, %d failed" % (len(scenes) - failed, failed))
    return 1 if failed else 0


def waiting_for_input(pid):
    """True when the process sleeps in poll, as the engine does only while it
    has nothing to do but wait for its next line."""
    try:
        with open("/proc/%d/wchan" % pid) as f:
            wchan = f.read()
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    return state == "S" and "poll" in wchan


def run_script(argv, data, cwd=None, timeout=120.0, close_at_once=False, preexec_fn=None):
    """Runs an engine on a script (bytes, or text) and returns its
    CompletedProcess (output of the same kind). The engine ends a search at
    the end of its input, so the input is closed only once the engine has
    carried out every line: when, with all of it written, the engine waits in
    poll for more (close_at_once: as soon as it is written, for an input
    whose end cuts nothing short: one that ends in "quit", a command that
    runs to its end, as "test", or an empty one when the work is on the
    command line, as in [ENGINE, "bench"]). preexec_fn runs in the child
    before the engine starts (a resource limit). TimeoutExpired, with the
    output so far, when the engine is still running after timeout (it is
    killed)."""
    text = isinstance(data, str)
    proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd,
                            preexec_fn=preexec_fn)
    out, err = [], []
    readers = [threading.Thread(target=lambda s=s, b=b: b.append(s.read()), daemon=True)
               for s, b in ((proc.stdout, out), (proc.stderr, err))]
    for reader in readers:
        reader.start()

    def write():
        try:
            proc.stdin.write(data.encode("latin-1") if text else data)
            proc.stdin.flush()
        except OSError:
            pass  # the engine ended before it read everything: its output says what happened

    writer = threading.Thread(target=write, daemon=True)
    writer.start()
    deadline = time.monotonic() + timeout
    idle = 0
    while proc.poll() is None and time.monotonic() < deadline:
        written = not writer.is_alive()
        idle = idle + 1 if written and (close_at_once or waiting_for_input(proc.pid)) else 0
        if idle >= 3:
            break
        time.sleep(0.005)
    try:
        proc.stdin.close()
    except OSError:
        pass
    try:
        proc.wait(timeout=max(0.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        for reader in readers:
            reader.join()
        raise subprocess.TimeoutExpired(argv, timeout, output=b"".join(out))
    for reader in readers:
        reader.join()
    stdout, stderr = b"".join(out), b"".join(err)
    if text:
        stdout, stderr = stdout.decode("latin-1"), stderr.decode("latin-1")
    return subprocess.CompletedProcess(argv, proc.returncode, stdout, stderr)


def fixed_depth_script(depth=None):
    """The lines of the fixed-depth search (tools/fixed-depth-script.sh): each
    position at its own depth, or all at depth."""
    command = ["sh", FIXED_DEPTH_SCRIPT] + ([str(depth)] if depth is not None else [])
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout.splitlines()


def script_positions(script):
    """(depth, FEN) of each search of a fixed-depth script."""
    fens = [line[len("setboard "):] for line in script if line.startswith("setboard ")]
    depths = [int(line.split()[1]) for line in script if line.startswith("sd ")]
    return list(zip(depths, fens))


def fixed_depth_search(exe, workdir):
    """Runs the fixed-depth search in one engine process in workdir. Returns
    ((depth, FEN) of each position, the last Thinking of each search that
    ended with a move, in order, and the process's wall seconds)."""
    script = fixed_depth_script()
    start = time.monotonic()
    out = subprocess.run([exe], input="\n".join(script) + "\n", capture_output=True, text=True,
                         cwd=workdir, check=True).stdout
    wall = time.monotonic() - start
    # Each search ends with the engine's "move" line.
    results, block = [], []
    for line in out.splitlines():
        block.append(line)
        if line.startswith("move "):
            found = last_thinking(block)
            if found is None:
                raise RuntimeError("no thinking line before " + line)
            results.append(found)
            block = []
    return script_positions(script), results, wall
