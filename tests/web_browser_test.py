#!/usr/bin/python3
"""The game in a browser tab, compared with the desktop build.

Builds the browser version (tools/build_web.sh) from the same sources and
data as the runner, serves it on 127.0.0.1 with the project's own
compressing server (web/serve.py), opens it in headless Chromium driven
through the DevTools protocol, and checks:

  * the whole download, as it comes over the wire, is at most 1.5 MB, and
    the compressed music decodes to the WAV file's length (a loop with
    neither a gap nor a cut);
  * the title screen on the canvas is the runner's title screen;
  * before any key the page's audio waits; the key that leaves the
    "press a key" cover starts it, and the music plays on a loop;
  * Left Ctrl starts a game, and frame N of level 1 on the canvas is the
    runner's frame N of the same seed, pixel for pixel: the panel, the
    playfield, the creatures and bubbles, and no magenta left showing
    where a picture is transparent;
  * with the game held at frame N, the right arrow and Left Alt go down
    (their default action prevented) while browser shortcuts keep theirs;
    the walk and the jump they start give the runner's frame M of the
    same keys pressed before frame N + 1;
  * a hidden page advances no frame, suspends the audio and says it is
    paused; shown again, the game goes on;
  * Esc ends the game and its music, the page says so and offers to play
    again; every key is then the browser's; playing again brings back the
    title without a reload;
  * the picture is the largest whole multiple of 320 x 240 device pixels
    that fits the window, at two window sizes and at a display scaling of
    1.25, on whole device pixels;
  * on phones held sideways (667 x 375, 844 x 390, 915 x 412, touch), the
    picture is the largest whole multiple of 320 x 240 device pixels the
    height takes, the touch buttons (each at least 44 CSS pixels) lie over
    the margins and clear of the picture's middle, Restart far from Jump;
    the touch buttons play the runner's frames of the same keys, the Pause
    button holds the game and lets it go, and Restart acts only when held;
  * held upright, a card asks to turn the phone and the game waits, paused;
  * a broken music file, and a browser that decodes no sound at all, give
    a silent game with a line saying so, that still plays;
  * a cut index.data shows "The download was cut" with Try again, and a
    broken game file that the page's digests vouch for shows the error
    in plain words with the raw error below;
  * without JavaScript the page says, in one sentence, that it needs it;
  * a second visit with the server gone reaches the title through the
    service worker, and a new build's worker replaces the old cache;
  * the itch.io zip (tools/build_web.sh --zip) has index.html at its top,
    relative addresses, no compressed copies, the licence notices, and
    plays, unzipped, from Python's plain static server.

Pixels are compared at the desktop display's precision: the desktop game
runs on a 16-bit display (5 bits red, 6 green, 5 blue) and the browser on
32-bit canvases, so both sides are cut to 5-6-5 bits before comparing.
Screenshots of the tab go into --out for people to look at.

Needs Debian's python3-websocket, chromium, emscripten and opus-tools.
"""
import argparse
import base64
import hashlib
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
import urllib.parse
import urllib.request
import wave
import zlib

import websocket

WIDTH, HEIGHT = 320, 240
PANEL_ROWS = 40
WIRE_BUDGET = 1500000       # bytes the whole page may take over the wire
MAGENTA = (255, 0, 255)
LIFETIME_S = 300            # the server and the browser never outlive this
PAGE_LOAD_TIMEOUT_S = 90
# Keys as the browser reports them: Left Ctrl is key code 17 on the left.
LEFT_CTRL = {"windowsVirtualKeyCode": 17, "nativeVirtualKeyCode": 17, "code": "ControlLeft",
             "key": "Control", "location": 1}
