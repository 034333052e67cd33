#!/usr/bin/env python3
"""Runs protocol transcripts against a real engine executable.

    run_transcripts.py [--arch x64|x86] ENGINE PATH...

PATH is a transcript file or a directory of *.transcript files. Each
transcript holds one or more runs separated by a line "---". A run starts the
engine in a fresh temporary working directory, writes its input lines to
the engine's standard input, waits for the engine to end, then checks what
it printed and its exit status.

How the input arrives: a UCI run (its first input line is "uci") is written
at once and closed once the engine waits for more, as a GUI waits for the
engine's answers. An xboard or console run is given its input both ways a
user may give it, and each must pass the checks: piped in at once and closed
at its end, and line by line (each line written once the engine waits for
the next, as a person types). Both ways must print the same, but for the
time column of the thinking lines, unless the run says "clocked" (a search
ends on the clock, so how far it gets depends on the machine). A run that
ponders or analyses ("hard", "analyze") thinks while it waits, and one that
moves now ("?") means something only while the engine thinks: such a run is
written at once and closed once the engine waits for more, as a UCI run is.

Lines of a transcript (the first word says what a line is; the text is
everything after the first blank, trailing blanks included):

    ; TEXT          comment (blank lines are ignored too)
    > TEXT          input: TEXT and a line end
    >| TEXT         input: TEXT with Python escapes (\\n \\r \\t \\x00 \\xff \\\\),
                    and no line end added
    >* N TEXT       input: TEXT repeated N times, then a line end
    = TEXT          the next output line is exactly TEXT
    =| TEXT         the same, TEXT with Python escapes (for trailing blanks)
    ~ REGEX         the next output line matches REGEX as a whole
    ~* REGEX        any number of next output lines (none too) match REGEX
    ... TEXT        skip to the first output line (from here on) containing
                    TEXT; the line is consumed
    ...~ REGEX      skip to the first output line in which REGEX is found
    ! TEXT          no output line of the whole run contains TEXT
    !~ REGEX        no output line of the whole run matches REGEX (searched)
    end             every output line has been matched: nothing more printed
    $ N             expected exit status (default 0)
    file NAME PATH  copy PATH (relative to the transcript) into the working
                    directory as NAME before the run (e.g. a book.bin)
    fifo NAME       make a named pipe NAME in the working directory, with no
                    writer (opening it for reading blocks)
    timeout SECONDS the run's time limit (default 120): a guard against a
                    hung engine, never a speed check
    eof             close the input as soon as it is written, while the
                    engine may still be searching (a UCI run's stays open
                    until the engine waits for more); only piped in
    clocked         a search of the run ends on the clock: the two ways of
                    giving the input need only each pass the checks
    raw             do not check and skip the start-up banner
    ---             end of this run, start of the next
    @x64 LINE       LINE applies to engine-x64 only (@x86 likewise)

In a REGEX, {move} stands for a move in coordinate notation and {thinking}
for a whole thinking line, "depth score centiseconds nodes move" (the
patterns of tools/engine_io.py, which the tests and benchmarks in Python
read those lines with).

Output is read as bytes, one character per byte. It is split at line ends; a
last piece without a line end (typically the "> " prompt) is a line too.
Unless a run says "raw", its first four lines must be the banner (an empty
line, a line beginning "Brenvar 0174 QX" with a credit after it, a notice
line, an empty line), and matching starts after them. Nothing may be written
to standard error.

Ends with the line "N passed, N failed"; exit status 1 when any run failed.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from engine_io import MOVE, THINKING, run_script, waiting_for_input  # noqa: E402

BANNER_NAME = "Brenvar 0174 QX"


class TranscriptError(Exception):
    pass


def unescape(text):
    """Python-style escapes to a latin-1 string (one character per byte)."""
    return text.encode("latin-1", "backslashreplace").decode("unicode_escape")


def split_directive(line):
    """(word, text): the first word and everything after the first blank."""
    word, _, text = line.partition(" ")
    return word, text


def parse(path, arch):
    """The runs of a transcript: lists of (line number, word, text)."""
    runs = [[]]
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if line.startswith("@"):
                tag, _, rest = line.partition(" ")
                if tag not in ("@x64", "@x86"):
                    raise TranscriptError(f"{path}:{number}: unknown tag {tag}")
                if tag[1:] != arch:
                    continue
                line = rest
            if not line.strip() or line.startswith(";"):
                continue
            word, text = split_directive(line)
            if word == "---":
                runs.append([])
                continue
            known = (">", ">|", ">*", "=", "=|", "~", "~*", "...", "...~", "!", "!~", "end", "$", "file", "fifo", "timeout", "eof",
                     "raw", "clocked")
            if word not in known:
                raise TranscriptError(f"{path}:{number}: unknown directive {word!r}")
            if word in ("~", "~*", "...~", "!~"):
                text = text.replace("{thinking}", THINKING).replace("{move}", MOVE)
            runs[-1].append((number, word, text))
    return [run for run in runs if run]


def run_input(run):
    """The bytes the run writes to the engine."""
    data = []
    for number, word, text in run:
        if word == ">":
            data.append(text + "\n")
        elif word == ">|":
            data.append(unescape(text))
        elif word == ">*":
            count, _, piece = text.partition(" ")
            data.append(piece * int(count) + "\n")
    return "".join(data).encode("latin-1")


def output_lines(data):
    """The output as lines; a final piece without a line end is a line too."""
    text = data.decode("latin-1")
    lines = text.split("\n")
    if lines[-1] == "":
        lines.pop()
    return lines


def show(lines, at):
    """A numbered excerpt of the output around line index at."""
    lo, hi = max(0, at - 15), min(len(lines), at + 15)
    out = [f"    output lines {lo + 1}-{hi} of {len(lines)}:"]
    for i in range(lo, hi):
        mark = ">>" if i == at else "  "
        out.append(f"    {mark}{i + 1:5}: {lines[i]!r}")
    return "\n".join(out)


def input_lines(data):
    """The input cut into lines, each with its line end (a last piece without one too)."""
    return [piece for piece in re.split(rb"(?<=\n)", data) if piece]


def run_line_by_line(engine, data, cwd, timeout):
    """Runs the engine writing one line at a time, each once the engine waits
    for the next (or has ended), then closes the input. (stdout, stderr,
    status), or TimeoutExpired with the output so far."""
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd)
    out, err = [], []
    readers = [threading.Thread(target=lambda s=s, b=b: b.append(s.read()), daemon=True)
               for s, b in ((proc.stdout, out), (proc.stderr, err))]
    for reader in readers:
        reader.start()
    deadline = time.monotonic() + timeout

    def wait_until_idle():
        idle = 0
        while proc.poll() is None and idle < 3:
            if time.monotonic() > deadline:
                return False
            idle = idle + 1 if waiting_for_input(proc.pid) else 0
            time.sleep(0.002)
        return True

    finished = True
    for piece in input_lines(data):
        finished = wait_until_idle()
        if not finished or proc.poll() is not None:
            break
        try:
            proc.stdin.write(piece)
            proc.stdin.flush()
        except OSError:
            break
    if finished:
        finished = wait_until_idle()
    try:
        proc.stdin.close()
    except OSError:
        pass
    try:
        proc.wait(timeout=max(0.0, deadline - time.monotonic()) if finished else 0)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        for reader in readers:
            reader.join()
        raise subprocess.TimeoutExpired([engine], timeout, output=b"".join(out))
    for reader in readers:
        reader.join()
    return b"".join(out), b"".join(err), proc.returncode


def without_times(lines):
    """The output with the times blanked: the time column of each thinking
    line, and the self-test's seconds."""
    thinking = re.compile(r"^(-?\d+ -?\d+ )\d+( \d+ .*)$")
    seconds = re.compile(r"^(time|total seconds): [\d.]+ $")
    return [seconds.sub(r"\1: *", thinking.sub(r"\1*\2", line)) for line in lines]


