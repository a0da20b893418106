#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 as any plain static host would (no special headers).

    python3 tools/web/serve.py FOLDER [--port N] [--host ADDRESS] [--quiet] [--fail PATTERN=STATUS]...

Prints "serving FOLDER at http://HOST:PORT/" once it listens (port 0: any free port) and runs
until interrupted. The browser tests start it the same way. --fail answers the paths that match
a shell pattern (as "/BUILD/*") with that status and no file, as a host does in the middle of
an upload or when it is broken.
"""
import argparse
import fnmatch
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
        ".js": "text/javascript",
    }
    quiet = False
    failing = ()  # (pattern, status)

    def send_head(self):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        for pattern, status in self.failing:
            if fnmatch.fnmatchcase(path, pattern):
                self.send_error(status)
                return None
        return super().send_head()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--fail", action="append", default=[], metavar="PATTERN=STATUS",
                        help="answer the paths matching PATTERN with STATUS")
    args = parser.parse_args()
    failing = []
    for rule in args.fail:
        pattern, _, status = rule.rpartition("=")
        if not pattern or not status.isdigit():
            sys.exit(f"serve: --fail wants PATTERN=STATUS, not {rule!r}")
        failing.append((pattern, int(status)))
    Handler.failing = tuple(failing)
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit(f"serve: {args.folder} holds no index.html (build the site first: scripts/web --build-only)")
    Handler.quiet = args.quiet
    handler = functools.partial(Handler, directory=args.folder)
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    except OSError as e:
        sys.exit(f"serve: cannot listen on {args.host}:{args.port}: {e.strerror}")
    host, port = server.server_address[:2]
    print(f"serving {args.folder} at http://{host}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
