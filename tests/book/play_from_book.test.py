"""The engine plays from book.bin in its working directory: the book's move at
once (no thinking), only while the game ply is at most 32, and says when the
book or the key is missing.

Run as: python3 play_from_book.test.py ENGINE ARCH (in a scratch directory).
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from engine_io import run_script  # noqa: E402

ENGINE = os.path.abspath(sys.argv[1])
SOURCE = os.environ.get("BRENVAR_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BOOK = os.path.join(SOURCE, "tests", "book", "data", "book.bin")

# Four plies that bring the initial position back: eight of them make 32 plies.
SHUFFLE = ["g1f3", "g8f6", "f3g1", "f6g8"]
BOOK_LINE = re.compile(r"^# (Bookmove:|No Scuh Book-KEY:|no book\.bin found)")

failures = []


def run(directory, commands):
    """Output lines of the engine fed the commands in directory."""
    os.makedirs(directory, exist_ok=True)
    text = "xboard\nprotover 2\n" + "".join(c + "\n" for c in commands)
    done = run_script([ENGINE], text, cwd=directory, timeout=60)
    return done.stdout.splitlines()


def check(name, condition, lines):
    if not condition:
        failures.append(name)
        print("FAIL:", name)
        print("\n".join("    " + l for l in lines[-30:]))


def book_then_move(lines, move):
    """The book's line for move followed directly by the front end's move line."""
    for i, line in enumerate(lines[:-1]):
        if line == "# Bookmove:move " + move:
            return lines[i + 1] == "move " + move
    return False


with_book = os.path.abspath("with_book")
without_book = os.path.abspath("without_book")
os.makedirs(with_book, exist_ok=True)
shutil.copy(BOOK, os.path.join(with_book, "book.bin"))

# The initial position is in the book; its heaviest move is e2e4.
lines = run(with_book, ["new", "go"])
check("new then go plays the book move without thinking", book_then_move(lines, "e2e4"), lines)

# After 1. Nf3 the book answers d7d5.
lines = run(with_book, ["new", "force", "usermove g1f3", "go"])
check("the book answers 1. Nf3 with d7d5", book_then_move(lines, "d7d5"), lines)

# Game ply 32: the initial position again, White to move; the book is asked.
lines = run(with_book, ["new", "force"] + ["usermove " + m for m in SHUFFLE * 8] + ["go"])
check("the book is asked at game ply 32", book_then_move(lines, "e2e4"), lines)

# Game ply 33: the position after 1. Nf3 again; the book is not asked.
lines = run(with_book, ["new", "sd 2", "force"] + ["usermove " + m for m in SHUFFLE * 8 + ["g1f3"]] + ["go"])
check("the book is not asked at game ply 33",
      not any(BOOK_LINE.match(l) for l in lines) and any(l.startswith("move ") for l in lines), lines)

# A position the book does not hold: its key (the published Polyglot key of
# 1. e4 d5 2. e5 f5 3. Ke2) in unsigned decimal, then the search plays.
lines = run(with_book, ["new", "sd 2", "force"] + ["usermove " + m for m in ["e2e4", "d7d5", "e4e5", "f7f5", "e1e2"]]
            + ["go"])
key_line = "# No Scuh Book-KEY: %d" % 0x652a607ca3f242c1
check("a position outside the book prints its key",
      key_line in lines and any(l.startswith("move ") for l in lines[lines.index(key_line):]) if key_line in lines
      else False, lines)

# No book.bin: said at each consultation, and the search plays.
lines = run(without_book, ["new", "sd 2", "go"])
check("no book.bin is reported and the search plays",
      "# no book.bin found" in lines and any(l.startswith("move ") for l in lines), lines)

# A directory named book.bin is not a book: only a regular file is opened.
os.makedirs(os.path.join(without_book, "dir", "book.bin"), exist_ok=True)
lines = run(os.path.join(without_book, "dir"), ["new", "sd 2", "go"])
check("a directory named book.bin is no book",
      "# no book.bin found" in lines and any(l.startswith("move ") for l in lines), lines)

sys.exit(1 if failures else 0)
