#!/usr/bin/env python3
"""Serves the web edition's folder on 127.0.0.1, as a static host would:
each file with its type (.wasm as application/wasm), compressed with gzip
for a browser that takes it (made once a file and kept while it is
unchanged), nothing outside the folder. Every file but the icons is asked
again each visit (Cache-Control: no-cache; its names do not change from
build to build) and answered "not modified" when it is unchanged.
Usage: serve-web.py DIR PORT   (PORT 0: a free one); prints the address."""
import gzip
import http.server
import io
import os
import sys

TYPES = {".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
         ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css",
         ".html": "text/html", ".png": "image/png"}
COMPRESSED = {".wasm", ".js", ".mjs", ".css", ".html", ".webmanifest"}
# The icons change seldom, and an old one for a day does no harm.
KEPT_FOR_A_DAY = {".png"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    kept = {}  # path -> (mtime, size, gzip bytes)

    def end_headers(self):
        extension = os.path.splitext(self.translate_path(self.path))[1]
        if self.path.split("?")[0].endswith("/"):
            extension = ".html"
        self.send_header("Cache-Control", "public, max-age=86400"
                         if extension in KEPT_FOR_A_DAY else "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        extension = os.path.splitext(path)[1]
        takes_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        if extension not in COMPRESSED or not takes_gzip or not os.path.isfile(path):
            return super().send_head()
        info = os.stat(path)
        kept = self.kept.get(path)
        if kept is None or kept[:2] != (info.st_mtime, info.st_size):
            with open(path, "rb") as f:
                kept = (info.st_mtime, info.st_size, gzip.compress(f.read(), 9, mtime=0))
            self.kept[path] = kept
        body = kept[2]
        # The compressed copy's own tag: it is another representation of
        # the file than the one sent uncompressed.
        tag = '"%x-%x-gzip"' % (int(info.st_mtime_ns), info.st_size)
        modified = self.date_time_string(info.st_mtime)
        asked_tag = self.headers.get("If-None-Match")
        asked_since = self.headers.get("If-Modified-Since")
        if (asked_tag is not None and tag in [t.strip() for t in asked_tag.split(",")]) or (
                asked_tag is None and asked_since == modified):
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(extension, "application/octet-stream"))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Last-Modified", modified)
        self.send_header("ETag", tag)
        self.end_headers()
        return io.BytesIO(body)

    def log_message(self, *args):
        pass


def main():
    if len(sys.argv) != 3 or not sys.argv[2].isdigit():
        print("usage: serve-web.py DIR PORT", file=sys.stderr)
        return 2
    folder = os.path.abspath(sys.argv[1])

    def handler(*args, **kwargs):
        return Handler(*args, directory=folder, **kwargs)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])), handler)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
