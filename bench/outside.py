#!/usr/bin/env python3
"""The built program measured from outside, as a user meets it: a store of N incidents in folders of
its own, the dashboard under Xvfb (openbox, no session bus), driven with xdotool; the main thread's
CPU read from /proc/PID/task/PID/schedstat every quarter millisecond around each action.

    python3 bench/outside.py build/src/shell/grumblix [--incidents 100000] [--rounds 5]
                             [--actions firstlog,switch,search,log,idle]

For each action it prints the median over the rounds of the main thread's CPU time (`cpu_ms`), of
its longest unbroken busy stretch (`longest_ms`: consecutive samples in which the thread ran for at
least half the wall time), and, for a typed word, the time from the last key until the main thread
is done (`settled_ms`). With 0 incidents the same actions give the floor. Resident memory is read
at the end with the history page open. Needs Xvfb, openbox, xdotool and xdpyinfo.
"""
import argparse
import os
import signal
import random
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import uuid

APPS = ["Visual Studio Code", "Slack", "Google Chrome", "Terminal", "Outlook", "Zoom", "Figma"]
KEYS = ["meeting", "email", "build", "code", "people", "bug", "management", "production"]
NOTES = ["standup ran long", "the build again", "who scheduled this", "prod is on fire"]
PAGES = ["overview", "history", "report", "achievements", "triggers", "settings"]


def write_store(path, count):
    """count incidents 631 s apart up to now, shaped like the benches' large model."""
    db = sqlite3.connect(path)
    db.executescript("""
        PRAGMA journal_mode = WAL;
        CREATE TABLE VorpEvent (uuid TEXT NOT NULL, timestamp REAL NOT NULL, appName TEXT,
            bundleIdentifier TEXT, triggerKey TEXT, note TEXT, sourceRaw TEXT NOT NULL);
        CREATE TABLE Trigger (key TEXT NOT NULL, name TEXT NOT NULL, emoji TEXT NOT NULL,
            sortOrder INTEGER NOT NULL, isBuiltIn INTEGER NOT NULL, isHidden INTEGER NOT NULL);
        PRAGMA user_version = 1;
    """)
    now = time.time()
    rng = random.Random(7)

    def rows():
        for i in range(count - 1, -1, -1):
            app = APPS[i % len(APPS)]
            yield (str(uuid.UUID(int=rng.getrandbits(128), version=4)), now - i * 631.0, app, app.lower(),
                   KEYS[i % len(KEYS)] if i % 5 else None, NOTES[i % len(NOTES)] if i % 7 == 0 else None,
                   "menuBar")

    db.executemany("INSERT INTO VorpEvent VALUES (?, ?, ?, ?, ?, ?, ?)", rows())
    db.commit()
    db.close()


class Sampler:
    """The main thread's CPU time, read every 0.25 ms while running."""

    def __init__(self, pid):
        self.fd = os.open(f"/proc/{pid}/task/{pid}/schedstat", os.O_RDONLY)
        self.samples = []
        self.running = False

    def cpu_ns(self):
        return int(os.pread(self.fd, 128, 0).split()[0])

    def start(self):
        self.samples = []
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        while self.running:
            self.samples.append((time.monotonic(), self.cpu_ns()))
            time.sleep(0.00025)

    def stop(self):
        self.running = False
        self.thread.join()
        return self.samples


def analyse(samples, since=None, until=None):
    """CPU ms, the longest busy stretch (ms of CPU) and the end of the last stretch of 3 ms or more
    between the two times.

    The kernel adds to a thread's run time when it leaves the CPU and at each scheduler tick, so the
    samples where the figure moved are the points to go by. A stretch goes on while the thread
    left the CPU for less than 3 ms between two of them (a reply of the X server, another thread
    taking the core): no frame could have been drawn in such a gap."""
    s = [x for x in samples if (since is None or x[0] >= since) and (until is None or x[0] <= until)]
    if len(s) < 2:
        return 0.0, 0.0, None
    points = [s[0]] + [b for a, b in zip(s, s[1:]) if b[1] != a[1]]
    longest = run = 0.0
    last_work = None
    for (t0, c0), (t1, c1) in zip(points, points[1:]):
        cpu = c1 - c0
        if (t1 - t0) * 1e9 - cpu < 3e6:
            run += cpu / 1e6
        else:
            # Idle first, then busy up to t1: a new stretch.
            run = cpu / 1e6
        longest = max(longest, run)
        # The end of real work, not of a caret's blink.
        if run >= 3:
            last_work = t1
    return (s[-1][1] - s[0][1]) / 1e6, longest, last_work


