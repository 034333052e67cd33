"""The engine driven by npm's node-uci client library.

    python3 node_uci.test.py ENGINE ARCH   (in a scratch directory, as ctest runs it)

node_uci.js runs the engine through node-uci and writes what each step asked
and got; this script checks it:

- init: node-uci read the engine's id and its options Hash, Clear Hash, Ponder;
  isready, setoption and ucinewgame are answered;
- "go depth 4" from the start: iterations 1 to 4, the node count of "sd 4"
  in the xboard mode, and the move of the last iteration;
- "go depth 2" with a mate in one: the mating move, "score mate 1";
- "go movetime 300": a best move after most of those 300 ms, not after seconds;
- "go infinite", then "stop" half a second later (or once the first info
  line has come, when that takes longer): info lines while it ran, no best
  move before "stop", one after it;
- a game of 12 half-moves against itself, each "go" under a clock;
- every best move (and every ponder move after it) is legal, by a move
  generator of its own; a step without an answer within 30 s fails.

node-uci (tools/packages/npm.txt) is installed under the build directory by
"tools/setup.sh npm" on the first run. Skipped (77) when Node.js is missing
or npm cannot reach its registry.
"""
import fcntl
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import chess_rules  # noqa: E402

ENGINE = os.path.abspath(sys.argv[1])
SOURCE = os.environ.get("BRENVAR_SOURCE_DIR", os.path.join(HERE, "..", ".."))
BUILD = os.environ.get("BRENVAR_BUILD_DIR", os.path.dirname(ENGINE))
PREFIX = os.path.join(BUILD, "npm")
MODULES = os.path.join(PREFIX, "node_modules")
DRIVER = os.path.join(HERE, "node_uci.js")

# The steps node_uci.js takes, in order, before its game.
STEPS = ["init", "isready", "setoption", "ucinewgame", "go", "go", "go", "go infinite"]
GAME_PLIES = 12
# "sd 4" from the initial position in the xboard mode: the nodes of each iteration.
DEPTH_4_NODES = [20, 79, 604, 2211]

failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


def skip(why):
    print("SKIP:", why)
    sys.exit(77)


def install():
    """node-uci under the build directory, installed once (both engines'
    runs may start together: the lock makes the second wait)."""
    if not shutil.which("node") and os.geteuid() != 0:
        skip("Node.js is not installed (tools/setup.sh npm DIR installs it as root)")
    os.makedirs(PREFIX, exist_ok=True)
    with open(os.path.join(PREFIX, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.isfile(os.path.join(MODULES, "node-uci", "package.json")):
            return
        setup = subprocess.run(["timeout", "300", "bash", os.path.join(SOURCE, "tools", "setup.sh"), "npm", PREFIX],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if setup.returncode != 0 or not os.path.isfile(os.path.join(MODULES, "node-uci", "package.json")):
            print(setup.stdout[-2000:])
            skip("node-uci could not be installed (npm cannot reach its registry?)")


def game_of(record):
    game = chess_rules.Game() if record["position"] == "startpos" else chess_rules.Game(record["position"])
    for move in record["moves"]:
        game.play_text(move)
    return game


def depth_lines(record):
    return [info for info in record.get("info", []) if "depth" in info]


def check_search(label, record):
    """The best move and its ponder move are legal; returns the best move."""
    game = game_of(record)
    legal = game.legal_moves()
    best = record.get("bestmove")
    if best == "0000" or best is None:
        if legal:
            fail("%s: best move %s with legal moves %s" % (label, best, " ".join(legal)))
        return best
    if best not in legal:
        fail("%s: illegal best move %s (legal: %s)" % (label, best, " ".join(legal)))
        return None
    ponder = record.get("ponder")
    if ponder:
        game.play_text(best)
        if ponder not in game.legal_moves():
            fail("%s: illegal ponder move %s after %s" % (label, ponder, best))
    return best


def check(records):
    names = [r["step"] for r in records]
    for r in records:
        if "error" in r:
            fail("%s %s: %s (no bestmove, or no readyok/uciok, within the limit)" %
                 (r["step"], json.dumps(r.get("go", "")), r["error"]))
    if names[:len(STEPS)] != STEPS:
        fail("steps %s, expected %s first" % (names, STEPS))
        return

    already = len(failures)
    init = records[0]
    if not init.get("id", {}).get("name", "").startswith("Brenvar ") or not init["id"].get("author"):
        fail("init: id %s" % init.get("id"))
    if not {"Hash", "Clear Hash", "Ponder"} <= set(init.get("options", [])):
        fail("init: options %s" % init.get("options"))

    depth4, mate, movetime, infinite = records[4:8]
    lines = depth_lines(depth4)
    if [i["depth"] for i in lines] != [1, 2, 3, 4] or [i["nodes"] for i in lines] != DEPTH_4_NODES:
        fail("go depth 4: iterations %s, expected depths 1-4 with nodes %s" %
             ([(i.get("depth"), i.get("nodes")) for i in lines], DEPTH_4_NODES))
    elif depth4.get("bestmove") != lines[-1]["pv"].split()[0]:
        fail("go depth 4: best move %s, the last iteration's %s" % (depth4.get("bestmove"), lines[-1]["pv"]))

    lines = depth_lines(mate)
    if mate.get("bestmove") != "f7g7" or not lines or lines[-1].get("score") != {"unit": "mate", "value": 1}:
        fail("go depth 2 with a mate in one: %s, %s" % (mate.get("bestmove"), lines[-1:] if lines else "no info"))

    if not 150 <= movetime["ms"] <= 5000:
        fail("go movetime 300: the best move came after %d ms" % movetime["ms"])

    if infinite.get("early"):
        fail("go infinite: best move before stop: %s" % infinite["early"])
    if not infinite.get("seen"):
        fail("go infinite: no info line before stop")

    for r in records[4:8]:
        check_search("%s %s" % (r["step"], json.dumps(r["go"])), r)
    if len(failures) == already:
        print("PASS init, isready, setoption, ucinewgame, go depth, go movetime, go infinite + stop: %s" %
              " ".join("%s=%s" % (r["step"], r.get("bestmove", "")) for r in records[4:8]))

    game = [r for r in records if r["step"] == "game"]
    moves = []
    for ply, r in enumerate(game):
        if r.get("moves") != moves:
            fail("game ply %d: position %s, expected %s" % (ply + 1, r.get("moves"), moves))
            return
        best = check_search("game ply %d" % (ply + 1), r)
        if best is None or best == "0000":
            break
        moves.append(best)
    if len(moves) < GAME_PLIES and (not game or game[-1].get("bestmove") != "0000"):
        fail("game: %d half-moves of %d" % (len(moves), GAME_PLIES))
    else:
        print("PASS game against itself: %s" % " ".join(moves))
    if names[-1] != "quit":
        fail("no quit at the end: %s" % names[-1])


def main():
    if not os.access(ENGINE, os.X_OK):
        fail("no engine at " + ENGINE)
        return 1
    install()
    run = subprocess.run(["timeout", "300", "node", DRIVER, MODULES, ENGINE],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if run.stderr.strip():
        print("node said:\n" + run.stderr[-3000:])
    records = []
    for line in run.stdout.splitlines():
        try:
            records.append(json.loads(line))
        except ValueError:
            fail("a line of node_uci.js that is not JSON: %s" % line[:200])
    if run.returncode != 0 or not records:
        fail("node_uci.js exited with status %d after %d steps" % (run.returncode, len(records)))
    else:
        check(records)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
