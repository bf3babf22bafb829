"""The browser build played in headless Chromium, served from 127.0.0.1.

    page_test.py BUNDLE_DIR NATIVE_GAME SHOTS_DIR

BUNDLE_DIR holds index.html, deadaxle.js, .wasm and .data (the web preset's
build/web/app); NATIVE_GAME is the desktop executable, run with the same options
to compare the wave's result line. Each check prints one line; the exit status
is the number of checks that failed.
"""
import base64
import functools
import http.server
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser  # noqa: E402

# Every service address unreachable (port 9, discard): no test may meet a backend
# that happens to run on this machine.
UNREACHABLE = {name: f"http://127.0.0.1:9/{name}" for name in
               ("settings-url", "local-promo-url", "random-promo-url", "geo-url")}
WAVE_RUN = {"autopilot": "", "seed": "1", "wave": "1", "fixed-dt": "0.02"}
RESULT = r"^Wave \d+ result: "

# A tab whose IndexedDB never finishes a write: what a tab closed right after a
# commit leaves behind, before the browser has run the copy's transactions.
INDEXEDDB_WRITES_FAIL = """
IDBObjectStore.prototype.put = function () { throw new DOMException('writes fail in this test', 'UnknownError'); };
"""
# A standard game controller (the Gamepad API's mapping), driven by the test.
TEST_PAD = """
window.testPad = { id: 'Test Pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: 1,
  axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
navigator.getGamepads = () => [window.testPad];
window.pressPad = (button, down) => {
  testPad.buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
  testPad.timestamp += 1;
};
"""
# The colours of the game's canvas, read back within the frame it was drawn in:
# how many distinct ones a grid of 64x36 points finds.
CANVAS_COLOURS = """new Promise((done) => requestAnimationFrame(() => {
  const game = document.getElementById('canvas'), copy = document.createElement('canvas');
  copy.width = 64; copy.height = 36;
  const g = copy.getContext('2d');
  g.drawImage(game, 0, 0, 64, 36);
  const px = g.getImageData(0, 0, 64, 36).data, seen = new Set();
  for (let i = 0; i < px.length; i += 4) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
  done(seen.size);
}))"""
AUDIO_STATES = "JSON.stringify(Object.values(AL.contexts).map((c) => c.audioCtx.state))"


def query(options):
    return "&".join(name if value == "" else f"{name}={value}" for name, value in options.items())


