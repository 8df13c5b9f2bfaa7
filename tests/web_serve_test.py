#!/usr/bin/python3
"""web/serve.py on loopback, driven by hand-written requests: what it
serves and refuses (links out of its folder, folders, pipes, malformed
paths), its compression and q-values, ranges, validators and caching
headers, its time-out for silent clients and its cap on connections.
Every socket has a time-out and the whole test a deadline, so a server
that hangs fails the test instead of holding it."""
import argparse
import gzip
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

DEADLINE_S = 60
SILENT_TIMEOUT_S = 1      # the server's --timeout here
CAP = 3                   # the server's --max-connections here
DATA_NAME = "index.0123456789abcdef.data"
DATA = bytes(range(256)) * 40


def fixture(folder):
    def write(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    write("index.html", b"<p>the page</p>\n")
    write("index.html.gz", gzip.compress(b"<p>the page</p>\n", mtime=0))
    write(DATA_NAME, DATA)
    write(DATA_NAME + ".gz", gzip.compress(DATA, mtime=0))
    write("plain.txt", b"no compressed copy\n")
    os.mkdir(os.path.join(folder, "bare"))   # a folder without index.html
    write("bare/a.txt", b"a\n")
    os.mkdir(os.path.join(folder, "game"))
    write("game/index.html", b"<p>inner page</p>\n")
    os.symlink("/", os.path.join(folder, "root"))
    os.symlink("/etc/passwd", os.path.join(folder, "passwd"))
    os.symlink("index.html", os.path.join(folder, "alias.html"))   # a link inside: served
    os.mkfifo(os.path.join(folder, "pipe"))                        # not a regular file


def request(port, target, headers=(), method="GET", timeout=5):
    """One request on its own connection; (status, headers, body), status
    0 when the server closed it without an answer."""
    head = "%s %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" % (method, target)
    head += "".join("%s: %s\r\n" % h for h in headers) + "\r\n"
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(head.encode("latin-1"))
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    if not data:
        return 0, {}, b""   # no answer at all
    top, _, body = data.partition(b"\r\n\r\n")
    lines = top.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1])
    fields = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        fields[name.strip().lower()] = value.strip()
    return status, fields, body


def closed_within(sock, seconds):
    """True when the server closes the connection within `seconds`."""
    sock.settimeout(seconds)
    try:
        while sock.recv(4096):
            pass
        return True
    except socket.timeout:
        return False
    except OSError:
        return True


