#!/usr/bin/python3
"""Serves the browser build's folder (tools/build_web.sh writes it) on
http://127.0.0.1:8000/, as a real server should: an example for one's own
server's setup, and the server the browser test plays through.

  * Only regular files inside the folder are served, after every link is
    resolved: a link that leads out of the folder is a 404, and so is a
    folder (its index.html is served instead, when it has one); no folder
    is ever listed.  A path that is not a clean one (a NUL byte, a broken
    %-escape, a "..") is a 400.
  * A browser that takes gzip (Accept-Encoding, with its q-values: "gzip;q=0"
    is a no) gets the NAME.gz the build wrote beside NAME, sent as NAME with
    "Content-Encoding: gzip" (nginx's gzip_static on; does the same).
  * A Range request (one range of bytes) gets that part of the file as it
    is, 206, never compressed; several ranges get the whole file, 200; a
    range past the end is a 416.
  * Every file answer carries an ETag (its own for the compressed copy) and
    a Last-Modified date, and If-None-Match and If-Modified-Since get 304.
    The page and every file not named by its digest get "Cache-Control:
    no-cache" (kept, but asked about again on each visit); the files the
    build names by their content digest (index.<digest>.wasm, ...) never
    change and are kept for a year.
  * A client that sends nothing for --timeout seconds is dropped, and past
    --max-connections connections at once a new one is answered 503 at
    once, without a thread of its own.

usage: web/serve.py [FOLDER] [--port N] [--bind ADDRESS] [--timeout S] [--max-connections N]
"""
import argparse
import email.utils
import http.server
import os
import re
import stat
import threading
import urllib.parse

# tools/build_web.sh names the files that never change by the first 16
# hexadecimal digits of their SHA-256: index.0123456789abcdef.wasm.
DIGEST_NAME = re.compile(r"\.[0-9a-f]{16}\.[A-Za-z0-9]+$")
LONG_CACHE = "public, max-age=31536000, immutable"
TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
         ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
         ".png": "image/png", ".ico": "image/x-icon", ".txt": "text/plain; charset=utf-8",
         ".json": "application/json", ".css": "text/css", ".zip": "application/zip"}


def takes_gzip(accept_encoding):
    """Whether an Accept-Encoding header lets gzip through: named with a
    q-value above 0, or left to a "*" above 0."""
    named = star = None
    for part in accept_encoding.split(","):
        fields = [f.strip() for f in part.split(";")]
        coding, q = fields[0].lower(), 1.0
        for f in fields[1:]:
            if f.lower().startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if coding in ("gzip", "x-gzip"):
            named = q > 0
        elif coding == "*":
            star = q > 0
    return named if named is not None else bool(star)


