"""The engine plays Debian's opening book (package gnuchess-book): after each
opening line below, with that book as book.bin, it plays at once the move
that Debian's polyglot lists as the heaviest for the position. So it does
with no book.bin at hand, when the option Book File names the book where the
package put it, in both protocols (as a GUI user sets it).

The expected move is not the engine's: it comes from "polyglot dump-book",
which prints every line of the book with each move's share of the weights.
Skips (exit 77) when the book or polyglot is not installed.

Run as: python3 debian_book.test.py ENGINE ARCH (in a scratch directory).
"""
import os
import re
import subprocess
import sys
from collections import defaultdict

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import chess_rules  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from engine_io import run_script  # noqa: E402

ENGINE = os.path.abspath(sys.argv[1])
BOOK = "/usr/share/games/gnuchess/book.bin"
POLYGLOT = "/usr/games/polyglot"

# Opening lines in coordinate notation; the engine moves after each. They
# cover both colours, a first move, captures and castling (written in the
# book as the king taking its own rook).
LINES = [
    [],
    ["g1f3"],
    ["e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4"],
    ["e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6"],
    ["g1f3", "g8f6", "c2c4", "e7e6", "b1c3", "d7d5", "d2d4", "c7c5", "c4d5"],
    ["g1f3", "g8f6", "c2c4", "e7e6", "b1c3", "d7d5", "d2d4", "f8e7", "c1g5", "h7h6", "g5h4"],
]

for path, what in ((BOOK, "Debian's book (package gnuchess-book)"), (POLYGLOT, "polyglot (package polyglot)")):
    if not os.path.exists(path):
        print("SKIP: %s is not installed: %s is missing" % (what, path))
        sys.exit(77)


def dump(colour):
    """{SAN line before a move of colour: {SAN move: percent}} from polyglot's dump."""
    out = "dump-%s.txt" % colour
    subprocess.run([POLYGLOT, "dump-book", "-bin", BOOK, "-color", colour, "-out", out],
                   check=True, capture_output=True, timeout=120)
    shares = defaultdict(dict)
    with open(out) as f:
        for line in f:
            number, _, body = line.partition(": ")
            if not number.isdigit():
                continue
            body = re.sub(r"\{trans:[^}]*\}", "", body)
            before = []
            for token in body.split():
                if re.fullmatch(r"\d+\.", token):
                    continue
                m = re.fullmatch(r"(\S+?)\{(\d+)%\}", token)
                san = (m.group(1) if m else token).rstrip("+#")
                if m:
                    shares[tuple(before)][san] = int(m.group(2))
                before.append(san)
    return shares


def square(text):
    return "abcdefgh".index(text[0]) + 8 * (int(text[1]) - 1)


def san(game, move):
    """The move's SAN, without a check sign, in the game's position."""
    frm, to = square(move[:2]), square(move[2:4])
    piece = game.board[frm].upper()
    if piece == "K" and abs(to - frm) == 2:
        return "O-O" if to > frm else "O-O-O"
    capture = game.board[to] is not None or (piece == "P" and to == game.ep)
    if piece == "P":
        text = (move[0] + "x" if capture else "") + move[2:4]
        return text + ("=" + move[4].upper() if len(move) > 4 else "")
    rivals = [m[:2] for m in game.legal_moves() if m[2:4] == move[2:4] and m[:2] != move[:2]
              and game.board[square(m[:2])].upper() == piece]
    where = ""
    if rivals:
        if all(r[0] != move[0] for r in rivals):
            where = move[0]
        elif all(r[1] != move[1] for r in rivals):
            where = move[1]
        else:
            where = move[:2]
    return piece + where + ("x" if capture else "") + move[2:4]


books = {"white": dump("white"), "black": dump("black")}
# A link, as the README suggests for a user's working directory; the option
# is given in a directory without one.
if os.path.lexists("book.bin"):
    os.remove("book.bin")
os.symlink(BOOK, "book.bin")
os.makedirs("elsewhere", exist_ok=True)


def xboard_script(line, setting):
    return ["xboard", "protover 2"] + setting + ["new", "force"] + ["usermove " + m for m in line] + ["go"]


def uci_script(line, setting):
    moves = " moves " + " ".join(line) if line else ""
    return ["uci"] + setting + ["position startpos" + moves, "go wtime 1000 btime 1000"]


# (how the book is found, the working directory, the script, the book move's line prefix)
WAYS = [
    ("book.bin", None, lambda line: xboard_script(line, []), "# Bookmove:move "),
    ("xboard Book File", "elsewhere", lambda line: xboard_script(line, ["option Book File=" + BOOK]),
     "# Bookmove:move "),
    ("UCI Book File", "elsewhere", lambda line: uci_script(line, ["setoption name Book File value " + BOOK]),
     "info string book move "),
]

failures = 0
for line in LINES:
    game = chess_rules.Game()
    sans = []
    for move in line:
        sans.append(san(game, move))
        game.play_text(move)
    name = " ".join(sans) or "the initial position"
    shares = books["white" if game.white else "black"].get(tuple(sans), {})
    ranked = sorted(shares.items(), key=lambda kv: -kv[1])
    if not ranked or (len(ranked) > 1 and ranked[0][1] == ranked[1][1]):
        print("FAIL: %s: polyglot lists no single heaviest move: %s" % (name, ranked))
        failures += 1
        continue
    expected = ranked[0][0]

    for way, cwd, script, prefix in WAYS:
        commands = script(line)
        done = run_script([ENGINE], "".join(c + "\n" for c in commands), cwd=cwd, timeout=60)
        lines = done.stdout.splitlines()
        played = [l[len(prefix):] for l in lines if l.startswith(prefix)]
        answer = played[0] if played else None
        legal = answer in game.legal_moves()
        sent = "move " + str(answer) in lines or any(l.startswith("bestmove %s" % answer) for l in lines)
        ok = legal and sent and san(game, answer) == expected
        print("%s: %s, %s -> polyglot %s (%d%% of %d moves), engine %s"
              % ("ok" if ok else "FAIL", way, name, expected, ranked[0][1], len(ranked),
                 san(game, answer) if legal else answer))
        if not ok:
            failures += 1
            print("\n".join("    " + l for l in lines[-20:]))

sys.exit(1 if failures else 0)