def thread_count(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"^Threads:\s+(\d+)", f.read(), re.M).group(1))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--server", required=True, help="web/serve.py")
    args = ap.parse_args()
    signal.alarm(DEADLINE_S)
    folder = tempfile.mkdtemp(prefix="vp-serve-")
    server = None
    problems = []
    try:
        fixture(folder)
        server = subprocess.Popen(["/usr/bin/python3", "-u", args.server, folder, "--port", "0",
                                   "--timeout", str(SILENT_TIMEOUT_S), "--max-connections", str(CAP)],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        port = int(re.search(r"http://127\.0\.0\.1:(\d+)/", server.stdout.readline()).group(1))

        # What is served and what is refused: (path, status, body it must be, or None).
        page = b"<p>the page</p>\n"
        for path, want, body in [
            ("/", 200, page),
            ("/index.html?seed=3", 200, page),
            ("/alias.html", 200, page),
            ("/game/", 200, b"<p>inner page</p>\n"),
            ("/bare/", 404, None),              # no listing
            ("/root/etc/passwd", 404, None),    # a link out of the folder
            ("/passwd", 404, None),
            ("/pipe", 404, None),               # not a regular file: no hang either
            ("/missing.js", 404, None),
            ("/a%00b", 400, None),              # NUL byte
            ("/%ff%fe", 400, None),             # not UTF-8
            ("/bad%zzescape", 400, None),
            ("/game/../index.html", 400, None),
            ("index.html", 400, None),          # not a path
        ]:
            status, fields, got = request(port, path)
            if status != want or (body is not None and got != body):
                problems.append("GET %s: %d %r, expected %d" % (path, status, got[:60], want))
            if "/etc" in path and b"root:" in got:
                problems.append("GET %s served /etc/passwd" % path)
        status, fields, _ = request(port, "/game")
        if status != 301 or fields.get("location") != "/game/":
            problems.append("a folder without its slash: %d %s" % (status, fields))

        # Compression by q-value: (Accept-Encoding, gzip expected).
        for accept, packed in [("gzip", True), ("gzip, deflate, br", True), ("gzip;q=0", False),
                               ("gzip; q=0.000", False), ("gzip;q=0.5", True), ("*", True),
                               ("*;q=0, identity", False), ("identity", False), ("", False),
                               ("deflate, *;q=0.1", True), ("gzip;q=0, *;q=1", False)]:
            status, fields, got = request(port, "/" + DATA_NAME, [("Accept-Encoding", accept)] if accept else [])
            body = gzip.decompress(got) if fields.get("content-encoding") == "gzip" else got
            if status != 200 or (fields.get("content-encoding") == "gzip") != packed or body != DATA:
                problems.append("Accept-Encoding %r: %d, encoding %s, %d bytes"
                                % (accept, status, fields.get("content-encoding"), len(got)))
            if fields.get("vary") != "Accept-Encoding":
                problems.append("Accept-Encoding %r: no Vary" % accept)

        # Ranges, asked with gzip accepted: a part is always the plain file.
        # (Range, status, (first, last) or None)
        size = len(DATA)
        for wanted, want, part in [("bytes=0-9", 206, (0, 9)), ("bytes=100-", 206, (100, size - 1)),
                                   ("bytes=-5", 206, (size - 5, size - 1)),
                                   ("bytes=10-99999999", 206, (10, size - 1)),
                                   ("bytes=%d-" % size, 416, None), ("bytes=0-1,5-6", 200, None),
                                   ("lines=1-2", 200, None)]:
            status, fields, got = request(port, "/" + DATA_NAME,
                                          [("Accept-Encoding", "gzip"), ("Range", wanted)])
            ok = status == want
            if part:
                first, last = part
                ok = ok and got == DATA[first:last + 1] and "content-encoding" not in fields \
                    and fields.get("content-range") == "bytes %d-%d/%d" % (first, last, size)
            elif want == 416:
                ok = ok and fields.get("content-range") == "bytes */%d" % size
            else:
                body = gzip.decompress(got) if fields.get("content-encoding") == "gzip" else got
                ok = ok and body == DATA
            if not ok:
                problems.append("Range %r: %d %s, %d bytes" % (wanted, status, fields, len(got)))
        if request(port, "/plain.txt")[1].get("accept-ranges") != "bytes":
            problems.append("a plain answer does not say it takes ranges")

        # Validators on plain and compressed answers, and the caching rule.
        for path, accept, cache in [("/index.html", "gzip", "no-cache"), ("/index.html", "", "no-cache"),
                                    ("/" + DATA_NAME, "gzip", "max-age=31536000"),
                                    ("/" + DATA_NAME, "", "max-age=31536000"), ("/plain.txt", "", "no-cache")]:
            base = [("Accept-Encoding", accept)] if accept else []
            status, fields, _ = request(port, path, base)
            etag, modified = fields.get("etag"), fields.get("last-modified")
            what = "%s (%s)" % (path, accept or "plain")
            if not (etag and modified and cache in fields.get("cache-control", "")):
                problems.append("%s: ETag %s, Last-Modified %s, Cache-Control %s"
                                % (what, etag, modified, fields.get("cache-control")))
                continue
            for name, value in [("If-None-Match", etag), ("If-Modified-Since", modified)]:
                again, fields2, body = request(port, path, base + [(name, value)])
                if again != 304 or body:
                    problems.append("%s with %s: %d" % (what, name, again))
            if request(port, path, base + [("If-None-Match", '"other"')])[0] != 200:
                problems.append("%s: another ETag is not answered in full" % what)
        plain_tag = request(port, "/" + DATA_NAME)[1]["etag"]
        packed_tag = request(port, "/" + DATA_NAME, [("Accept-Encoding", "gzip")])[1]["etag"]
        if plain_tag == packed_tag:
            problems.append("the compressed copy has the plain file's ETag")
        status, fields, got = request(port, "/" + DATA_NAME, [("Range", "bytes=0-9"), ("If-Range", '"old"')])
        if status != 200 or got != DATA:
            problems.append("Range with an old If-Range: %d, %d bytes" % (status, len(got)))
        status, fields, got = request(port, "/" + DATA_NAME, method="HEAD")
        if status != 200 or got or fields.get("content-length") != str(size):
            problems.append("HEAD: %d %s %d bytes" % (status, fields, len(got)))

        # A silent client is dropped after the time-out; past the cap a
        # connection gets 503 at once, and no thread is spent on it.
        silent = []
        for _ in range(CAP):
            s = socket.create_connection(("127.0.0.1", port), timeout=5)
            s.sendall(b"GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n")   # and never the end
            silent.append(s)
        time.sleep(0.3)
        started = time.time()
        refused = [request(port, "/index.html", timeout=3)[0] for _ in range(40)]
        if set(refused) != {503} or time.time() - started > 5:
            problems.append("past the cap: %s in %.1f s" % (sorted(set(refused)), time.time() - started))
        threads = thread_count(server.pid)
        if threads > CAP + 2:
            problems.append("%d threads for %d connections" % (threads, CAP + 40))
        for s in silent:
            if not closed_within(s, SILENT_TIMEOUT_S + 3):
                problems.append("a silent client is still connected after %d s" % (SILENT_TIMEOUT_S + 3))
            s.close()
        time.sleep(0.2)
        if request(port, "/index.html")[0] != 200:
            problems.append("the server does not serve again once the silent clients are gone")
        if server.poll() is not None:
            problems.append("the server died")
    finally:
        if server:
            server.kill()
            server.wait()
        shutil.rmtree(folder, ignore_errors=True)
    for p in problems:
        print("FAIL: " + p)
    if problems:
        sys.exit(1)
    print("web/serve.py serves only its folder's files, compresses, ranges, caches, times out and caps")


if __name__ == "__main__":
    main()
