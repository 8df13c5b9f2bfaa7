#!/usr/bin/python3
"""Puts the browser build's folder together from what emscripten wrote
(tools/build_web.sh calls it):

  index.html                  the page (web/shell.html), carrying the size
                              and SHA-256 of each file below, and the build's id
  index.<digest>.js           the game's loader    } named by the first 16 hex
  index.<digest>.wasm         the game             } digits of their SHA-256:
  index.<digest>.data         the data files       } they never change
  sw.js                       the service worker (web/sw.js): the files kept
                              for playing offline, in a cache named by the build's id
  manifest.webmanifest        the web app manifest (web/manifest.webmanifest)
  icon-48.png, icon-192.png, icon-512.png, apple-touch-icon.png
                              the data compiler's icons
  NOTICES.txt, LICENSE, licences/
                              the licence notices of what the folder holds

and beside the page and the big files their gzip-compressed copies
(NAME.gz) for a server that sends those.  With --zip FILE it also writes
the folder, without the compressed copies, into a zip with index.html at
its top, as itch.io takes a web game, and prints its size.
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import sys
import zipfile

DIGEST_DIGITS = 16
# Icons: the data compiler's file, the name in the folder.
ICONS = [("icon48.png", "icon-48.png"), ("icon192.png", "icon-192.png"), ("icon512.png", "icon-512.png"),
         ("icon180.png", "apple-touch-icon.png")]
PACKED = (".html", ".js", ".wasm", ".data", ".webmanifest")   # those get a NAME.gz
# The build of emscripten bundles its runtime and libraries: their terms,
# every copyright holder among them, are in Debian's copyright file.
EMSCRIPTEN_COPYRIGHT = "/usr/share/doc/emscripten/copyright"
ZIP_TIME = (2020, 1, 1, 0, 0, 0)   # every file's date in the zip, so the same build zips the same


def fail(message):
    print("web_pack: " + message, file=sys.stderr)
    sys.exit(1)


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def fill(template, name, fields):
    """The template with each @KEY@ replaced, each exactly once."""
    for key, value in fields.items():
        mark = "@%s@" % key
        if template.count(mark) != 1:
            fail("%s has %d %s, not one" % (name, template.count(mark), mark))
        template = template.replace(mark, value)
    return template


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--work", required=True, help="emscripten's index.js, index.wasm, index.data")
    ap.add_argument("--data", required=True, help="the data compiler's folder (its icons)")
    ap.add_argument("--web", required=True, help="the page's sources (web/)")
    ap.add_argument("--licence", help="the game's LICENSE file")
    ap.add_argument("--out", required=True)
    ap.add_argument("--zip", help="also write the folder into this zip")
    args = ap.parse_args()

    os.makedirs(args.out, exist_ok=True)
    # What an earlier build left: every name this script writes.
    for name in os.listdir(args.out):
        if name.startswith("index.") or name in ("sw.js", "sw.js.gz", "manifest.webmanifest",
                                                 "manifest.webmanifest.gz", "NOTICES.txt", "LICENSE") \
                or name.startswith("icon-") or name == "apple-touch-icon.png":
            os.remove(os.path.join(args.out, name))
    shutil.rmtree(os.path.join(args.out, "licences"), ignore_errors=True)

    written = {}   # name in the folder: bytes

    def put(name, data):
        written[name] = data
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)

    files = {}
    for kind in ("js", "wasm", "data"):
        data = read(os.path.join(args.work, "index." + kind))
        digest = sha256(data)
        name = "index.%s.%s" % (digest[:DIGEST_DIGITS], kind)
        put(name, data)
        files[kind] = {"name": name, "size": len(data), "sha256": digest}
    for source, name in ICONS:
        put(name, read(os.path.join(args.data, source)))
    put("manifest.webmanifest", read(os.path.join(args.web, "manifest.webmanifest")))

    # The build's id changes whenever anything the page or its worker keeps does.
    with open(os.path.join(args.web, "shell.html"), encoding="utf-8") as f:
        shell = f.read()
    with open(os.path.join(args.web, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    kept = ["index.html", "manifest.webmanifest"] + [name for _, name in ICONS]
    ident = hashlib.sha256((shell + worker + json.dumps(files, sort_keys=True)).encode())
    for name in kept[1:]:
        ident.update(written[name])
    build_id = ident.hexdigest()[:DIGEST_DIGITS]
    table = json.dumps({"id": build_id, "files": files}, sort_keys=True)
    put("index.html", fill(shell, "web/shell.html", {"VP_BUILD": table}).encode("utf-8"))
    put("sw.js", fill(worker, "web/sw.js", {"VP_BUILD_ID": json.dumps(build_id),
                                              "VP_KEPT": json.dumps(kept)}).encode("utf-8"))

    # The licence notices.
    put("NOTICES.txt", read(os.path.join(args.web, "NOTICES.txt")))
    if args.licence:
        put("LICENSE", read(args.licence))
    if not os.path.isfile(EMSCRIPTEN_COPYRIGHT):
        fail(EMSCRIPTEN_COPYRIGHT + " is missing (Debian package emscripten)")
    os.makedirs(os.path.join(args.out, "licences"))
    put("licences/emscripten-copyright.txt", read(EMSCRIPTEN_COPYRIGHT))

    for name, data in sorted(written.items()):
        if name.endswith(PACKED):
            with open(os.path.join(args.out, name + ".gz"), "wb") as f:
                f.write(gzip.compress(data, compresslevel=9, mtime=0))

    if args.zip:
        part = args.zip + ".part"
        with zipfile.ZipFile(part, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
            for name in ["index.html"] + sorted(n for n in written if n != "index.html"):
                info = zipfile.ZipInfo(name, ZIP_TIME)
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = 0o644 << 16
                z.writestr(info, written[name])
        os.replace(part, args.zip)
        print("build_web: wrote %s, %d bytes (%.2f MB) for itch.io: index.html at its top"
              % (args.zip, os.path.getsize(args.zip), os.path.getsize(args.zip) / 1e6))


if __name__ == "__main__":
    main()
