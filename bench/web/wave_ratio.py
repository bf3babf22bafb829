"""The wave frame in the browser beside the native release build, in one run.

    bench/web/wave_ratio.py [--rounds N] [--zombies N] [--frames N] [--shots DIR]
                            [--app build/web/app] [--native build/release/app/deadaxle]

Both sides play the same seeded headless wave (the autopilot, a fixed frame time,
one thread, N walkers) and time the engine's frames while the wave is played, with
the same code (the game's --frame-times); the browser is Debian's Chromium,
headless, serving the web preset's page from 127.0.0.1. The rounds alternate
native and browser runs so that both see the same load; the figures are the
medians over the rounds, and the ratio is browser over native. The script also
opens the garage in a fresh browser and reports its first frame's time, and with
--shots saves screenshots of the garage and a wave in a desktop-sized (1280x720)
and a phone-sized (390x844, touch) window.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(root, "tests", "web"))
from devtools import Browser  # noqa: E402
from page_test import UNREACHABLE, Server, query  # noqa: E402

FIGURES = re.compile(r"Frame times: (\d+) zombies, (\d+) frames, mean ([\d.]+) ms, median ([\d.]+) ms, "
                     r"95th percentile ([\d.]+) ms")


def bench_options(zombies, frames):
    return {"headless": "", "autopilot": "", "seed": "1", "wave": "1", "fixed-dt": "0.02", "jobs": "1",
            "zombies": str(zombies), "frames": str(frames), "frame-times": "", **UNREACHABLE}


def figures(line):
    m = FIGURES.search(line or "")
    if not m:
        raise RuntimeError(f"no frame times in {line!r}")
    return {"zombies": int(m.group(1)), "frames": int(m.group(2)), "mean": float(m.group(3)),
            "median": float(m.group(4)), "p95": float(m.group(5))}


def native_run(game, options):
    with tempfile.TemporaryDirectory() as data:
        args = [game, "--data-dir", data]
        for name, value in options.items():
            args += [f"--{name}"] + ([value] if value else [])
        out = subprocess.run(args, capture_output=True, text=True, timeout=600).stdout
    return figures(next((line for line in out.splitlines() if "Frame times:" in line), None))


def browser_run(url, options):
    with Browser(width=640, height=360) as page:
        page.open(url + "?" + query(options))
        return figures(page.wait_for_console(r"^Frame times: ", 600))


def first_frame(url):
    with Browser(width=1280, height=720) as page:
        page.open(url + "?" + query(UNREACHABLE))
        line = page.wait_for_console(r"^First frame \d+ ms", 120)
        return int(re.search(r"(\d+) ms", line).group(1))


def shots(url, folder):
    os.makedirs(folder, exist_ok=True)
    wave = {"autopilot": "", "seed": "1", "wave": "1", "fixed-dt": "0.02", **UNREACHABLE}
    for name, width, height, touch in (("desktop", 1280, 720, False), ("phone", 390, 844, True)):
        with Browser(width=width, height=height, touch=touch) as page:
            page.open(url + "?" + query(UNREACHABLE))
            page.wait_for_console(r"^Adapter: TestNetwork is initialized", 120)
            page.pump(3)
            page.screenshot(os.path.join(folder, f"garage-{name}.png"))
            page.open(url + "?" + query(wave))
            page.wait_for_console(r"^Started Game", 120)
            page.pump(8)
            page.screenshot(os.path.join(folder, f"wave-{name}.png"))
            # The canvas itself, as the game drew it (not the page around it).
            data = page.evaluate("new Promise((done) => requestAnimationFrame(() =>"
                                 " done(document.getElementById('canvas').toDataURL('image/png'))))")
            if data and data.startswith("data:image/png;base64,"):
                import base64
                with open(os.path.join(folder, f"wave-{name}-canvas.png"), "wb") as f:
                    f.write(base64.b64decode(data.split(",", 1)[1]))
        print(f"screenshots of the {name} window in {folder}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--zombies", type=int, default=300)
    parser.add_argument("--frames", type=int, default=1200, help="frames of the run, the countdown's included")
    parser.add_argument("--app", default=os.path.join(root, "build", "web", "app"))
    parser.add_argument("--native", default=os.path.join(root, "build", "release", "app", "deadaxle"))
    parser.add_argument("--shots", help="save screenshots in this folder")
    args = parser.parse_args()
    for need, how in ((os.path.join(args.app, "deadaxle.wasm"), "cmake --workflow --preset web"),
                      (args.native, "cmake --workflow --preset release")):
        if not os.path.exists(need):
            sys.exit(f"{need} is missing: build it with {how}")
    server = Server(args.app)
    try:
        options = bench_options(args.zombies, args.frames)
        native, browser = [], []
        for round_ in range(args.rounds):
            native.append(native_run(args.native, options))
            browser.append(browser_run(server.url, options))
            print(f"round {round_ + 1}: native mean {native[-1]['mean']:.2f} ms, browser mean "
                  f"{browser[-1]['mean']:.2f} ms ({browser[-1]['frames']} wave frames, "
                  f"{browser[-1]['zombies']} zombies)", flush=True)
        print(f"{'wave frame':<14}{'mean':>10}{'median':>10}{'95th':>10}")
        for name, runs in (("native", native), ("browser", browser)):
            print(f"{name:<14}" + "".join(f"{statistics.median(r[k] for r in runs):>8.2f}ms"
                                          for k in ("mean", "median", "p95")))
        ratio = statistics.median(b["mean"] / n["mean"] for n, b in zip(native, browser))
        print(f"browser/native ratio of the mean wave frame at {args.zombies} zombies: {ratio:.2f} "
              f"({'within' if ratio <= 2 else 'NOT within'} 2x)")
        t0 = time.time()
        print(f"first frame of the garage from 127.0.0.1 in a fresh browser: {first_frame(server.url)} ms "
              f"after the page was opened ({time.time() - t0:.1f} s with the browser's start)")
        if args.shots:
            shots(server.url, args.shots)
    finally:
        server.close()


if __name__ == "__main__":
    main()