def byte_range(header, size):
    """The one range a Range header asks for, as (first, last) inclusive;
    None to send the whole file (no range, several, or not bytes); "past"
    when the range starts past the end."""
    m = re.fullmatch(r"\s*bytes\s*=\s*(\d*)\s*-\s*(\d*)\s*", header or "")
    if not m or (m.group(1) == "" and m.group(2) == ""):
        return None
    if m.group(1) == "":  # the last N bytes
        n = int(m.group(2))
        return (max(0, size - n), size - 1) if n > 0 and size > 0 else "past"
    first = int(m.group(1))
    last = min(int(m.group(2)), size - 1) if m.group(2) else size - 1
    if first >= size or last < first:
        return "past"
    return first, last


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"   # keep-alive: the page's files over few connections
    server_version = "VorevaPelluServe"
    sys_version = ""
    root = None       # the folder, links resolved
    timeout = 15      # seconds a client may stay silent (set from --timeout)

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def inside(self, full):
        return full == self.root or full.startswith(self.root.rstrip(os.sep) + os.sep)

    def found_inside(self, path):
        """The path with its links resolved and its status, when it lies
        inside the folder and exists; else None."""
        full = os.path.realpath(path)
        if not self.inside(full):
            return None
        try:
            return full, os.stat(full)
        except OSError:
            return None

    def local_file(self):
        """The regular file the request names, inside the folder; or an
        HTTP status to answer instead."""
        raw = urllib.parse.urlsplit(self.path).path
        if not raw.startswith("/"):
            return 400
        try:
            path = urllib.parse.unquote(raw, errors="strict")
        except UnicodeDecodeError:
            return 400
        if "\0" in path or "%" in re.sub(r"%[0-9A-Fa-f]{2}", "", raw):
            return 400
        parts = [p for p in path.split("/") if p]
        if any(p in (".", "..") for p in parts):
            return 400
        found = self.found_inside(os.path.join(self.root, *parts))
        if found and stat.S_ISDIR(found[1].st_mode):
            if not raw.endswith("/"):
                return ("redirect", raw + "/")
            found = self.found_inside(os.path.join(found[0], "index.html"))
        if not found or not stat.S_ISREG(found[1].st_mode):
            return 404
        return found[0]

    def answer(self, send_body):
        found = self.local_file()
        if isinstance(found, int):
            return self.send_error(found)
        if isinstance(found, tuple):
            self.send_response(301)
            self.send_header("Location", found[1])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        path = found
        packed = path + ".gz"
        has_packed = os.path.isfile(packed) and self.inside(os.path.realpath(packed))
        wanted = self.headers.get("Range")
        gzip = has_packed and wanted is None and takes_gzip(self.headers.get("Accept-Encoding", ""))
        try:
            f = open(packed if gzip else path, "rb")
        except OSError:
            return self.send_error(404)
        with f:
            info = os.fstat(f.fileno())
            size = info.st_size
            etag = '"%x-%x%s"' % (info.st_mtime_ns, size, "-gz" if gzip else "")
            modified = int(os.stat(path).st_mtime)
            status, first, last = 200, 0, size - 1
            if wanted is not None and self.range_applies(etag, modified):
                picked = byte_range(wanted, size)
                if picked == "past":
                    self.send_response(416)
                    self.send_header("Content-Range", "bytes */%d" % size)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                if picked is not None:
                    status, (first, last) = 206, picked
            elif self.not_modified(etag, modified):
                status = 304
            length = last - first + 1
            self.body_bytes = length if send_body and status != 304 else 0
            self.send_response(status)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
            if gzip:
                self.send_header("Content-Encoding", "gzip")
            if has_packed:
                self.send_header("Vary", "Accept-Encoding")
            self.send_header("ETag", etag)
            self.send_header("Last-Modified", email.utils.formatdate(modified, usegmt=True))
            self.send_header("Cache-Control", LONG_CACHE if DIGEST_NAME.search(path) else "no-cache")
            if not gzip:
                self.send_header("Accept-Ranges", "bytes")
            if status == 304:
                self.end_headers()
                return
            if status == 206:
                self.send_header("Content-Range", "bytes %d-%d/%d" % (first, last, size))
            self.send_header("Content-Length", str(length))
            self.end_headers()
            if send_body:
                f.seek(first)
                try:
                    while length > 0:
                        chunk = f.read(min(length, 65536))
                        if not chunk:
                            break
                        self.wfile.write(chunk)
                        length -= len(chunk)
                except OSError:   # the client went away, or stopped reading for --timeout
                    self.close_connection = True

    def not_modified(self, etag, modified):
        tags = self.headers.get("If-None-Match")
        if tags is not None:   # it decides alone when present
            return tags.strip() == "*" or etag in [t.strip().removeprefix("W/") for t in tags.split(",")]
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                return email.utils.parsedate_to_datetime(since).timestamp() >= modified
            except (TypeError, ValueError, IndexError, OverflowError):
                return False
        return False

    def range_applies(self, etag, modified):
        """If-Range: the range only for the version the client has."""
        condition = self.headers.get("If-Range")
        if condition is None:
            return True
        condition = condition.strip()
        if condition.startswith('"'):
            return condition == etag
        try:
            return int(email.utils.parsedate_to_datetime(condition).timestamp()) == modified
        except (TypeError, ValueError, IndexError, OverflowError):
            return False

    def send_error(self, code, message=None, explain=None):
        # Every error closes the connection: no request body is read.
        self.close_connection = True
        super().send_error(code, message, explain)

    body_bytes = 0   # of the answer under way, for the log

    def log_request(self, code="-", size="-"):
        """One line an answer: the request, its status and the bytes of
        its body (the browser test sums them: what a visit costs)."""
        line = re.sub(r"[\x00-\x1f\x7f]", lambda m: "\\x%02x" % ord(m.group()), self.requestline)
        self.log_message('"%s" %s %d', line, str(code), self.body_bytes)
        self.body_bytes = 0


class Server(http.server.ThreadingHTTPServer):
    """One thread a connection, at most `max_connections` at once; the
    next is answered 503 from the listening thread and closed."""
    daemon_threads = True
    REFUSAL = (b"HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 17\r\n"
               b"Retry-After: 5\r\nConnection: close\r\n\r\nToo many at once\n")

    def __init__(self, address, handler, max_connections):
        super().__init__(address, handler)
        self.slots = threading.BoundedSemaphore(max_connections)

    def process_request(self, request, client_address):
        if not self.slots.acquire(blocking=False):
            try:
                request.settimeout(1)
                request.sendall(self.REFUSAL)
            except OSError:
                pass
            self.shutdown_request(request)
            return
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("folder", nargs="?", default="build-web")
    ap.add_argument("--port", type=int, default=8000, help="0 picks a free port")
    ap.add_argument("--bind", default="127.0.0.1")
    ap.add_argument("--timeout", type=float, default=15, help="seconds a client may stay silent")
    ap.add_argument("--max-connections", type=int, default=64)
    args = ap.parse_args()
    if not os.path.isdir(args.folder):
        ap.error("%s is not a folder" % args.folder)
    root = os.path.realpath(args.folder)
    handler = type("FolderHandler", (Handler,), {"root": root, "timeout": args.timeout})
    server = Server((args.bind, args.port), handler, max(1, args.max_connections))
    print("serving %s on http://%s:%d/" % (args.folder, args.bind, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
