#!/usr/bin/env python3
"""Serves the engine's web page from a folder on a loopback address.

    tools/web_server.py --dir BUILD/web [--host 127.0.0.1] [--port 8000] [--no-isolation]

By default every answer carries the cross-origin isolation headers
(Cross-Origin-Opener-Policy: same-origin, Cross-Origin-Embedder-Policy:
require-corp), under which the page runs the SharedArrayBuffer build of the
engine; --no-isolation leaves them out, and the page runs the portable build.
Port 0 takes a free port. The first line printed is the address to open.
Only loopback addresses are served: the page is for this machine's browser.
"""
import argparse
import functools
import http.server
import ipaddress
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    isolate = True
    quiet = True
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".mjs": "text/javascript",
        ".css": "text/css",
        ".html": "text/html",
        ".map": "application/json",
    }

    def end_headers(self):
        if self.isolate:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        # A rebuilt page is seen at the next load.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True, help="the folder to serve")
    parser.add_argument("--host", default="127.0.0.1", help="a loopback address (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=8000, help="0 takes a free port (default 8000)")
    parser.add_argument("--no-isolation", action="store_true", help="leave out the COOP/COEP headers")
    parser.add_argument("--verbose", action="store_true", help="print every request")
    args = parser.parse_args()
    if not ipaddress.ip_address(args.host).is_loopback:
        parser.error(f"{args.host} is not a loopback address")
    handler = functools.partial(PageHandler, directory=args.dir)
    PageHandler.isolate = not args.no_isolation
    PageHandler.quiet = not args.verbose
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    except OSError as e:
        sys.exit(f"web_server: cannot listen on {args.host}:{args.port}: {e.strerror} (--port PORT takes another)")
    host, port = server.server_address[:2]
    shown = f"[{host}]" if ":" in host else host
    isolation = "without the isolation headers" if args.no_isolation else "cross-origin isolated"
    print(f"Open http://{shown}:{port}/ ({isolation}; Ctrl-C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