RIGHT_ARROW = {"windowsVirtualKeyCode": 39, "nativeVirtualKeyCode": 39, "code": "ArrowRight", "key": "ArrowRight"}
LEFT_ALT = {"windowsVirtualKeyCode": 18, "nativeVirtualKeyCode": 18, "code": "AltLeft", "key": "Alt", "location": 1}
ESCAPE = {"windowsVirtualKeyCode": 27, "nativeVirtualKeyCode": 27, "code": "Escape", "key": "Escape"}
KEY_M = {"windowsVirtualKeyCode": 77, "nativeVirtualKeyCode": 77, "code": "KeyM", "key": "m", "text": "m"}
ENTER = {"windowsVirtualKeyCode": 13, "nativeVirtualKeyCode": 13, "code": "Enter", "key": "Enter"}
SPACE = {"windowsVirtualKeyCode": 32, "nativeVirtualKeyCode": 32, "code": "Space", "key": " ", "text": " "}
# Browser shortcuts whose default action the page must leave alone
# (modifiers: 2 is Ctrl).  None of them changes anything in a headless tab.
SHORTCUTS = [
    ("F11", {"windowsVirtualKeyCode": 122, "nativeVirtualKeyCode": 122, "code": "F11", "key": "F11"}),
    ("Ctrl+0", {"windowsVirtualKeyCode": 48, "nativeVirtualKeyCode": 48, "code": "Digit0", "key": "0",
                "modifiers": 2}),
    ("Tab", {"windowsVirtualKeyCode": 9, "nativeVirtualKeyCode": 9, "code": "Tab", "key": "Tab"}),
]
# Window sizes (CSS pixels) and display scalings for the fit.
FITS = [(1366, 657, 1.0), (1024, 1000, 1.0), (1536, 731, 1.25)]
# Phones held sideways: CSS size, device pixel ratio, the picture's CSS
# size (rounded), the largest whole multiple of 320 x 240 device pixels.
PHONES = [(667, 375, 2.0, (480, 360)), (844, 390, 3.0, (427, 320)), (915, 412, 2.625, (488, 366))]
PHONE = PHONES[1]
UPRIGHT = (390, 844, 3.0)
LAYOUT_UNIT = 1 / 64        # CSS pixels: Chromium lays boxes out in 64ths of one
TOUCH_MIN = 44              # CSS pixels a touch button measures at least
RESTART_FROM_JUMP = 88      # CSS pixels at least between Restart and Jump
HOLD_S = 1.0                # a long press on Restart (the page asks for 0.7 s)
SHORT_STOP = 30             # frame the games without sound are held at
BACKSPACE = 8               # the restart key's code, as the page passes it on
# Processor use, measured over these many seconds at the title and in play.
CPU_TITLE_S, CPU_PLAY_S = 4, 6
CPU_TITLE_MAX = 0.01        # of a core, for the page waiting at the title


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
        self.urls = {}   # request id: address
        self.wire = {}   # address: bytes received over the wire

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("method") == "Runtime.exceptionThrown":
                details = message["params"]["exceptionDetails"]
                self.exceptions.append(details.get("exception", {}).get("description") or details.get("text"))
            if message.get("method") == "Network.responseReceived":
                self.urls[message["params"]["requestId"]] = message["params"]["response"]["url"]
            if message.get("method") == "Network.loadingFinished":
                request = message["params"]["requestId"]
                address = self.urls.get(request, request).split("?")[0]
                self.wire[address] = self.wire.get(address, 0) + int(message["params"]["encodedDataLength"])
            if message.get("id") == my_id:
                if "error" in message:
                    fail("%s: %s" % (method, message["error"]))
                return message["result"]

    def evaluate(self, expression, wait=False):
        """The expression's value; with wait, the value its promise gives."""
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=wait)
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
        """The whole tab, as the player sees it."""
        shot = self.call("Page.captureScreenshot", format="png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def shown(self, cover):
        return self.evaluate("document.getElementById('%s').classList.contains('shown')" % cover)

    def wait_shown(self, cover, timeout):
        end = time.time() + timeout
        while time.time() < end:
            if self.shown(cover):
                return
            time.sleep(0.1)
        fail("the page does not show '%s' within %d s" % (cover, timeout))

    def rect(self, selector):
        return json.loads(self.evaluate("JSON.stringify(document.querySelector('%s').getBoundingClientRect())"
                                        % selector))

    def touch(self, selector, down):
        r = self.rect(selector)
        points = [{"x": r["x"] + r["width"] / 2, "y": r["y"] + r["height"] / 2}] if down else []
        self.call("Input.dispatchTouchEvent", type="touchStart" if down else "touchEnd", touchPoints=points)

    def hide(self):
        """Hides the tab the way a player does: another tab in front of it."""
        self.other_tab = self.call("Target.createTarget", url="about:blank")["targetId"]
        end = time.time() + 10
        while self.evaluate("document.visibilityState") != "hidden" and time.time() < end:
            time.sleep(0.1)

    def show(self):
        self.call("Target.closeTarget", targetId=self.other_tab)
        self.call("Target.activateTarget", targetId=self.call("Target.getTargetInfo")["targetInfo"]["targetId"])
        end = time.time() + 10
        while self.evaluate("document.visibilityState") != "visible" and time.time() < end:
            time.sleep(0.1)

    def open(self, url):
        self.call("Page.navigate", url=url)
        end = time.time() + 30
        while time.time() < end:
            if self.evaluate("location.href") == url and self.evaluate("document.readyState") == "complete":
                return
            time.sleep(0.1)
        fail("the page at %s did not load" % url)

    def listeners(self, kind):
        """How many listeners for events of `kind` the page's window has."""
        window = self.call("Runtime.evaluate", expression="window")["result"]["objectId"]
        found = self.call("DOMDebugger.getEventListeners", objectId=window)["listeners"]
        return sum(1 for listener in found if listener["type"] == kind)

    def key(self, key, down):
        self.call("Input.dispatchKeyEvent", type="rawKeyDown" if down else "keyUp", **key)

    def watch_keys(self):
        """From now on the page notes, for each key-down, whether its
        default action was prevented (seen last, after the page's own
        listeners)."""
        self.evaluate("""window.vpKeys = [];
            window.addEventListener('keydown', function(e) { vpKeys.push(e.defaultPrevented); })""")

    def last_key_prevented(self):
        return self.evaluate("vpKeys.length ? vpKeys[vpKeys.length - 1] : null")

    def tap(self, key):
        """Presses and lets go a key; True when the page prevented the
        default action of its key-down."""
        self.key(key, True)
        self.key(key, False)
        return self.last_key_prevented()



def start(command, ready_pattern, log_path, env=None):
    """Starts a helper process in a session of its own, its output going
    to log_path, and waits for the line that says it is ready."""
    with open(log_path, "w") as log:
        process = subprocess.Popen(["timeout", str(LIFETIME_S)] + command, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True, env=env)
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


def run_desktop(args, out, name, script_lines, frames, saves, title=None):
    """Plays a key script with the runner; returns the paths of the saved frames."""
    script = os.path.join(out, name + ".vps")
    with open(script, "w") as f:
        f.write("".join(line + "\n" for line in script_lines))
    pictures = os.path.join(out, name)
    os.makedirs(pictures, exist_ok=True)
    command = [args.vp_run, "--data", args.data, "--seed", str(args.seed), "--script", script,
               "--frames", str(frames), "--save", ",".join(str(n) for n in saves), "--out", pictures]
    if title:
        command += ["--title", title]
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
    if run.returncode != 0:
        print(run.stdout)
        fail("vp_run failed")
    if "level=1 " not in run.stdout:
        fail("frame %d is not in level 1 on the desktop: %s" % (frames - 1, run.stdout))
    return [os.path.join(pictures, "frame_%05d.png" % n) for n in saves]


def session_cpu(session, kind=None):
    """Processor seconds used so far by the processes of a session (a
    helper started by start() leads its own); only Chromium's processes
    of one kind ("renderer": the pages) when kind is given."""
    ticks = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                # Chromium rewrites its helpers' command lines as one
                # string, its arguments parted by spaces.
                arguments = f.read().replace(b"\0", b" ").split()
        except OSError:
            continue
        if int(fields[3]) == session and (kind is None or ("--type=" + kind).encode() in arguments):
            ticks += int(fields[11]) + int(fields[12])
    return ticks / os.sysconf("SC_CLK_TCK")


def cpu_shares(sessions, seconds, kind=None):
    """The share of one core each session uses over the same next `seconds`."""
    before, at = [session_cpu(s, kind) for s in sessions], time.time()
    time.sleep(seconds)
    spent = time.time() - at
    return [(session_cpu(s, kind) - b) / spent for s, b in zip(sessions, before)]


def cpu_share(session, seconds, kind=None):
    """The share of one core a session uses over the next `seconds`."""
    return cpu_shares([session], seconds, kind)[0]


def desktop_cpu(launcher, out):
    """The desktop game's share of a core at the title and during play,
    in a real window on a private X server, started by the start key;
    and the X server's share during the same seconds of play.

    The X server's share belongs to the game: it copies the game's
    picture into the screen, the work Chromium's display compositor does
    for the page, which counts in Chromium's figure.  SDL's "dummy" sound
    output still runs SDL_mixer on its own thread (it mixes the streamed
    music and the sounds into a buffer nobody hears) as the page's audio
    engine plays the music: both sides mix their sound."""
    xvfb, match = start(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", "-c",
                         'echo "display=$DISPLAY auth=$XAUTHORITY"; exec sleep %d' % LIFETIME_S],
                        r"display=(\S+) auth=(\S+)", os.path.join(out, "xvfb.log"))
    env = dict(os.environ, DISPLAY=match.group(1), XAUTHORITY=match.group(2), SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    game = None
    try:
        game, _ = start(["sh", "-c", 'echo started; exec "$0"', launcher], "started", os.path.join(out, "desktop.log"),
                        env)
        window = []
        end = time.time() + 30
        while not window and time.time() < end:
            time.sleep(0.3)
            window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True, env=env).stdout.split()
        if not window:
            fail("the desktop game opened no window")
        time.sleep(1)
        title = cpu_share(game.pid, CPU_TITLE_S)
        subprocess.run(["xdotool", "mousemove", "--window", window[-1], "10", "10", "key", "Control_L"],
                       env=env, check=True)
        time.sleep(1)
        play, display = cpu_shares([game.pid, xvfb.pid], CPU_PLAY_S)
        # What was measured, for people to look at: a game in play, not paused.
        subprocess.run(["import", "-window", "root", os.path.join(out, "desktop_play.png")], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return title, play, display
    finally:
        stop(game)
        stop(xvfb)


def wav_seconds(path):
    with wave.open(path) as w:
        return w.getnframes() / w.getframerate()


def check_fit(page, width, height, scaling):
    """The picture at one window size: the largest whole multiple of the
    game's size in device pixels, starting on a whole device pixel."""
    page.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scaling,
              mobile=False)
    time.sleep(0.3)
    r = page.rect("#canvas")
    scale = int(min(width * scaling // WIDTH, height * scaling // HEIGHT))
    got = (round(r["width"] * scaling, 3), round(r["height"] * scaling, 3))
    problems = []
    if got != (WIDTH * scale, HEIGHT * scale):
        problems.append("window %dx%d at %g: the picture is %gx%g device pixels, not %dx%d"
                        % (width, height, scaling, got[0], got[1], WIDTH * scale, HEIGHT * scale))
    for edge in ("x", "y"):
        at = r[edge] * scaling
        if abs(at - round(at)) > 0.01:
            problems.append("window %dx%d at %g: the picture's %s edge is at %g device pixels"
                            % (width, height, scaling, edge, at))
    if r["y"] + r["height"] > height + 0.01 or r["x"] + r["width"] > width + 0.01:
        problems.append("window %dx%d at %g: the picture %s leaves the window" % (width, height, scaling, r))
    return problems


BUILD_TABLE = re.compile(r'(<script type="application/json" id="vp-build">)(.*?)(</script>)', re.S)


def site_build(folder):
    """The page's table of the game's files, as the build wrote it:
    {"id": ..., "files": {"js" | "wasm" | "data": {"name", "size", "sha256"}}}."""
    with open(os.path.join(folder, "index.html"), encoding="utf-8") as f:
        match = BUILD_TABLE.search(f.read())
    if not match:
        fail("%s/index.html carries no table of the game's files" % folder)
    return json.loads(match.group(2))


def site_copy(web, folder, kind=None, data=None, vouch=True):
    """A copy of the site without its compressed copies.  With `kind`, that
    file's bytes become `data`; with `vouch`, the page's table is told of
    them (their size and digest), as a build of a broken file would be."""
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(web, folder)
    for name in os.listdir(folder):
        if name.endswith(".gz"):
            os.remove(os.path.join(folder, name))
    if kind is None:
        return
    table = site_build(folder)
    entry = table["files"][kind]
    with open(os.path.join(folder, entry["name"]), "wb") as f:
        f.write(data)
    if vouch:
        entry.update(size=len(data), sha256=hashlib.sha256(data).hexdigest())
        path = os.path.join(folder, "index.html")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        text = BUILD_TABLE.sub(lambda m: m.group(1) + json.dumps(table) + m.group(3), text)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def site_file(folder, kind):
    with open(os.path.join(folder, site_build(folder)["files"][kind]["name"]), "rb") as f:
        return f.read()


def music_span(folder):
    """Where music.ogg lies in the data package, (start, end), as the
    loader the build wrote says."""
    found = re.search(rb'"filename":\s*"/music\.ogg",\s*"start":\s*(\d+),\s*"end":\s*(\d+)', site_file(folder, "js"))
    if not found:
        fail("the loader does not say where music.ogg is in the data package")
    return int(found.group(1)), int(found.group(2))


def served_bytes(log_path):
    """The bytes of the bodies web/serve.py has sent so far, as it logs them."""
    with open(log_path) as log:
        return sum(int(m.group(1)) for m in re.finditer(r'" \d{3} (\d+)$', log.read(), re.M))


def boxes_meet(a, b):
    return a["x"] < b["x"] + b["width"] and b["x"] < a["x"] + a["width"] and \
        a["y"] < b["y"] + b["height"] and b["y"] < a["y"] + a["height"]


def boxes_apart(a, b):
    """The distance between two boxes' nearest edges, in CSS pixels."""
    dx = max(0, b["x"] - (a["x"] + a["width"]), a["x"] - (b["x"] + b["width"]))
    dy = max(0, b["y"] - (a["y"] + a["height"]), a["y"] - (b["y"] + b["height"]))
    return (dx * dx + dy * dy) ** 0.5


def phone(page, width, height, scaling):
    page.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scaling,
              mobile=True)
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)


