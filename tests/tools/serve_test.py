#!/usr/bin/env python3
"""The local host (tools/web/serve.py --compress) sends what a compressing static host sends: the
file's precompressed copy by the browser's Accept-Encoding (brotli first), gzip made on the way
where there is none, the file as it is for pictures and for a browser that takes no coding, a
stale copy never, the same headers to HEAD, and "not modified" to a browser that has the file.

    python3 tests/tools/serve_test.py
"""
import gzip
import http.client
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SERVE = os.path.join(ROOT, "tools", "web", "serve.py")


def write(path, data, when=None):
    with open(path, "wb") as f:
        f.write(data)
    if when is not None:
        os.utime(path, (when, when))


def main():
    folder = tempfile.mkdtemp(prefix="qv-serve-test-")
    server = None
    failures = []
    try:
        now = time.time() - 60
        program = b"(wasm)" * 4000
        write(os.path.join(folder, "index.html"), b"<!DOCTYPE html><title>page</title>" * 50, now)
        write(os.path.join(folder, "game.wasm"), program, now)
        write(os.path.join(folder, "game.wasm.br"), b"BROTLI", now)
        write(os.path.join(folder, "game.wasm.gz"), gzip.compress(program), now)
        script = b"console.log('the script');" * 300
        write(os.path.join(folder, "game.js"), script, now)
        write(os.path.join(folder, "game.js.gz"), gzip.compress(b"an older script"), now - 30)  # left by a copy of game.js alone
        write(os.path.join(folder, "icon.png"), b"\x89PNG" + b"\0" * 500, now)
        server = subprocess.Popen([sys.executable, SERVE, folder, "--port", "0", "--quiet", "--compress"],
                                  stdout=subprocess.PIPE, text=True)
        port = int(server.stdout.readline().rsplit(":", 1)[1].strip().rstrip("/"))

        def ask(method, path, headers):
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            connection.request(method, path, headers=headers)
            response = connection.getresponse()
            body = response.read()
            connection.close()
            return response.status, response.getheader("Content-Encoding"), response.getheader("Content-Length"), body

        def decoded(coding, body):
            return gzip.decompress(body) if coding == "gzip" else body

        cases = [  # (what, method, path, Accept-Encoding, status, coding, body as decoded)
            ("brotli taken first", "GET", "/game.wasm", "gzip, deflate, br", 200, "br", b"BROTLI"),
            ("gzip copy without brotli", "GET", "/game.wasm", "gzip, deflate", 200, "gzip", program),
            ("brotli refused by q=0", "GET", "/game.wasm", "br;q=0, gzip", 200, "gzip", program),
            ("no coding taken", "GET", "/game.wasm", "", 200, None, program),
            ("a stale copy left out, gzip made on the way", "GET", "/game.js", "gzip", 200, "gzip", script),
            ("the page at the folder's address", "GET", "/", "gzip", 200, "gzip", b"<!DOCTYPE html><title>page</title>" * 50),
            ("a picture as it is", "GET", "/icon.png", "gzip, br", 200, None, b"\x89PNG" + b"\0" * 500),
            ("HEAD: the headers alone", "HEAD", "/game.wasm", "br", 200, "br", b""),
            ("a missing file", "GET", "/nothing.wasm", "gzip", 404, None, None),
        ]
        for what, method, path, accept, status, coding, body in cases:
            got_status, got_coding, length, got = ask(method, path, {"Accept-Encoding": accept} if accept else {})
            if got_status != status or got_coding != coding:
                failures.append(f"{what}: {got_status} {got_coding}, expected {status} {coding}")
            elif body is not None and decoded(coding, got) != body:
                failures.append(f"{what}: the body is not the file's")
            elif method == "HEAD" and length != str(len(b"BROTLI")):
                failures.append(f"{what}: Content-Length {length}, expected the copy's {len(b'BROTLI')}")
        since = time.strftime("%a, %d %b %Y %H:%M:%S GMT", time.gmtime(now + 1))
        got_status = ask("GET", "/game.wasm", {"Accept-Encoding": "br", "If-Modified-Since": since})[0]
        if got_status != 304:
            failures.append(f"a browser that has the file: {got_status}, expected 304")
    finally:
        if server is not None:
            server.terminate()
            server.wait(timeout=10)
            server.stdout.close()
        shutil.rmtree(folder, ignore_errors=True)
    for f in failures:
        print(f"serve_test: {f}", file=sys.stderr)
    print("serve_test: " + ("FAILED" if failures else "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