def arrivals(run):
    """How the run's input is given: "piped" (written at once, closed at its
    end), "typed" (line by line), "waited" (written at once, closed once the
    engine waits for more)."""
    inputs = [text for _, word, text in run if word == ">"]
    words = {word for _, word, _ in run}
    if inputs and inputs[0].split()[:1] == ["uci"]:
        return ["piped"] if "eof" in words else ["waited"]
    if "eof" in words:
        return ["piped"]
    if "fifo" in words or any(text.split()[:1] in (["hard"], ["analyze"], ["?"]) for text in inputs):
        return ["waited"]
    return ["piped", "typed"]


def check_run(engine, path, run):
    """Runs the engine for one run in each way its input arrives; returns a
    failure text or None."""
    outputs = []
    for arrival in arrivals(run):
        failure, lines = check_arrival(engine, path, run, arrival)
        if failure:
            return f"input {arrival}: {failure}"
        outputs.append((arrival, lines))
    if len(outputs) == 2 and not any(word == "clocked" for _, word, _ in run):
        (first, a), (second, b) = outputs
        a, b = without_times(a), without_times(b)
        for i in range(max(len(a), len(b))):
            if i >= len(a) or i >= len(b) or a[i] != b[i]:
                return (f"line {run[0][0]}: input {first} and {second} print differently from output line {i + 1}\n"
                        f"  {first}:\n" + show(a, min(i, len(a) - 1)) + f"\n  {second}:\n" + show(b, min(i, len(b) - 1)))
    return None


