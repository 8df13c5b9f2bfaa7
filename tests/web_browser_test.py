#!/usr/bin/python3
"""The game in a browser tab, compared with the desktop build.

Builds the browser version (tools/build_web.sh) from the same sources and
data as the runner, serves it on 127.0.0.1 with Python's http.server, opens
it in headless Chromium driven through the DevTools protocol, and checks:

  * the title screen on the canvas is the runner's title screen;
  * before any key the page's audio waits; a key starts it, and the music
    plays on a loop;
  * Left Ctrl starts a game, and frame N of level 1 on the canvas is the
    runner's frame N of the same seed, pixel for pixel: the panel, the
    playfield, the creatures and bubbles, and no magenta left showing
    where a picture is transparent;
  * with the game held at frame N, the right arrow and Left Alt go down;
    the walk and the jump they start give the runner's frame M of the
    same keys pressed before frame N + 1;
  * Esc then ends the game, the music stops and the page says so;
  * the page shows the game three times its size with square pixels.

Pixels are compared at the desktop display's precision: the desktop game
runs on a 16-bit display (5 bits red, 6 green, 5 blue) and the browser on
32-bit canvases, so both sides are cut to 5-6-5 bits before comparing.
Screenshots of the tab go into --out for people to look at.

Needs Debian's python3-websocket, chromium and emscripten.
"""
import argparse
import base64
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib

import websocket

WIDTH, HEIGHT = 320, 240
PANEL_ROWS = 40
SCALE = 3
MAGENTA = (255, 0, 255)
LIFETIME_S = 300            # the server and the browser never outlive this
PAGE_LOAD_TIMEOUT_S = 90
# Keys as the browser reports them: Left Ctrl is key code 17 on the left.
LEFT_CTRL = {"windowsVirtualKeyCode": 17, "nativeVirtualKeyCode": 17, "code": "ControlLeft",
             "key": "Control", "location": 1}