class Server:
    """The bundle on a port of its own, with the right type for .wasm."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/index.html"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


def native_result(game):
    """The result line of the same wave run in the desktop build."""
    with tempfile.TemporaryDirectory() as data:
        args = [game, "--headless", "--data-dir", data]
        for name, value in {**WAVE_RUN, **UNREACHABLE}.items():
            args += [f"--{name}"] + ([value] if value else [])
        out = subprocess.run(args, capture_output=True, text=True, timeout=300).stdout
    lines = [line for line in out.splitlines() if re.search(r"Wave \d+ result: ", line)]
    return re.sub(r"^.*?(Wave \d+ result: )", r"\1", lines[-1]) if lines else None


def stored_int(browser, key):
    """An int of the store as the page keeps it (its IndexedDB copy, read back)."""
    files = browser.evaluate("""(() => {
        const out = {};
        for (const name of ['prefs.db', 'prefs.db-wal']) {
          try {
            const bytes = FS.readFile('/data/' + name);
            let text = '';
            for (let i = 0; i < bytes.length; i += 0x8000)
              text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            out[name] = btoa(text);
          } catch (e) {}
        }
        return out;
    })()""") or {}
    if "prefs.db" not in files:
        return None
    with tempfile.TemporaryDirectory() as folder:
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(base64.b64decode(data))
        db = sqlite3.connect(os.path.join(folder, "prefs.db"))
        row = db.execute("SELECT value FROM prefs WHERE key = ?", (key,)).fetchone()
        db.close()
    return int(row[0]) if row else None


def main(bundle, game, shots):
    os.makedirs(shots, exist_ok=True)
    server = Server(bundle)
    failures = []

    def check(name, ok, detail=""):
        print(f"{'ok' if ok else 'FAILED'}: {name}{(' - ' + detail) if detail else ''}", flush=True)
        if not ok:
            failures.append(name)

    try:
        # A phone held upright, with a finger: the garage, then Play.
        with Browser(width=390, height=844, touch=True) as phone:
            phone.open(server.url + "?" + query(UNREACHABLE))
            print(phone.wait_for_console(r"^First frame \d+ ms", 120), flush=True)
            phone.wait_for_console(r"^Adapter: TestNetwork is initialized", 120)
            phone.pump(2)
            phone.screenshot(os.path.join(shots, "garage-phone.png"))
            # Browsers hold sound back until the player's first touch or key.
            silent = phone.evaluate(AUDIO_STATES)
            started = None
            deadline = time.time() + 90
            while started is None and time.time() < deadline:
                # The play control, in the bottom row of the garage in portrait.
                phone.touch(205, 732)
                try:
                    started = phone.wait_for_console(r"^Spawned Player", 3)
                except TimeoutError:
                    pass
            check("a touch on Play starts wave 1", started is not None,
                  "" if started else "no \"Spawned Player\" after 90 s of touches")
            try:
                phone.wait_for_console(r"^Audio started$", 10)
            except TimeoutError:
                pass
            heard = phone.evaluate(AUDIO_STATES)
            check("the first touch starts the sound", silent == '["suspended"]' and heard == '["running"]',
                  f"audio {silent} before the touch, {heard} after")
            if started:
                phone.pump(4)
                phone.screenshot(os.path.join(shots, "wave-phone.png"))

        # A desktop window: the autopilot wins wave 1 as the desktop build does.
        with Browser(width=640, height=360) as desk:
            failing = desk.add_script_on_new_document(INDEXEDDB_WRITES_FAIL)
            desk.open(server.url + "?" + query({**WAVE_RUN, **UNREACHABLE, "quality": "0"}))
            desk.wait_for_console(r"^Started Game", 120)
            desk.pump(6)
            desk.screenshot(os.path.join(shots, "wave-desktop.png"))
            colours = desk.evaluate(CANVAS_COLOURS)
            check("the wave's canvas is drawn, not blank", (colours or 0) >= 100, f"{colours} colours")
            line = desk.wait_for_console(RESULT, 600)
            check("the autopilot wins wave 1", "result: Success" in line, line)
            native = native_result(game)
            check("the result line is the desktop build's", line == native, f"browser {line!r}, desktop {native!r}")
            # The coins were shown as won; the tab is closed at once (reloaded), its
            # IndexedDB copy never made.
            coins = stored_int(desk, "Currency")
            desk.remove_script_on_new_document(failing)
            desk.add_script_on_new_document(TEST_PAD)
            opened = desk.open(server.url + "?" + query(UNREACHABLE))
            desk.wait_for_console(r"^Adapter: TestNetwork is initialized", 120, start=opened)
            after = stored_int(desk, "Currency")
            check("the coins won are there after the tab is closed at once", coins is not None and coins > 0 and
                  after == coins, f"{coins} before, {after} after")
            # A controller through the browser, mapped as on the desktop: A presses
            # the focused Play.
            desk.wait_for_console(r"^Game controller connected: ", 10, start=opened)
            mark = len(desk.console)
            pressed = None
            for _ in range(5):
                desk.evaluate("pressPad(0, true)")
                desk.pump(0.3)
                desk.evaluate("pressPad(0, false)")
                try:
                    pressed = desk.wait_for_console(r"^Spawned Player", 3, start=mark)
                    break
                except TimeoutError:
                    pass
            check("a game controller's A starts the wave from the garage", pressed is not None)
            # The page's IndexedDB copy catches up: once it is done, the coins are
            # there without the copy kept at once.
            desk.evaluate("Module.dataFolderCopied()")
            desk.evaluate("(() => { for (const key of Object.keys(localStorage))"
                          " if (key.startsWith('deadaxle:kept:')) localStorage.removeItem(key); })()")
            opened = desk.open(server.url + "?" + query(UNREACHABLE))
            desk.wait_for_console(r"^Adapter: TestNetwork is initialized", 120, start=opened)
            from_indexeddb = stored_int(desk, "Currency")
            check("IndexedDB's copy of the store has the coins too", from_indexeddb == coins,
                  f"{coins} won, {from_indexeddb} in IndexedDB")
    finally:
        server.close()
    return len(failures)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