def check_arrival(engine, path, run, arrival):
    """Runs the engine for one run, its input given as `arrival` says;
    returns (a failure text or None, the output lines)."""
    status = 0
    timeout = 120.0
    raw = False
    base = os.path.dirname(os.path.abspath(path))
    with tempfile.TemporaryDirectory(prefix="brenvar-transcript-") as work:
        for number, word, text in run:
            if word == "file":
                name, _, source = text.partition(" ")
                shutil.copyfile(os.path.join(base, source), os.path.join(work, name))
            elif word == "fifo":
                os.mkfifo(os.path.join(work, text))
            elif word == "$":
                status = int(text)
            elif word == "timeout":
                timeout = float(text)
            elif word == "raw":
                raw = True
        try:
            if arrival == "typed":
                stdout, stderr, returncode = run_line_by_line(engine, run_input(run), work, timeout)
            else:
                done = run_script([engine], run_input(run), cwd=work, timeout=timeout,
                                  close_at_once=arrival == "piped")
                stdout, stderr, returncode = done.stdout, done.stderr, done.returncode
        except subprocess.TimeoutExpired as e:
            lines = output_lines(e.stdout or b"")
            return f"engine still running after {timeout:g} s\n" + show(lines, len(lines) - 1), lines

    lines = output_lines(stdout)
    first = run[0][0]
    if stderr:
        return f"line {first}: engine wrote to standard error:\n    {stderr.decode('latin-1')!r}", lines
    cursor = 0
    if not raw:
        banner_ok = (len(lines) >= 4 and lines[0] == "" and lines[1].startswith(BANNER_NAME + " ")
                     and len(lines[1]) > len(BANNER_NAME) + 1 and lines[2].strip() != "" and lines[3] == "")
        if not banner_ok:
            return f"line {first}: output does not open with the banner\n" + show(lines, 0), lines
        cursor = 4

    for number, word, text in run:
        where = f"line {number}: {word} {text!r}"
        if word in ("=", "=|", "~"):
            if cursor >= len(lines):
                return f"{where}: output ended\n" + show(lines, len(lines) - 1), lines
            line = lines[cursor]
            if word == "~":
                ok = re.fullmatch(text, line) is not None
            else:
                ok = line == (unescape(text) if word == "=|" else text)
            if not ok:
                return f"{where}: got {line!r}\n" + show(lines, cursor), lines
            cursor += 1
        elif word == "~*":
            while cursor < len(lines) and re.fullmatch(text, lines[cursor]):
                cursor += 1
        elif word in ("...", "...~"):
            start = cursor
            while cursor < len(lines) and not (text in lines[cursor] if word == "..." else re.search(text, lines[cursor])):
                cursor += 1
            if cursor >= len(lines):
                return f"{where}: not found after output line {start}\n" + show(lines, start), lines
            cursor += 1
        elif word in ("!", "!~"):
            for i, line in enumerate(lines):
                if (text in line) if word == "!" else re.search(text, line):
                    return f"{where}: found\n" + show(lines, i), lines
        elif word == "end":
            if cursor != len(lines):
                return f"{where}: more output follows\n" + show(lines, cursor), lines
    if returncode != status:
        return f"line {first}: exit status {returncode}, expected {status}\n" + show(lines, len(lines) - 1), lines
    return None, lines


def transcripts(paths):
    """Transcript files named directly or found in the named directories."""
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                if name.endswith(".transcript"):
                    yield os.path.join(path, name)
        else:
            yield path


def main():
    parser = argparse.ArgumentParser(description="Run protocol transcripts against an engine.")
    parser.add_argument("--arch", choices=("x64", "x86"), default="x64", help="which @-tagged lines apply")
    parser.add_argument("engine")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    engine = os.path.abspath(args.engine)

    passed = failed = 0
    for path in transcripts(args.paths):
        try:
            runs = parse(path, args.arch)
        except TranscriptError as e:
            print(f"FAIL {e}")
            failed += 1
            continue
        if not runs:
            print(f"FAIL {path}: no runs")
            failed += 1
            continue
        for run in runs:
            failure = check_run(engine, path, run)
            name = f"{os.path.basename(path)}:{run[0][0]}"
            if failure:
                print(f"FAIL {name} ({args.arch}): {failure}")
                failed += 1
            else:
                print(f"ok   {name} ({args.arch})")
                passed += 1
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
