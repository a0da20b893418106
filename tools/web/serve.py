#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 as any plain static host would (no special headers).

    python3 tools/web/serve.py FOLDER [--port N] [--host ADDRESS] [--quiet] [--compress]
                               [--fail PATTERN=STATUS]...

Prints "serving FOLDER at http://HOST:PORT/" once it listens (port 0: any free port) and runs
until interrupted. The browser tests start it the same way. --fail answers the paths that match
a shell pattern (as "/BUILD/*") with that status and no file, as a host does in the middle of
an upload or when it is broken.

--compress sends the files compressed as most static hosts do, by the browser's Accept-Encoding:
FILE.br or FILE.gz where the site has one beside FILE, no older than it (scripts/web makes them),
else gzip made on the way for the files a host compresses (text, JavaScript, wasm, the packed data).
"""
import argparse
import email.utils
import fnmatch
import functools
import gzip
import http.server
import io
import os
import sys

# What hosts compress on the way (by type); pictures and the like are compressed already.
COMPRESSED_TYPES = ("text/", "application/javascript", "application/json", "application/wasm",
                    "application/manifest+json", "application/octet-stream", "image/svg+xml")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
        ".js": "text/javascript",
    }
    quiet = False
    compress = False
    failing = ()  # (pattern, status)
    _gzipped = {}  # (path, mtime) -> the gzip made on the way

    def send_head(self):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        for pattern, status in self.failing:
            if fnmatch.fnmatchcase(path, pattern):
                self.send_error(status)
                return None
        if self.compress:
            encoded = self.send_encoded(path)
            if encoded is not None:
                return encoded
        return super().send_head()

    def accepted(self):
        codings = set()
        for part in self.headers.get("Accept-Encoding", "").split(","):
            name, _, quality = part.strip().partition(";")
            if name and quality.replace(" ", "") not in ("q=0", "q=0.0"):
                codings.add(name.lower())
        return codings

    def send_encoded(self, url_path):
        """The file compressed, its headers sent; None where it goes out as it is."""
        if url_path.endswith(".br") or url_path.endswith(".gz"):
            return None
        file = self.translate_path(url_path)
        if os.path.isdir(file):
            if not url_path.endswith("/"):
                return None  # the plain handler sends the redirect
            file = os.path.join(file, "index.html")
        if not os.path.isfile(file):
            return None
        ctype = self.guess_type(file)
        accepted = self.accepted()
        body = coding = None
        stat = os.stat(file)
        for name, ext in (("br", ".br"), ("gzip", ".gz")):
            # (one older than its file was left by a copy of the file alone: it is not taken)
            if name in accepted and os.path.isfile(file + ext) and os.stat(file + ext).st_mtime_ns >= stat.st_mtime_ns:
                with open(file + ext, "rb") as f:
                    body, coding = f.read(), name
                break
        if body is None:
            if "gzip" not in accepted or not ctype.startswith(COMPRESSED_TYPES):
                return None
            key = (file, stat.st_mtime_ns, stat.st_size)
            body = self._gzipped.get(key)
            if body is None:
                with open(file, "rb") as f:
                    body = gzip.compress(f.read(), 6, mtime=0)
                self._gzipped[key] = body
            coding = "gzip"
        if self.not_modified(stat.st_mtime):
            self.send_response(304)
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", self.date_time_string(stat.st_mtime))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return io.BytesIO(body)

    def not_modified(self, mtime):
        since = self.headers.get("If-Modified-Since")
        if not since or "If-None-Match" in self.headers:
            return False
        try:
            when = email.utils.parsedate_to_datetime(since)
        except (TypeError, ValueError, IndexError, OverflowError):
            return False
        return when is not None and when.timestamp() >= int(mtime)

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--compress", action="store_true", help="send the files compressed, as most hosts do")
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
    Handler.compress = args.compress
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
