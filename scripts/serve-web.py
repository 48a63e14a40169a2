#!/usr/bin/env python3
"""Serves the web edition's folder on 127.0.0.1, as a static host would:
HTTP/1.1 with keep-alive; each file with its type (.wasm as
application/wasm) and its length; compressed with gzip for a browser that
takes it (made once a file and kept while it is unchanged); nothing outside
the folder. Every answer carries a strong ETag made from the bytes it
sends, so that two builds with the same dates and sizes still differ.
A file whose name holds its contents' hash (main.0123456789abcdef.js) is
kept for a year as it is (immutable); the fixed names (the page, the
service worker, the manifest) are asked again each visit (no-cache) and
answered "not modified" when unchanged: by their tag, or by their date
only where no tag is asked about.
Usage: serve-web.py DIR PORT [--log FILE]   (PORT 0: a free one); prints
the address. --log appends "METHOD PATH STATUS BYTES" for each answer."""
import email.utils
import gzip
import hashlib
import http.server
import os
import re
import sys
import threading
import time
import urllib.parse

TYPES = {".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
         ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css",
         ".html": "text/html; charset=utf-8", ".png": "image/png", ".txt": "text/plain"}
COMPRESSED = {".wasm", ".js", ".mjs", ".css", ".html", ".webmanifest", ".txt"}
# The build's name for a file of fixed contents: stem.HASH.ext.
HASHED_NAME = re.compile(r"\.[0-9a-f]{16}\.[a-z0-9]+$")
FOR_A_YEAR = "public, max-age=31536000, immutable"


class Representation:
    """One file's bytes as sent, plain and compressed, with their tags."""

    def __init__(self, data):
        digest = hashlib.sha256(data).hexdigest()[:32]
        self.plain = data
        self.plain_tag = f'"{digest}"'
        self._gzip = None
        self.gzip_tag = f'"{digest}-gzip"'

    @property
    def gzip(self):
        if self._gzip is None:
            self._gzip = gzip.compress(self.plain, 9, mtime=0)
        return self._gzip


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "chirovista-serve"
    folder = "."
    log_file = None
    log_lock = threading.Lock()
    # path -> (identity of the file on disk, Representation)
    kept = {}
    kept_lock = threading.Lock()

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def resolve(self):
        """The file asked for inside the folder, or None."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        parts = [p for p in path.split("/") if p not in ("", ".", "..")]
        if any("\0" in p or os.sep in p for p in parts):
            return None
        file = os.path.join(self.folder, *parts)
        if path.endswith("/") or not parts or os.path.isdir(file):
            file = os.path.join(file, "index.html")
        real = os.path.realpath(file)
        if not real.startswith(self.folder + os.sep) or not os.path.isfile(real):
            return None
        return real

    def representation(self, file, info):
        # ctime too: a copy that keeps the build's dates and sizes still
        # changes it, and nothing can set it back.
        identity = (info.st_dev, info.st_ino, info.st_size, info.st_mtime_ns, info.st_ctime_ns)
        with self.kept_lock:
            kept = self.kept.get(file)
        if kept is not None and kept[0] == identity:
            return kept[1]
        with open(file, "rb") as f:
            made = Representation(f.read())
        with self.kept_lock:
            self.kept[file] = (identity, made)
        return made

    def answer(self, with_body):
        file = self.resolve()
        if file is None:
            self.not_found()
            return
        path_part = urllib.parse.urlsplit(self.path).path
        if os.path.basename(file) == "index.html" and not path_part.endswith("/") \
                and not path_part.endswith("index.html"):
            # A folder asked for without its slash: its page's links are relative.
            self.send_response(301)
            self.send_header("Location", path_part + "/")
            self.send_header("Content-Length", "0")
            self.end_headers()
            self.record(301, 0)
            return
        try:
            info = os.stat(file)
            made = self.representation(file, info)
        except OSError:
            self.not_found()
            return
        extension = os.path.splitext(file)[1]
        compressed = extension in COMPRESSED and self.takes_gzip()
        body, tag = (made.gzip, made.gzip_tag) if compressed else (made.plain, made.plain_tag)
        modified = self.modified_date(info)

        if self.not_modified(tag, info):
            self.send_response(304)
            self.common_headers(file, tag, modified, extension)
            self.send_header("Content-Length", "0")
            self.end_headers()
            self.record(304, 0)
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(extension, "application/octet-stream"))
        if compressed:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.common_headers(file, tag, modified, extension)
        self.end_headers()
        if with_body:
            self.wfile.write(body)
        self.record(200, len(body) if with_body else 0)

    def not_found(self):
        self.send_error(404, "Not found")
        self.record(404, 0)

    def takes_gzip(self):
        for item in self.headers.get("Accept-Encoding", "").split(","):
            name, _, params = item.strip().partition(";")
            if name.strip().lower() == "gzip":
                return params.replace(" ", "") not in ("q=0", "q=0.0", "q=0.00", "q=0.000")
        return False

    @staticmethod
    def modified_date(info):
        # A file changed within this second could change again within it:
        # its date would then name two contents, so none is given (its tag
        # still is).
        if int(info.st_mtime) >= int(time.time()):
            return None
        return email.utils.formatdate(info.st_mtime, usegmt=True)

    def not_modified(self, tag, info):
        asked_tag = self.headers.get("If-None-Match")
        if asked_tag is not None:
            asked = [t.strip() for t in asked_tag.split(",")]
            return "*" in asked or tag in asked or f"W/{tag}" in asked
        asked_since = self.headers.get("If-Modified-Since")
        if asked_since is None:
            return False
        try:
            since = email.utils.parsedate_to_datetime(asked_since).timestamp()
        except (TypeError, ValueError, IndexError, OverflowError):
            return False
        # Whole seconds, as dates are sent; and never for a file whose date
        # was withheld (changed within the second it was sent in).
        return self.modified_date(info) is not None and int(info.st_mtime) <= since

    def common_headers(self, file, tag, modified, extension):
        self.send_header("ETag", tag)
        if modified is not None:
            self.send_header("Last-Modified", modified)
        if extension in COMPRESSED:
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", FOR_A_YEAR
                         if HASHED_NAME.search(os.path.basename(file)) else "no-cache")

    def record(self, status, sent):
        if self.log_file is None:
            return
        with self.log_lock, open(self.log_file, "a", encoding="utf-8") as log:
            log.write(f"{self.command} {self.path} {status} {sent}\n")

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser closing a kept connection is no fault of the server's.
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


def main():
    args = sys.argv[1:]
    log = None
    if len(args) == 4 and args[2] == "--log":
        log = os.path.abspath(args[3])
        args = args[:2]
    if len(args) != 2 or not args[1].isdigit() or not os.path.isdir(args[0]):
        print("usage: serve-web.py DIR PORT [--log FILE]   (DIR a folder, PORT a number)",
              file=sys.stderr)
        return 2
    Handler.folder = os.path.realpath(args[0])
    Handler.log_file = log
    try:
        server = Server(("127.0.0.1", int(args[1])), Handler)
    except OSError as error:
        print(f"serve-web.py: cannot listen on 127.0.0.1:{args[1]}: {error.strerror}",
              file=sys.stderr)
        return 1
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
