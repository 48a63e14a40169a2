#!/usr/bin/env python3
"""The site's static server as a browser meets it: HTTP/1.1 on one kept
connection, strong tags from the contents, revalidation by tag and by date
alone, a file rewritten within the second, the cache rules for hashed and
fixed names, and nothing outside the folder."""
import gzip
import http.client
import os
import subprocess
import sys
import tempfile
import time
import unittest

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../scripts/serve-web.py")


class ServeWeb(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="serve-web-")
        self.site = os.path.join(self.dir, "site")
        os.mkdir(self.site)
        self.write("index.html", b"<!doctype html><title>one</title>")
        self.write("main.0123456789abcdef.js", b"console.log(1);\n" * 50)
        self.write("manifest.webmanifest", b'{"name": "x"}')
        with open(os.path.join(self.dir, "secret"), "wb") as f:
            f.write(b"not served")
        os.symlink(os.path.join(self.dir, "secret"), os.path.join(self.site, "out.js"))
        self.log = os.path.join(self.dir, "log")
        self.server = subprocess.Popen([sys.executable, SERVER, self.site, "0", "--log", self.log],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        address = self.server.stdout.readline().strip()
        self.port = int(address.rsplit(":", 1)[1].strip("/"))
        self.connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)

    def tearDown(self):
        self.connection.close()
        self.server.kill()
        _, said = self.server.communicate(timeout=10)
        # Nothing on stderr: no traceback for a peer that went, nor any other.
        self.assertEqual(said, "")
        subprocess.run(["rm", "-rf", self.dir], check=True)

    def write(self, name, data, mtime=None):
        path = os.path.join(self.site, name)
        with open(path, "wb") as f:
            f.write(data)
        if mtime is not None:
            os.utime(path, (mtime, mtime))

    def get(self, path, **headers):
        self.connection.request("GET", path, headers=headers)
        answer = self.connection.getresponse()
        return answer, answer.read()

    def test_one_connection_lengths_and_types(self):
        for path, kind in [("/", "text/html; charset=utf-8"),
                           ("/main.0123456789abcdef.js", "text/javascript"),
                           ("/manifest.webmanifest", "application/manifest+json")]:
            answer, body = self.get(path, **{"Accept-Encoding": "gzip, deflate"})
            self.assertEqual(answer.version, 11)
            self.assertEqual(answer.status, 200, path)
            self.assertEqual(answer.getheader("Content-Type"), kind)
            self.assertEqual(int(answer.getheader("Content-Length")), len(body))
            self.assertEqual(answer.getheader("Content-Encoding"), "gzip")
            self.assertTrue(gzip.decompress(body))
        plain, body = self.get("/", **{"Accept-Encoding": "gzip;q=0"})
        self.assertIsNone(plain.getheader("Content-Encoding"))
        self.assertEqual(body, b"<!doctype html><title>one</title>")
        # All of it over the one connection the browser keeps.
        with open(self.log, encoding="utf-8") as log:
            self.assertEqual(len(log.readlines()), 4)

    def test_cache_rules_by_name(self):
        hashed, _ = self.get("/main.0123456789abcdef.js")
        self.assertEqual(hashed.getheader("Cache-Control"), "public, max-age=31536000, immutable")
        for path in ["/", "/index.html", "/manifest.webmanifest"]:
            fixed, _ = self.get(path)
            self.assertEqual(fixed.getheader("Cache-Control"), "no-cache", path)

    def test_revalidation_by_tag_and_by_date(self):
        old = time.time() - 100
        self.write("index.html", b"<title>one</title>", mtime=old)
        for encoding in ["gzip", "identity"]:
            first, _ = self.get("/", **{"Accept-Encoding": encoding})
            tag, date = first.getheader("ETag"), first.getheader("Last-Modified")
            self.assertRegex(tag, r'^"[0-9a-f]{32}(-gzip)?"$')
            self.assertIsNotNone(date)
            # As a browser asks: its tag alone, its date alone, or both.
            for asked in [{"If-None-Match": tag}, {"If-Modified-Since": date},
                          {"If-None-Match": tag, "If-Modified-Since": date}]:
                again, body = self.get("/", **{"Accept-Encoding": encoding}, **asked)
                self.assertEqual((again.status, body), (304, b""), (encoding, asked))
                self.assertEqual(again.getheader("ETag"), tag)
            # A tag that is not the file's is not saved by a date that is.
            again, _ = self.get("/", **{"Accept-Encoding": encoding, "If-None-Match": '"other"',
                                        "If-Modified-Since": date})
            self.assertEqual(again.status, 200)
        plain, _ = self.get("/", **{"Accept-Encoding": "identity"})
        packed, _ = self.get("/", **{"Accept-Encoding": "gzip"})
        self.assertNotEqual(plain.getheader("ETag"), packed.getheader("ETag"))

    def test_same_date_and_size_other_contents(self):
        # A copy that keeps the build's dates: the tag still tells them apart.
        old = time.time() - 100
        self.write("index.html", b"<title>one</title>", mtime=old)
        first, _ = self.get("/")
        self.write("index.html", b"<title>two</title>", mtime=old)
        again, body = self.get("/", **{"If-None-Match": first.getheader("ETag")})
        self.assertEqual((again.status, body), (200, b"<title>two</title>"))

    def test_rewritten_within_the_second(self):
        # Written and asked for within one second (tried again where a busy
        # machine lets the second pass in between).
        for _ in range(5):
            time.sleep(1 - time.time() % 1)
            second = int(time.time())
            self.write("index.html", b"<title>one</title>")
            first, _ = self.get("/")
            self.write("index.html", b"<title>two</title>")
            if int(time.time()) == second:
                break
        else:
            self.skipTest("the machine is too busy to do two requests within a second")
        # Its date would name both contents: none is sent, so a browser
        # can only revalidate by the tag, which tells them apart.
        self.assertIsNone(first.getheader("Last-Modified"))
        again, body = self.get("/", **{"If-None-Match": first.getheader("ETag")})
        self.assertEqual((again.status, body), (200, b"<title>two</title>"))
        # Once the second is past, the date is sent, and it holds.
        time.sleep(1 - time.time() % 1 + 0.05)
        later, _ = self.get("/")
        self.assertIsNotNone(later.getheader("Last-Modified"))
        again, _ = self.get("/", **{"If-Modified-Since": later.getheader("Last-Modified")})
        self.assertEqual(again.status, 304)

    def test_nothing_outside_the_folder(self):
        for path in ["/../secret", "/%2e%2e/secret", "/out.js", "/missing.js", "/a%00b"]:
            answer, body = self.get(path)
            self.assertEqual(answer.status, 404, path)
            self.assertNotIn(b"not served", body)
        # A folder without its slash is sent to it, so that relative links hold.
        os.mkdir(os.path.join(self.site, "sub"))
        self.write("sub/index.html", b"sub")
        answer, _ = self.get("/sub")
        self.assertEqual((answer.status, answer.getheader("Location")), (301, "/sub/"))

    def test_a_peer_that_goes_is_no_error(self):
        import socket
        for _ in range(3):
            peer = socket.create_connection(("127.0.0.1", self.port), timeout=10)
            peer.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
            peer.recv(10)
            peer.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
            peer.close()  # a reset, mid-answer
        answer, _ = self.get("/")
        self.assertEqual(answer.status, 200)

    def test_bad_arguments(self):
        for args in [[], [self.site], [self.site, "x"], [os.path.join(self.dir, "nope"), "0"]]:
            run = subprocess.run([sys.executable, SERVER, *args], capture_output=True, text=True,
                                 timeout=10)
            self.assertEqual(run.returncode, 2, args)
            self.assertIn("usage: serve-web.py", run.stderr)


if __name__ == "__main__":
    unittest.main()
