#!/usr/bin/env python3
"""Nodes per second of the WebAssembly engines against engine-x64, side by side.

Every engine plays the same UCI session: the twelve benchmark positions of
src/frontend/bench_positions.inc, each after "ucinewgame", searched with
"go depth D" to its benchmark depth, after one warm-up search (the
WebAssembly engine is compiled while it runs its first moves). The nodes and
milliseconds of each search are the engine's own, from its last "info" line;
the sums give nodes per second. The engines listen to their input all the
while, as in a game, so the cost of the WebAssembly engines' listening is
counted too:

- x64:          engine-x64 of the native build (--build);
- node:         the node program (BUILD_WEB/node/engine-wasm, the Asyncify engine);
- browser-sab:  brenvar-sab in headless Chromium, on a page served with the
                isolation headers (the page's worker picks it);
- browser-asyncify:  brenvar in headless Chromium, on a page served without them.

The browser engines run through bench/browser_engine.mjs (playwright-core,
installed under BUILD_WEB/npm by "tools/setup.sh npm DIR web" when missing);
--no-browser leaves them out, and so does a machine without Chromium. Every
round runs each engine once, in the opposite order every other round; the
table gives each engine's median nodes per second and the median of its
per-round ratio to engine-x64, and checks that every engine searched the
same nodes (a fixed depth: the same tree).

Usage: bench/web_speed.py [--build DIR] [--web DIR] [--rounds N] [--no-browser] [--chromium PATH]
"""
import argparse
import functools
import http.server
import os
import re
import statistics
import subprocess
import sys
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from engine_io import Engine  # noqa: E402

POSITION_LINE = re.compile(r'^\{(\d+), "([^"]+)"\},')
INFO = re.compile(r"^info depth (\d+) .*\bnodes (\d+) .*\btime (\d+)")
BENCH_PAGE = b"<!doctype html><meta charset=utf-8><title>web_speed</title>"


def bench_positions():
    """(depth, fen) of each benchmark position."""
    with open(os.path.join(ROOT, "src", "frontend", "bench_positions.inc")) as f:
        return [(int(m.group(1)), m.group(2)) for m in map(POSITION_LINE.match, f) if m]


def serve(directory, isolated):
    """A loopback server of directory (and of /bench.html, an empty page);
    isolated: with the headers that make the page cross-origin isolated.
    Returns its address."""

    class Handler(http.server.SimpleHTTPRequestHandler):
        def end_headers(self):
            if isolated:
                self.send_header("Cross-Origin-Opener-Policy", "same-origin")
                self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
            self.send_header("Cache-Control", "no-store")
            super().end_headers()

        def do_GET(self):
            if self.path.split("?")[0] != "/bench.html":
                return super().do_GET()
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(BENCH_PAGE)))
            self.end_headers()
            self.wfile.write(BENCH_PAGE)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return "http://127.0.0.1:%d/bench.html" % server.server_address[1]


def search(engine, fen, depth):
    """One search to a fixed depth: (nodes, ms) of its last info line."""
    engine.send("ucinewgame", "position fen " + fen, "go depth %d" % depth)
    last = None
    while True:
        line = engine.line(600)
        if line is None:
            raise RuntimeError("the engine's output ended")
        m = INFO.match(line)
        if m:
            last = (int(m.group(2)), int(m.group(3)))
        if line.startswith("bestmove"):
            if last is None:
                raise RuntimeError("no info line before " + line)
            return last


def run_session(argv, positions):
    """Nodes and milliseconds of the whole session of one engine."""
    engine = Engine(argv, stderr=subprocess.DEVNULL)
    try:
        engine.send("uci")
        engine.wait_for("uciok", 120)
        engine.send("isready")
        engine.wait_for("readyok", 60)
        search(engine, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 9)  # warm-up
        nodes = ms = 0
        for depth, fen in positions:
            n, t = search(engine, fen, depth)
            nodes += n
            ms += t
        return nodes, max(ms, 1)
    finally:
        engine.close(wait=20)


def playwright_modules(web):
    """The node_modules folder that holds playwright-core, installed when missing; None if it cannot be."""
    modules = os.path.join(web, "npm", "node_modules")
    if os.path.isdir(os.path.join(modules, "playwright-core")):
        return modules
    setup = [os.path.join(ROOT, "tools", "setup.sh"), "npm", os.path.join(web, "npm"), "web"]
    if subprocess.run(setup, stdout=subprocess.DEVNULL).returncode != 0:
        return None
    return modules if os.path.isdir(os.path.join(modules, "playwright-core")) else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="native build directory (engine-x64)")
    parser.add_argument("--web", default=os.path.join(ROOT, "build-web"), help="WebAssembly build directory")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--no-browser", action="store_true", help="leave out the engines in Chromium")
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    args = parser.parse_args()
    build, web = os.path.abspath(args.build), os.path.abspath(args.web)

    engines = [("x64", [os.path.join(build, "engine-x64")]),
               ("node", [os.path.join(web, "node", "engine-wasm")])]
    for name, argv in engines:
        if not os.access(argv[0], os.X_OK):
            sys.exit("web_speed: no %s (build it first: cmake for engine-x64, tools/build-web.sh for the web build)" % argv[0])
    if not args.no_browser:
        modules = playwright_modules(web) if os.access(args.chromium, os.X_OK) else None
        if modules is None:
            print("web_speed: no Chromium or no playwright-core: the browser engines are left out")
        else:
            bridge = ["env", "NODE_PATH=" + modules, "node", os.path.join(ROOT, "bench", "browser_engine.mjs")]
            for name, isolated in (("browser-sab", True), ("browser-asyncify", False)):
                url = serve(os.path.join(web, "web"), isolated)
                engines.append((name, bridge + [url, "--chromium", args.chromium]))

    positions = bench_positions()
    results = {name: [] for name, _ in engines}
    for r in range(args.rounds):
        order = engines if r % 2 == 0 else list(reversed(engines))
        for name, argv in order:
            nodes, ms = run_session(argv, positions)
            results[name].append((nodes, ms))
            print("round %d  %-17s %10d nodes %7d ms %10d nps" % (r + 1, name, nodes, ms, nodes * 1000 // ms),
                  flush=True)

    print()
    print("%-17s %12s %12s %10s" % ("engine", "nodes", "median nps", "vs x64"))
    base = results["x64"]
    for name, _ in engines:
        runs = results[name]
        nps = [n * 1000 / ms for n, ms in runs]
        ratios = [(n * 1000 / ms) / (bn * 1000 / bms) for (n, ms), (bn, bms) in zip(runs, base)]
        print("%-17s %12d %12d %10.2f" % (name, runs[0][0], statistics.median(nps), statistics.median(ratios)))
    counts = {runs[0][0] for runs in results.values()}
    if len(counts) != 1:
        print("web_speed: the engines searched different trees: %s" % sorted(counts))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