def wait_quiet(sampler, quiet_s=0.6, timeout_s=60):
    """Until the main thread has used under 4 ms of CPU in quiet_s (a text field's blinking caret
    takes about 1.5 ms a blink)."""
    end = time.monotonic() + timeout_s
    while time.monotonic() < end:
        a = sampler.cpu_ns()
        time.sleep(quiet_s)
        if sampler.cpu_ns() - a < 4e6:
            return
    print("  (the main thread never went quiet)", file=sys.stderr)


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)


class Session:
    def __init__(self, binary, incidents):
        self.procs = []
        try:
            self._start(binary, incidents)
        except BaseException:
            self.close()
            raise

    def _start(self, binary, incidents):
        self.tmp = tempfile.TemporaryDirectory(prefix="grumblix-outside-")
        root = self.tmp.name
        env = dict(os.environ)
        for name, sub in [("HOME", ""), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "run")]:
            env[name] = os.path.join(root, sub)
            os.makedirs(env[name], exist_ok=True)
        os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
        os.makedirs(os.path.join(root, "config/Grumblix"))
        os.makedirs(os.path.join(root, "data/Grumblix"))
        with open(os.path.join(root, "config/Grumblix/Grumblix.conf"), "w") as conf:
            conf.write("[General]\nhasOnboarded=true\n")
        if incidents:
            write_store(os.path.join(root, "data/Grumblix/Grumblix.store"), incidents)
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent"
        env.pop("WAYLAND_DISPLAY", None)
        env["QT_QPA_PLATFORM"] = "xcb"
        # The server picks a free display itself: another session may be starting beside this one.
        read_end, write_end = os.pipe()
        self.procs.append(subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1366x768x24",
                                            "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_end)
        with os.fdopen(read_end) as chosen:
            display = chosen.readline().strip()
        env["DISPLAY"] = f":{display}"
        os.environ["DISPLAY"] = env["DISPLAY"]
        self.env = env
        self.procs.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
        time.sleep(0.5)
        self.binary = binary
        self.app = subprocess.Popen([binary, "--dashboard", "--tab=overview"], env=env,
                                    stdout=subprocess.DEVNULL, stderr=open(os.path.join(root, "gx.log"), "w"))
        self.procs.append(self.app)
        out = subprocess.run(["xdotool", "search", "--sync", "--name", "^Grumblix$"], capture_output=True,
                             text=True, timeout=120).stdout.split()
        self.window = out[-1]
        xdo("windowmove", self.window, "0", "0")
        xdo("windowsize", self.window, "1280", "740")
        self.sampler = Sampler(self.app.pid)
        wait_quiet(self.sampler, 1.0)

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
        if hasattr(self, "tmp"):
            self.tmp.cleanup()

    def geometry(self):
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window], capture_output=True,
                             text=True).stdout
        g = dict(line.split("=") for line in out.split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def click(self, x, y):
        # Screen coordinates: the window is moved to the top left corner, where its menu bar is at 0.
        xdo("mousemove", str(x), str(y), "click", "1")

    @staticmethod
    def page_point(page):
        # The sidebar's rows, one every 39 from the first at 132.
        return 100, 132 + PAGES.index(page) * 39

    def measure(self, act, settle=0.6):
        wait_quiet(self.sampler, 0.3)
        self.sampler.start()
        t = time.monotonic()
        act()
        time.sleep(0.05)
        wait_quiet(self.sampler, settle)
        samples = self.sampler.stop()
        cpu, longest, _ = analyse(samples, since=t - 0.001)
        return cpu, longest


def median_row(name, rows):
    cols = list(zip(*rows))
    print(f"  {name:<34}" + "  ".join(f"{label} {statistics.median(c):7.1f}"
                                       for label, c in zip(["cpu_ms", "longest_ms", "settled_ms"], cols)))
    sys.stdout.flush()


def main():
    # Ended from outside, the session still takes down what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--incidents", type=int, default=100000)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--actions", default="firstlog,switch,search,log,idle")
    args = ap.parse_args()
    actions = args.actions.split(",")
    print(f"{args.incidents} incidents, {args.rounds} rounds, {os.cpu_count()} CPUs")
    s = Session(os.path.abspath(args.binary), args.incidents)
    try:
        current = "overview"

        def go(page):
            nonlocal current
            s.click(*s.page_point(page))
            current = page

        if "firstlog" in actions:
            # Once per start: the checks after the first log count what nothing counted before.
            xdo("mousemove", "1300", "740")
            cpu, longest = s.measure(lambda: subprocess.run([s.binary, "grumblix://log?source=url"], env=s.env,
                                                            stdout=subprocess.DEVNULL,
                                                            stderr=subprocess.DEVNULL), settle=1.0)
            print(f"  {'first log after start (once)':<34}cpu_ms {cpu:7.1f}  longest_ms {longest:7.1f}")
            sys.stdout.flush()
        if "switch" in actions:
            for page in PAGES[1:]:
                to_rows, back_rows = [], []
                for _ in range(args.rounds):
                    to_rows.append(s.measure(lambda: go(page)))
                    back_rows.append(s.measure(lambda: go("overview")))
                median_row(f"switch overview -> {page}", to_rows)
                median_row(f"switch {page} -> overview", back_rows)
            for page in ["history", "report", "achievements", "triggers"]:
                rows, back = [], []
                go("settings")
                for _ in range(args.rounds):
                    wait_quiet(s.sampler, 0.3)
                    rows.append(s.measure(lambda: go(page)))
                    back.append(s.measure(lambda: go("settings")))
                median_row(f"switch settings -> {page}", rows)
                median_row(f"switch {page} -> settings", back)
        if "search" in actions:
            go("history")
            wait_quiet(s.sampler, 1.0)
            # The search field: the right end of the page header's row.
            field = (1130, 124)
            word = "standup"
            rows = []
            for _ in range(args.rounds):
                s.click(*field)
                xdo("key", "ctrl+a", "BackSpace")
                wait_quiet(s.sampler, 0.5)
                s.sampler.start()
                key_times = []
                for ch in word:
                    key_times.append(time.monotonic())
                    xdo("type", "--delay", "0", ch)
                    time.sleep(0.12)
                wait_quiet(s.sampler, 0.8)
                samples = s.sampler.stop()
                worst_key = 0.0
                for a, b in zip(key_times, key_times[1:] + [None]):
                    worst_key = max(worst_key, analyse(samples, a, b)[1])
                cpu_total = analyse(samples)[0]
                _, _, last = analyse(samples, key_times[-1])
                settled = ((last or key_times[-1]) - key_times[-1]) * 1000
                rows.append((cpu_total / len(word), worst_key, settled))
            median_row(f"search key (typing '{word}')", rows)
            xdo("key", "ctrl+a", "BackSpace")
            wait_quiet(s.sampler, 0.5)
        if "log" in actions:
            go("history")
            # The pointer away from where the toast comes, which stays while the pointer is on it.
            xdo("mousemove", "1300", "740")
            wait_quiet(s.sampler, 1.0)
            rows = []
            for _ in range(args.rounds):
                rows.append(s.measure(lambda: subprocess.run([s.binary, "grumblix://log?source=url"], env=s.env,
                                                             stdout=subprocess.DEVNULL,
                                                             stderr=subprocess.DEVNULL), settle=1.0))
            median_row("log with history open", rows)
        if "idle" in actions:
            go("overview")
            wait_quiet(s.sampler, 1.0)
            a = s.sampler.cpu_ns()
            w0 = int(open(f"/proc/{s.app.pid}/task/{s.app.pid}/schedstat").read().split()[2])
            time.sleep(60)
            w1 = int(open(f"/proc/{s.app.pid}/task/{s.app.pid}/schedstat").read().split()[2])
            print(f"  idle minute: cpu_ms {(s.sampler.cpu_ns() - a) / 1e6:.1f}  wake-ups {w1 - w0}")
        go("history")
        wait_quiet(s.sampler, 1.0)
        rss = [line for line in open(f"/proc/{s.app.pid}/status") if line.startswith("VmRSS")]
        print(f"  history open: {rss[0].strip()}")
    finally:
        s.close()


if __name__ == "__main__":
    main()
