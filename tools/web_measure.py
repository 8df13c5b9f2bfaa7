#!/usr/bin/python3
"""web_measure.py SITE -- the browser page's share of a core in play, beside
the floor page's, in one headless Chromium session.

SITE is a web build (tools/build_web.sh --out SITE).  Round after round, one
tab plays the game (the cover's key, then the start key, the diver
standing) and then shows bench/floor_page.html at the same size on the
page (a picture put on a canvas 25 times a second and nothing else), then
the floor page listening for gamepads as the game's page does.  Each is
measured over SECONDS (default 6): every Chromium process of the session,
and its renderer (the page's own process) alone.  Prints the median of each
over ROUNDS (default 3) and the game's over the floor's.  Uses the browser
test's helpers (tests/web_browser_test.py), the same Chromium flags
(--disable-gpu: all drawing in software) and web/serve.py.
"""
import argparse
import json
import os
import shutil
import statistics
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
sys.path.insert(0, os.path.join(ROOT, "tests"))
import web_browser_test as wbt  # noqa: E402

SETTLE_S = 3  # seconds after a page starts before it is measured


def shares(browser, seconds):
    """Every process's share of a core and the renderer's, over `seconds`."""
    all0, page0, at = wbt.session_cpu(browser.pid), wbt.session_cpu(browser.pid, "renderer"), time.time()
    time.sleep(seconds)
    spent = time.time() - at
    return ((wbt.session_cpu(browser.pid) - all0) / spent,
            (wbt.session_cpu(browser.pid, "renderer") - page0) / spent)


def page_ws(devtools):
    """The DevTools address of the browser's one tab."""
    end = time.time() + 30
    while time.time() < end:
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % devtools))
        found = next((t["webSocketDebuggerUrl"] for t in targets if t.get("type") == "page"), None)
        if found:
            return found
        time.sleep(0.2)
    wbt.fail("Chromium opened no page")


def play(page, site):
    page.open(site + "index.html?seed=1")
    page.wait_shown("start", wbt.PAGE_LOAD_TIMEOUT_S)
    page.wait_for("title screen", lambda s: s["waiting"], wbt.PAGE_LOAD_TIMEOUT_S)
    page.key(wbt.SPACE, True)  # the cover's key: the sound may start
    page.key(wbt.SPACE, False)
    page.wait_for("music decoded", lambda s: s["musicStarted"], 20)
    page.key(wbt.LEFT_CTRL, True)
    page.key(wbt.LEFT_CTRL, False)
    page.wait_for("play", lambda s: s["frame"] > 10, 30)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("site")
    ap.add_argument("--seconds", type=float, default=6)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--chromium", default="chromium")
    args = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="vp-web-measure-")
    floor_dir = os.path.join(tmp, "floor")
    os.makedirs(floor_dir)
    shutil.copy(os.path.join(ROOT, "bench", "floor_page.html"), os.path.join(floor_dir, "index.html"))
    serve = os.path.join(ROOT, "web", "serve.py")
    servers, browser = [], None
    try:
        urls = []
        for folder in (os.path.abspath(args.site), floor_dir):
            server, match = wbt.start(["/usr/bin/python3", "-u", serve, folder, "--port", "0"],
                                      r"http://127\.0\.0\.1:(\d+)/", os.path.join(tmp, "server%d.log" % len(urls)))
            servers.append(server)
            urls.append("http://127.0.0.1:%d/" % int(match.group(1)))
        browser, match = wbt.start([args.chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                    "--disable-background-networking", "--disable-component-update",
                                    "--disable-sync", "--disable-extensions", "--mute-audio"]
                                   + (["--no-sandbox"] if os.geteuid() == 0 else [])
                                   + ["--autoplay-policy=document-user-activation-required",
                                      "--user-data-dir=" + os.path.join(tmp, "profile"),
                                      "--remote-debugging-port=0", "--remote-allow-origins=*",
                                      "--window-size=1200,1000", "about:blank"],
                                   r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", os.path.join(tmp, "chromium.log"))
        page = wbt.Page(page_ws(int(match.group(1))))
        page.call("Runtime.enable")
        page.call("Page.enable")
        samples = {"game": [], "floor": [], "floor with a gamepad listener": []}
        for r in range(args.rounds):
            play(page, urls[0])
            box = page.rect("#canvas")
            time.sleep(SETTLE_S)
            samples["game"].append(shares(browser, args.seconds))
            size = "w=%d&h=%d" % (round(box["width"]), round(box["height"]))
            for name, pad in (("floor", ""), ("floor with a gamepad listener", "&pad=1")):
                page.open(urls[1] + "index.html?" + size + pad)
                time.sleep(SETTLE_S)
                samples[name].append(shares(browser, args.seconds))
            print("round %d of %d done" % (r + 1, args.rounds), file=sys.stderr)
        print("Browser in play, median of %d rounds of %.0f s, one headless Chromium (--disable-gpu), "
              "the canvas %d x %d CSS pixels" % (args.rounds, args.seconds, box["width"], box["height"]))
        print("%-32s %16s %12s" % ("page", "Chromium, all", "renderer"))
        median = {}
        for name, got in samples.items():
            median[name] = (statistics.median(a for a, _ in got), statistics.median(p for _, p in got))
            print("%-32s %14.1f %% %10.1f %%" % (name, 100 * median[name][0], 100 * median[name][1]))
        print("the game over the floor: %.2fx (renderer %.2fx); over the floor with a gamepad listener: %.2fx"
              % (median["game"][0] / median["floor"][0], median["game"][1] / median["floor"][1],
                 median["game"][0] / median["floor with a gamepad listener"][0]))
    finally:
        wbt.stop(browser)
        for s in servers:
            wbt.stop(s)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