def check_phone(page, width, height, scaling, css_size):
    """A phone held sideways: the picture's size, and the touch buttons
    usable (44 CSS pixels at least, on the screen, apart from each other),
    over the margins or the picture's edges but clear of its middle, and
    Restart far from Jump."""
    where = "phone %dx%d at %g" % (width, height, scaling)
    problems = []
    picture = page.rect("#canvas")
    scale = int(min(width * scaling // WIDTH, height * scaling // HEIGHT))
    exact = (WIDTH * scale / scaling, HEIGHT * scale / scaling)
    if (round(picture["width"]), round(picture["height"])) != css_size or \
            abs(picture["width"] - exact[0]) > LAYOUT_UNIT or abs(picture["height"] - exact[1]) > LAYOUT_UNIT:
        problems.append("%s: the picture is %gx%g CSS pixels, not %gx%g (%dx%d device pixels)"
                        % (where, picture["width"], picture["height"], exact[0], exact[1], WIDTH * scale,
                           HEIGHT * scale))
    buttons = json.loads(page.evaluate("""JSON.stringify(Array.from(document.querySelectorAll(
        '#tools button, .pad button')).filter(b => b.offsetParent).map(b => {
        const r = b.getBoundingClientRect();
        return {name: b.dataset.key || b.id, x: r.x, y: r.y, width: r.width, height: r.height}; }))"""))
    names = sorted(b["name"] for b in buttons)
    if names != sorted(["full", "jump", "left", "mute", "pause", "restart", "right", "start"]):
        problems.append("%s: the touch buttons shown are %s" % (where, names))
    middle = {"x": picture["x"] + picture["width"] / 4, "y": picture["y"] + picture["height"] / 4,
              "width": picture["width"] / 2, "height": picture["height"] / 2}
    for i, b in enumerate(buttons):
        if b["width"] < TOUCH_MIN or b["height"] < TOUCH_MIN:
            problems.append("%s: the %s button is %gx%g CSS pixels" % (where, b["name"], b["width"], b["height"]))
        if b["x"] < 0 or b["y"] < 0 or b["x"] + b["width"] > width or b["y"] + b["height"] > height:
            problems.append("%s: the %s button %s is off the screen" % (where, b["name"], b))
        if boxes_meet(b, middle):
            problems.append("%s: the %s button %s covers the picture's middle" % (where, b["name"], b))
        for other in buttons[i + 1:]:
            if boxes_meet(b, other):
                problems.append("%s: the %s and %s buttons overlap" % (where, b["name"], other["name"]))
    by_name = {b["name"]: b for b in buttons}
    if "restart" in by_name and "jump" in by_name and \
            boxes_apart(by_name["restart"], by_name["jump"]) < RESTART_FROM_JUMP:
        problems.append("%s: Restart is %.0f CSS pixels from Jump" % (where, boxes_apart(by_name["restart"],
                                                                                          by_name["jump"])))
    return problems


def check_error_page(page, what, title, raw_has):
    """The error cover in plain words: its heading, a Try again button,
    and the raw error in small type below; returns problems."""
    page.wait_shown("error", 30)
    shown = json.loads(page.evaluate("""JSON.stringify({
        title: document.getElementById('error-title').innerText,
        text: document.getElementById('error-text').innerText,
        raw: document.getElementById('error-raw').innerText,
        retry: document.getElementById('retry').innerText,
        rawSize: parseFloat(getComputedStyle(document.getElementById('error-raw')).fontSize),
        textSize: parseFloat(getComputedStyle(document.getElementById('error-text')).fontSize)})"""))
    if shown["title"] != title or shown["retry"] != "Try again" or raw_has not in shown["raw"] or \
            not shown["text"] or shown["rawSize"] >= shown["textSize"]:
        return ["%s shows %s" % (what, shown)]
    return []


def play_silent(page, url, what, fails, shots):
    """A page whose sound cannot be decoded: it reaches the title with a
    line saying so, and plays, silent, to frame SHORT_STOP."""
    page.exceptions = []
    page.open(url)
    page.wait_for("the title (%s)" % what, lambda s: s["waiting"], PAGE_LOAD_TIMEOUT_S)
    problems = []
    end = time.time() + 10
    line = ""
    while time.time() < end and fails not in line:
        time.sleep(0.2)
        line = page.evaluate("document.getElementById('notice').classList.contains('shown') ? "
                             "document.getElementById('notice').innerText : ''")
    if fails not in line:
        problems.append("%s: the page does not say it (%r)" % (what, line))
    if shots:
        page.screenshot(shots)
    page.key(SPACE, True)
    page.key(SPACE, False)
    page.key(LEFT_CTRL, True)
    page.key(LEFT_CTRL, False)
    state = page.wait_for("frame %d (%s)" % (SHORT_STOP, what), lambda s: s["stopped"] == SHORT_STOP, 30)
    if state["musicStarted"]:
        problems.append("%s: music plays: %s" % (what, state))
    if page.shown("error"):
        problems.append("%s: the game stopped" % what)
    return problems


def zip_problems(zip_path, folder):
    """The itch.io zip, unzipped into folder: index.html at the top, no
    compressed copies, the licence notices, and only relative addresses
    in the page, its manifest and its worker."""
    import zipfile
    problems = []
    shutil.rmtree(folder, ignore_errors=True)
    with zipfile.ZipFile(zip_path) as z:
        names = z.namelist()
        z.extractall(folder)
    if "index.html" not in names:
        problems.append("the zip has no index.html at its top: %s" % names[:5])
    if any(n.endswith(".gz") for n in names):
        problems.append("the zip carries compressed copies")
    for notice in ("NOTICES.txt", "licences/emscripten-copyright.txt"):
        if notice not in names:
            problems.append("the zip has no %s" % notice)
    for name in ("index.html", "manifest.webmanifest", "sw.js"):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            text = f.read()
        for address in re.findall(r'(?:href|src)="([^"]*)"|"(?:src|start_url|scope)":\s*"([^"]*)"', text):
            address = address[0] or address[1]
            if address.startswith("/") or re.match(r"[a-z]+:", address):
                problems.append("%s names %s: not a relative address" % (name, address))
    table = site_build(folder)
    for entry in table["files"].values():
        path = os.path.join(folder, entry["name"])
        if not os.path.isfile(path) or os.path.getsize(path) != entry["size"]:
            problems.append("the zip's %s is not the page's" % entry["name"])
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build-script", required=True, help="tools/build_web.sh")
    ap.add_argument("--vp-run", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--out", required=True, help="where the web build and the pictures go")
    ap.add_argument("--desktop", required=True, help="the desktop game's launcher (build/voreva-pellu)")
    ap.add_argument("--site", help="a web build already made (with its zip beside it): take it instead of building one")
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--frame", type=int, default=190, help="frame of level 1 to compare")
    ap.add_argument("--keys-frame", type=int, default=240,
                    help="frame to compare after the walk and the jump begun at --frame + 1")
    args = ap.parse_args()

    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    started = time.time()
    web = os.path.abspath(args.site) if args.site else os.path.join(out, "site")
    if not args.site:
        build = subprocess.run([args.build_script, "--no-install", "--zip", "--data", args.data, "--out", web],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if build.returncode != 0:
            print(build.stdout)
            fail("the web build failed")
        print("web build: %.0f s" % (time.time() - started))
        print("".join(line + "\n" for line in build.stdout.splitlines() if ".zip" in line), end="")
    zip_path = os.path.join(os.path.dirname(web), "voreva-pellu-web.zip")
    serve_script = os.path.join(os.path.dirname(os.path.abspath(args.build_script)), "..", "web", "serve.py")

    # Copies of the page with a file broken: a game file that does not run
    # (but that the page's table vouches for, as a bad build would), a data
    # package cut in half on the way, and music that does not decode.
    site_copy(web, os.path.join(out, "broken"), "wasm", b"\0asm this is no game")
    data = site_file(web, "data")
    site_copy(web, os.path.join(out, "cut"), "data", data[:len(data) // 2], vouch=False)
    first, _ = music_span(web)
    site_copy(web, os.path.join(out, "music"), "data", data[:first] + bytes(range(200)) + data[first + 200:])

    desktop_title = os.path.join(out, "desktop_title.png")
    desktop_frame, desktop_keys_frame = run_desktop(
        args, out, "keys", ["0 down LCTRL", "%d down RIGHT" % (args.frame + 1), "%d down LALT" % (args.frame + 1)],
        args.keys_frame + 1, (args.frame, args.keys_frame), desktop_title)
    _, desktop_walk_frame = run_desktop(args, out, "walk", ["0 down LCTRL", "%d down RIGHT" % (args.frame + 1)],
                                        args.keys_frame + 1, (args.frame, args.keys_frame))

    desktop_title_cpu, desktop_play_cpu, desktop_display_cpu = desktop_cpu(os.path.abspath(args.desktop), out)

    servers = {}
    browser = None
    profile = tempfile.mkdtemp(prefix="vp-chromium-")
    try:
        sites = {}
        for name, folder in [("main", web), ("broken", os.path.join(out, "broken")), ("cut", os.path.join(out, "cut")),
                             ("music", os.path.join(out, "music"))]:
            servers[name], match = start(["/usr/bin/python3", "-u", serve_script, folder, "--port", "0"],
                                         r"http://127\.0\.0\.1:(\d+)/", os.path.join(out, "server_%s.log" % name))
            sites[name] = "http://127.0.0.1:%d/" % int(match.group(1))
        site = sites["main"]
        # Desktop Chromium's rule: no sound before the player presses a key or clicks.
        # The sandbox cannot start as root; the project's users are not root.
        browser, match = start([args.chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                "--disable-extensions", "--mute-audio"] + (["--no-sandbox"] if os.geteuid() == 0 else [])
                               + ["--autoplay-policy=document-user-activation-required", "--user-data-dir=" + profile,
                                  "--remote-debugging-port=0", "--remote-allow-origins=*",
                                  "--window-size=1200,1000", "about:blank"],
                               r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", os.path.join(out, "chromium.log"))
        devtools = int(match.group(1))
        page_ws = None
        end = time.time() + 30
        while page_ws is None and time.time() < end:
            targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % devtools))
            page_ws = next((t["webSocketDebuggerUrl"] for t in targets if t.get("type") == "page"), None)
            time.sleep(0.2)
        if page_ws is None:
            fail("Chromium opened no page")
        page = Page(page_ws)
        page.call("Runtime.enable")
        page.call("Page.enable")
        page.call("Network.enable")
        page.call("Network.setCacheDisabled", cacheDisabled=True)

        problems = []
        url = "%sindex.html?seed=%d&stop=%d" % (site, args.seed, args.frame)
        page.open(url)
        page.wait_shown("start", PAGE_LOAD_TIMEOUT_S)
        state = page.wait_for("title screen", lambda s: s["waiting"], PAGE_LOAD_TIMEOUT_S)
        if page.listeners("gamepadconnected") != 1:
            problems.append("the page does not listen for a gamepad before the game")
        # What the first visit cost, as the page saw it come and as the
        # server sent it (the service worker's own requests among them).
        if not page.evaluate("Promise.race([navigator.serviceWorker.ready.then(() => true),"
                             "new Promise(done => setTimeout(() => done(false), 10000))])", wait=True):
            problems.append("the page started no service worker")
        wire = sum(page.wire.values())
        served = served_bytes(os.path.join(out, "server_main.log"))
        print("the page took %d bytes over the wire (the server sent %d): %s" % (wire, served, page.wire))
        if max(wire, served) > WIRE_BUDGET:
            problems.append("the page takes %d bytes over the wire (the server sent %d), over %d"
                            % (wire, served, WIRE_BUDGET))
        page.screenshot(os.path.join(out, "browser_start.png"))
        problems += compare("title screen", page.canvas_rgba(), desktop_title)
        if state["audioContext"] != "suspended":
            problems.append("audio is '%s' before any key; it should wait for one" % state["audioContext"])

        # The key that leaves the cover is the player's own: sound may start.
        page.watch_keys()
        page.tap(SPACE)
        if page.shown("start"):
            problems.append("a key does not leave the 'press a key' cover")
        state = page.wait_for("running audio", lambda s: s["audioContext"] == "running", 10)
        time.sleep(0.5)
        later = page.wait_for("music decoded", lambda s: s["musicStarted"], 20)
        if later["audioTime"] <= state["audioTime"]:
            problems.append("audio does not run after a key: %s, then %s" % (state, later))
        if not (later["musicStarted"] and later["musicLooping"]):
            problems.append("the music is not playing on a loop: %s" % later)
        music = wav_seconds(os.path.join(args.data, "VorevaPellu.wav"))
        if abs(later["musicSeconds"] - music) > 0.002:
            problems.append("the music decodes to %.4f s; the WAV file lasts %.4f s" % (later["musicSeconds"], music))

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

        # The game is held: the keys wait for its next frame.  Shortcuts
        # pressed meanwhile are the browser's, and the game never sees them.
        for name, key in SHORTCUTS:
            if page.tap(key) is not False:
                problems.append("the page prevents %s during play" % name)
        page.key(RIGHT_ARROW, True)
        right_prevented = page.last_key_prevented()
        page.key(LEFT_ALT, True)
        if not (right_prevented and page.last_key_prevented()):
            problems.append("the page lets the browser act on the game's own keys (right arrow, Left Alt)")
        page.evaluate("Module.vpContinue(%d)" % args.keys_frame)
        page.wait_for("frame %d" % args.keys_frame, lambda s: s["stopped"] == args.keys_frame, 60)
        problems += compare("frame %d, walking and jumping" % args.keys_frame, page.canvas_rgba(), desktop_keys_frame)
        page.key(RIGHT_ARROW, False)
        page.key(LEFT_ALT, False)

        # Hidden, the page holds the game and its sound, and says so.
        page.evaluate("Module.vpContinue(-1)")
        page.wait_for("play going on", lambda s: s["frame"] > args.keys_frame + 2, 10)
        play_cpu = cpu_share(browser.pid, CPU_PLAY_S)
        # With no pad connected the page does not listen for one in play
        # (the browser would look for pads 60 times a second); paused, it does.
        if page.listeners("gamepadconnected") != 0:
            problems.append("the page listens for gamepads in play with none connected")
        holds = page.state()["framesHeld"]
        page.hide()
        # The frame under way when the tab went away may still be shown.
        held = page.wait_for("the game held", lambda s: s["paused"] and s["framesHeld"] > holds, 5)
        time.sleep(1.5)
        still = page.state()
        page.screenshot(os.path.join(out, "browser_paused.png"))
        if still["frame"] != held["frame"] or not still["paused"]:
            problems.append("a hidden page plays on: frame %d, then %d 1.5 s later" % (held["frame"], still["frame"]))
        if still["audioContext"] != "suspended":
            problems.append("a hidden page's audio is %s" % still["audioContext"])
        if not page.shown("paused"):
            problems.append("a hidden page does not say it is paused")
        if page.listeners("gamepadconnected") != 1:
            problems.append("a paused page does not listen for a gamepad")
        page.show()
        page.wait_for("play after the pause", lambda s: s["frame"] > still["frame"] + 2, 10)

        # Esc quits, as on the desktop: the game ends and its sound with it.
        page.key(ESCAPE, True)
        page.key(ESCAPE, False)
        page.wait_shown("ended", 10)
        state = page.state()
        page.screenshot(os.path.join(out, "browser_ended.png"))
        if state["musicStarted"]:
            problems.append("Esc did not end the music: %s" % state)
        if page.tap(RIGHT_ARROW) is not False:
            problems.append("after the game the page still takes the right arrow from the browser")
        page.evaluate("document.getElementById('again').click()")
        page.wait_for("the title again", lambda s: s["waiting"] and not s["ended"], 10)
        problems += compare("title screen after playing again", page.canvas_rgba(), desktop_title)
        # The title's wait, sound off (M): the page's own processes.
        # (Chromium's browser process alone idles at a few % of a core.)
        page.tap(KEY_M)
        title_cpu = cpu_share(browser.pid, CPU_TITLE_S, "renderer")
        page.tap(KEY_M)
        desktop_all = desktop_play_cpu + desktop_display_cpu
        print("share of a core in play: Chromium %.1f %%, the desktop game %.1f %% with its X server, %.1f %% alone "
              "(%.1f times, %.1f times the game alone); at the title, the desktop game %.1f %%, the page's renderer "
              "with the sound off %.2f %%"
              % (100 * play_cpu, 100 * desktop_all, 100 * desktop_play_cpu, play_cpu / max(desktop_all, 0.001),
                 play_cpu / max(desktop_play_cpu, 0.001), 100 * desktop_title_cpu, 100 * title_cpu))
        if title_cpu > CPU_TITLE_MAX:
            problems.append("the page's renderer takes %.1f %% of a core waiting at the title" % (100 * title_cpu))
        for width, height, scaling in FITS:
            problems += check_fit(page, width, height, scaling)
            if (width, height, scaling) == FITS[0]:
                page.screenshot(os.path.join(out, "browser_laptop.png"))

        # Phones held sideways: the picture's size and the touch buttons.
        for width, height, scaling, css_size in PHONES:
            phone(page, width, height, scaling)
            page.open("%sindex.html?seed=%d&stop=%d" % (site, args.seed, args.frame))
            page.wait_for("title screen on the phone", lambda s: s["waiting"], PAGE_LOAD_TIMEOUT_S)
            problems += check_phone(page, width, height, scaling, css_size)
            page.screenshot(os.path.join(out, "browser_phone_%dx%d.png" % (width, height)))

        # On the last phone but one (844 x 390): the touch buttons play the
        # runner's frames of the same keys.
        width, height, scaling, _ = PHONE
        phone(page, width, height, scaling)
        page.open("%sindex.html?seed=%d&stop=%d" % (site, args.seed, args.frame))
        page.wait_for("title screen on the phone", lambda s: s["waiting"], PAGE_LOAD_TIMEOUT_S)
        page.touch('[data-key="start"]', True)
        page.touch('[data-key="start"]', False)
        page.wait_for("frame %d on the phone" % args.frame, lambda s: s["stopped"] == args.frame, 60)
        problems += compare("frame %d on the phone" % args.frame, page.canvas_rgba(), desktop_frame)
        page.touch('[data-key="right"]', True)
        page.evaluate("Module.vpContinue(%d)" % args.keys_frame)
        page.wait_for("frame %d on the phone" % args.keys_frame, lambda s: s["stopped"] == args.keys_frame, 60)
        page.screenshot(os.path.join(out, "browser_phone.png"))
        problems += compare("frame %d on the phone, walking" % args.keys_frame, page.canvas_rgba(), desktop_walk_frame)
        page.touch('[data-key="right"]', False)

        # The Pause button holds the game and lets it go on.
        page.evaluate("Module.vpContinue(-1)")
        page.wait_for("play going on, on the phone", lambda s: s["frame"] > args.keys_frame + 2, 10)
        page.touch("#pause", True)
        page.touch("#pause", False)
        held = page.wait_for("the game paused by its button", lambda s: s["paused"], 5)
        time.sleep(1)
        still = page.state()
        if still["frame"] > held["frame"] + 1 or not page.shown("paused"):
            problems.append("the Pause button does not hold the game: frame %d, then %d"
                            % (held["frame"], still["frame"]))
        page.touch("#pause", True)
        page.touch("#pause", False)
        page.wait_for("play after the Pause button", lambda s: not s["paused"] and s["frame"] > still["frame"] + 2, 10)

        # Restart only when held: a tap passes on no restart key, a long press does.
        page.evaluate("""window.vpSent = []; (function(pass) { Module.vpKey = function(e) {
            vpSent.push(e.type + ' ' + e.keyCode); return pass(e); }; })(Module.vpKey)""")
        page.touch('[data-key="restart"]', True)
        page.touch('[data-key="restart"]', False)
        time.sleep(1)
        tapped = page.evaluate("vpSent.slice()")
        page.touch('[data-key="restart"]', True)
        time.sleep(HOLD_S)
        page.touch('[data-key="restart"]', False)
        pressed = page.evaluate("vpSent.slice()")
        if tapped or pressed != ["keydown %d" % BACKSPACE, "keyup %d" % BACKSPACE]:
            problems.append("Restart: a tap passes on %s, a long press %s" % (tapped, pressed))

        # Held upright: the card asks to turn the phone, the game waits.
        page.wait_for("play on the phone", lambda s: not s["paused"], 5)
        width, height, scaling = UPRIGHT
        phone(page, width, height, scaling)
        held = page.wait_for("the game held upright", lambda s: s["paused"], 5)
        time.sleep(1)
        still = page.state()
        turn = page.rect("#turn")
        page.screenshot(os.path.join(out, "browser_upright.png"))
        if turn["width"] < width or turn["height"] < height or still["frame"] > held["frame"] + 1:
            problems.append("upright: the card %s, frames %d then %d" % (turn, held["frame"], still["frame"]))
        width, height, scaling, _ = PHONE
        phone(page, width, height, scaling)
        page.wait_for("play turned back sideways", lambda s: not s["paused"] and s["frame"] > still["frame"] + 2, 10)
        if page.rect("#turn")["width"] != 0:
            problems.append("sideways again, the card to turn the phone is still shown")
        page.call("Emulation.setTouchEmulationEnabled", enabled=False)
        page.call("Emulation.clearDeviceMetricsOverride")

        # Sound that cannot be decoded: a broken music file, and a browser
        # that decodes nothing.  Both play on, silent, and say so.
        problems += play_silent(page, "%sindex.html?seed=%d&stop=%d" % (sites["music"], args.seed, SHORT_STOP),
                                "a broken music file", "could not play the music",
                                os.path.join(out, "browser_broken_music.png"))
        script = page.call("Page.addScriptToEvaluateOnNewDocument", source="""
            AudioContext.prototype.decodeAudioData = function(bytes, done, failed) {
              const error = new DOMException('Unable to decode audio data', 'EncodingError');
              if (failed) setTimeout(() => failed(error));
              return Promise.reject(error);
            };""")["identifier"]
        problems += play_silent(page, "%sindex.html?seed=%d&stop=%d" % (site, args.seed, SHORT_STOP),
                                "a browser that decodes no sound", "music and sounds", None)
        page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)

        # A cut download, and a game file that does not run.
        page.exceptions = []
        page.open(sites["cut"] + "index.html")
        problems += check_error_page(page, "a cut index.data", "The download was cut", site_build(web)["files"]["data"]["name"])
        page.screenshot(os.path.join(out, "browser_cut.png"))
        page.open(sites["broken"] + "index.html")
        problems += check_error_page(page, "a broken index.wasm", "The game could not start", "CompileError")
        page.screenshot(os.path.join(out, "browser_error.png"))
        page.exceptions = []

        # Without JavaScript: one sentence, and nothing that waits for ever.
        page.call("Emulation.setScriptExecutionDisabled", value=True)
        page.open(sites["broken"] + "index.html")
        seen = page.evaluate("document.body.innerText").strip()
        if "needs JavaScript" not in seen or "Loading" in seen or "\n" in seen:
            problems.append("without JavaScript the page reads %r" % seen)
        page.call("Emulation.setScriptExecutionDisabled", value=False)

        # A second visit with the server gone: the service worker has the page.
        stop(servers.pop("main"))
        page.open(url)
        page.wait_for("the title, offline", lambda s: s["waiting"], PAGE_LOAD_TIMEOUT_S)
        if not page.evaluate("!!navigator.serviceWorker.controller"):
            problems.append("offline, the page is not the service worker's")
        problems += compare("title screen, offline", page.canvas_rgba(), desktop_title)
        page.screenshot(os.path.join(out, "browser_offline.png"))

        # A new build at the same address: its worker replaces the old
        # build's cache with its own, which the page fills.
        rebuilt = os.path.join(out, "rebuilt")
        site_copy(web, rebuilt)
        old_id = site_build(web)["id"]
        new_id = "%016x" % (int(old_id, 16) ^ 1)
        for name in ("index.html", "sw.js"):
            path = os.path.join(rebuilt, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace(old_id, new_id))
        servers["main"], _ = start(["/usr/bin/python3", "-u", serve_script, rebuilt,
                                    "--port", str(urllib.parse.urlsplit(site).port)],
                                   r"http://127\.0\.0\.1:(\d+)/", os.path.join(out, "server_rebuilt.log"))
        page.open(url)
        page.wait_for("the title of the new build", lambda s: s["waiting"], PAGE_LOAD_TIMEOUT_S)
        end = time.time() + 15
        kept = None
        want = ["voreva-pellu-" + new_id, sorted(e["name"] for e in site_build(rebuilt)["files"].values())]
        while time.time() < end and kept != want:
            time.sleep(0.3)
            kept = page.evaluate("""caches.keys().then(names => names.length != 1 ? [names, []] :
                caches.open(names[0]).then(c => c.keys()).then(requests => [names[0],
                requests.map(r => new URL(r.url).pathname.slice(1)).filter(n => /^index\\.[0-9a-f]{16}\\./.test(n))
                        .sort()]))""", wait=True)
        if kept != want:
            problems.append("after a new build the caches are %s, not %s" % (kept, want))

        # The itch.io zip, unzipped and served as a plain static server does.
        zipped = os.path.join(out, "zip")
        problems += zip_problems(zip_path, zipped)
        servers["zip"], match = start(["/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                       "--directory", zipped], r"port (\d+)", os.path.join(out, "server_zip.log"))
        page.open("http://127.0.0.1:%d/index.html?seed=%d&stop=%d" % (int(match.group(1)), args.seed, args.frame))
        page.wait_for("the title from the zip", lambda s: s["waiting"], PAGE_LOAD_TIMEOUT_S)
        problems += compare("title screen from the zip", page.canvas_rgba(), desktop_title)
        # The game's other start key, Enter, starts it here; in play Enter pauses and goes on.
        page.key(SPACE, True)
        page.key(SPACE, False)
        page.key(ENTER, True)
        page.key(ENTER, False)
        page.wait_for("frame %d from the zip" % args.frame, lambda s: s["stopped"] == args.frame, 60)
        problems += compare("frame %d from the zip, started by Enter" % args.frame, page.canvas_rgba(),
                            desktop_frame)
        page.evaluate("Module.vpContinue(-1)")
        for paused in (True, False):
            page.key(ENTER, True)
            page.key(ENTER, False)
            page.wait_for("Enter to %s" % ("pause" if paused else "go on"), lambda s: s["paused"] == paused, 5)

        for p in problems:
            print("FAIL: " + p)
        if problems:
            sys.exit(1)
        print("browser matches the desktop: title, frames %d and %d (seed %d), and behaves; %.0f s in all"
              % (args.frame, args.keys_frame, args.seed, time.time() - started))
    finally:
        stop(browser)
        for server in servers.values():
            stop(server)
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