RIGHT_ARROW = {"windowsVirtualKeyCode": 39, "nativeVirtualKeyCode": 39, "code": "ArrowRight", "key": "ArrowRight"}
LEFT_ALT = {"windowsVirtualKeyCode": 18, "nativeVirtualKeyCode": 18, "code": "AltLeft", "key": "Alt", "location": 1}
ESCAPE = {"windowsVirtualKeyCode": 27, "nativeVirtualKeyCode": 27, "code": "Escape", "key": "Escape"}


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def read_png_rgb(path):
    """Pixels of an 8-bit RGB PNG (what the runner writes) as bytes, 3 a pixel."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 2):
                fail(path + ": expected an 8-bit RGB PNG")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    out = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        prev = line
    return width, height, bytes(out)


def to_565(r, g, b):
    return (r >> 3, g >> 2, b >> 3)


def compare(name, browser_rgba, desktop_png):
    """Compares a canvas read back as RGBA with a runner PNG; returns a
    list of problems (empty when they match)."""
    w, h, desktop = read_png_rgb(desktop_png)
    if (w, h) != (WIDTH, HEIGHT):
        return ["%s: the runner's picture is %dx%d" % (name, w, h)]
    if len(browser_rgba) != WIDTH * HEIGHT * 4:
        return ["%s: the canvas gave %d bytes" % (name, len(browser_rgba))]
    panel_diff, field_diff, magenta, first = 0, 0, 0, None
    for y in range(HEIGHT):
        for x in range(WIDTH):
            i = y * WIDTH + x
            br = tuple(browser_rgba[i * 4:i * 4 + 3])
            de = tuple(desktop[i * 3:i * 3 + 3])
            if br == MAGENTA:
                magenta += 1
            see_through = browser_rgba[i * 4 + 3] != 255  # never right: the desktop's display is opaque
            if see_through or to_565(*br) != to_565(*de):
                if y < PANEL_ROWS:
                    panel_diff += 1
                else:
                    field_diff += 1
                if first is None:
                    first = (x, y, br, de)
    problems = []
    if magenta:
        problems.append("%s: %d magenta pixels show: the colour key failed" % (name, magenta))
    if panel_diff or field_diff:
        problems.append("%s: %d panel and %d playfield pixels differ; first at (%d, %d): browser %s, desktop %s"
                        % ((name, panel_diff, field_diff) + first))
    return problems


class Page:
    """One Chromium tab over the DevTools protocol."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.exceptions = []

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("method") == "Runtime.exceptionThrown":
                details = message["params"]["exceptionDetails"]
                self.exceptions.append(details.get("exception", {}).get("description") or details.get("text"))
            if message.get("id") == my_id:
                if "error" in message:
                    fail("%s: %s" % (method, message["error"]))
                return message["result"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            fail("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def state(self):
        text = self.evaluate("typeof Module !== 'undefined' && Module.vpState ? JSON.stringify(Module.vpState()) : ''")
        return json.loads(text) if text else None

    def wait_for(self, what, test, timeout):
        end = time.time() + timeout
        while time.time() < end:
            state = self.state()
            if state and test(state):
                return state
            if self.exceptions:
                fail("the page threw while waiting for %s: %s" % (what, self.exceptions))
            time.sleep(0.1)
        fail("no %s within %d s; last state %s" % (what, timeout, self.state()))

    def canvas_rgba(self):
        b64 = self.evaluate("""(() => {
            const c = Module.canvas;
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 8192)
                s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
            return c.width + 'x' + c.height + ':' + btoa(s);
        })()""")
        size, data = b64.split(":", 1)
        if size != "%dx%d" % (WIDTH, HEIGHT):
            fail("the canvas is %s, not %dx%d" % (size, WIDTH, HEIGHT))
        return base64.b64decode(data)

    def screenshot(self, path):
        box = self.evaluate("JSON.stringify(Module.canvas.getBoundingClientRect())")
        r = json.loads(box)
        shot = self.call("Page.captureScreenshot", format="png",
                         clip={"x": r["x"], "y": r["y"], "width": r["width"], "height": r["height"], "scale": 1})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def key(self, key, down):
        self.call("Input.dispatchKeyEvent", type="rawKeyDown" if down else "keyUp", **key)


def start(command, ready_pattern, log_path):
    """Starts a helper process, its output going to log_path, and waits for
    the line that says it is ready."""
    with open(log_path, "w") as log:
        process = subprocess.Popen(["timeout", str(LIFETIME_S)] + command, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
    end = time.time() + 60
    while time.time() < end and process.poll() is None:
        with open(log_path) as log:
            match = re.search(ready_pattern, log.read())
        if match:
            return process, match
        time.sleep(0.1)
    stop(process)
    fail("%s did not start; see %s" % (command[0], log_path))


def stop(process):
    if process and process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build-script", required=True, help="tools/build_web.sh")
    ap.add_argument("--vp-run", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--out", required=True, help="where the web build and the pictures go")
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--frame", type=int, default=190, help="frame of level 1 to compare")
    ap.add_argument("--keys-frame", type=int, default=240,
                    help="frame to compare after the walk and the jump begun at --frame + 1")
    args = ap.parse_args()

    out = os.path.abspath(args.out)
    web = os.path.join(out, "site")
    os.makedirs(out, exist_ok=True)
    started = time.time()
    build = subprocess.run([args.build_script, "--no-install", "--data", args.data, "--out", web],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if build.returncode != 0:
        print(build.stdout)
        fail("the web build failed")
    print("web build: %.0f s" % (time.time() - started))

    desktop_title = os.path.join(out, "desktop_title.png")
    script = os.path.join(out, "keys.vps")
    with open(script, "w") as f:
        f.write("0 down LCTRL\n%d down RIGHT\n%d down LALT\n" % (args.frame + 1, args.frame + 1))
    run = subprocess.run([args.vp_run, "--data", args.data, "--seed", str(args.seed), "--script", script,
                          "--frames", str(args.keys_frame + 1), "--save", "%d,%d" % (args.frame, args.keys_frame),
                          "--out", out, "--title", desktop_title],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
    if run.returncode != 0:
        print(run.stdout)
        fail("vp_run failed")
    if "level=1 " not in run.stdout:
        fail("frame %d is not in level 1 on the desktop: %s" % (args.keys_frame, run.stdout))
    desktop_frame = os.path.join(out, "frame_%05d.png" % args.frame)
    desktop_keys_frame = os.path.join(out, "frame_%05d.png" % args.keys_frame)

    server = browser = None
    profile = tempfile.mkdtemp(prefix="vp-chromium-")
    try:
        server, match = start(["/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                               "--directory", web], r"port (\d+)", os.path.join(out, "server.log"))
        port = int(match.group(1))
        url = "http://127.0.0.1:%d/index.html?seed=%d&stop=%d" % (port, args.seed, args.frame)
        # Desktop Chromium's rule: no sound before the player presses a key or clicks.
        browser, match = start([args.chromium, "--headless", "--no-sandbox", "--disable-gpu",
                                "--no-first-run", "--disable-extensions", "--mute-audio",
                                "--autoplay-policy=document-user-activation-required", "--user-data-dir=" + profile,
                                "--remote-debugging-port=0", "--remote-allow-origins=*",
                                "--window-size=1200,1000", url],
                               r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", os.path.join(out, "chromium.log"))
        devtools = int(match.group(1))
        page_ws = None
        end = time.time() + 30
        while page_ws is None and time.time() < end:
            targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % devtools))
            page_ws = next((t["webSocketDebuggerUrl"] for t in targets
                            if t.get("type") == "page" and t.get("url", "").startswith(url.split("?")[0])), None)
            time.sleep(0.2)
        if page_ws is None:
            fail("Chromium opened no page for " + url)
        page = Page(page_ws)
        page.call("Runtime.enable")
        page.call("Page.enable")

        problems = []
        state = page.wait_for("title screen", lambda s: s["waiting"], PAGE_LOAD_TIMEOUT_S)
        time.sleep(0.2)  # the title picture is drawn before the wait begins; let the page paint
        page.screenshot(os.path.join(out, "browser_title.png"))
        problems += compare("title screen", page.canvas_rgba(), desktop_title)
        if state["audioContext"] != "suspended":
            problems.append("audio is '%s' before any key; it should wait for one" % state["audioContext"])

        page.key(LEFT_CTRL, True)
        page.key(LEFT_CTRL, False)
        pressed = time.time()
        state = page.wait_for("frame %d" % args.frame, lambda s: s["stopped"] == args.frame,
                              PAGE_LOAD_TIMEOUT_S + args.frame)
        took = time.time() - pressed
        print("%d frames of play in %.1f s, %.1f a second (each frame's work, then 40 ms asleep)"
              % (args.frame + 1, took, (args.frame + 1) / took))
        page.screenshot(os.path.join(out, "browser_frame_%05d.png" % args.frame))
        problems += compare("frame %d" % args.frame, page.canvas_rgba(), desktop_frame)
        # Chromium lets no modifier key (Ctrl, Alt) start sound: the first
        # other key does.  The game is held: the keys wait for its next frame.
        print("audio after Left Ctrl: %s" % state["audioContext"])
        page.key(RIGHT_ARROW, True)
        page.key(LEFT_ALT, True)
        state = page.wait_for("running audio", lambda s: s["audioContext"] != "suspended", 10)
        time.sleep(0.5)
        later = page.state()
        if state["audioContext"] != "running" or later["audioTime"] <= state["audioTime"]:
            problems.append("audio does not run after a key: %s, then %s" % (state, later))
        if not (later["musicStarted"] and later["musicLooping"]):
            problems.append("the music is not playing on a loop: %s" % later)

        page.evaluate("Module.vpContinue(%d)" % args.keys_frame)
        page.wait_for("frame %d" % args.keys_frame, lambda s: s["stopped"] == args.keys_frame, 60)
        page.screenshot(os.path.join(out, "browser_frame_%05d.png" % args.keys_frame))
        problems += compare("frame %d, walking and jumping" % args.keys_frame, page.canvas_rgba(), desktop_keys_frame)

        # Esc quits, as on the desktop: the game ends and its sound with it.
        page.key(ESCAPE, True)
        page.key(ESCAPE, False)
        page.evaluate("Module.vpContinue(-1)")
        status_line = "document.getElementById('status').textContent"
        end = time.time() + 10
        while time.time() < end and "closed" not in page.evaluate(status_line):
            time.sleep(0.1)
        state = page.state()
        if "closed" not in page.evaluate(status_line) or state["musicStarted"]:
            problems.append("Esc did not end the game and its music: page says '%s', %s"
                            % (page.evaluate(status_line), state))

        layout = json.loads(page.evaluate("""JSON.stringify({
            w: Module.canvas.clientWidth, h: Module.canvas.clientHeight,
            rendering: getComputedStyle(Module.canvas).imageRendering})"""))
        if (layout["w"], layout["h"]) != (WIDTH * SCALE, HEIGHT * SCALE) or layout["rendering"] != "pixelated":
            problems.append("the canvas is shown as %s, not %dx%d pixelated" % (layout, WIDTH * SCALE, HEIGHT * SCALE))
        if page.exceptions:
            problems.append("the page threw: %s" % page.exceptions)

        for p in problems:
            print("FAIL: " + p)
        if problems:
            sys.exit(1)
        print("browser matches the desktop: title, frames %d and %d (seed %d); %.0f s in all"
              % (args.frame, args.keys_frame, args.seed, time.time() - started))
    finally:
        stop(browser)
        stop(server)
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
