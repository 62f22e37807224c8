#!/usr/bin/env python3
"""Start-up and memory of the real program on the demo service, as a user meets it.

Each run starts the installed program under a private Xvfb (Mesa software GL) with a fresh home and
its own session bus, and records:
  - login:   the time until the login window is mapped, and the memory SETTLE seconds later;
  - signin:  the user signs in to the demo (typed into the login window, Return in the password field);
             the time from the Return to the main window mapped, and the memory SETTLE seconds later;
  - call:    right after that sample, the user dials a number in the main window's search field and presses Return; the
             time to the call window mapped, and the memory SETTLE seconds later.
Memory is the program's process tree: RSS, PSS, anonymous memory and threads. Prints one line per
phase with the medians over the runs (the first run warms the disk cache and is not counted).

usage: bench_start_memory.py [--runs N] [--settle S] [--json FILE] [--mappings DIR] [PROGRAM]
PROGRAM defaults to build/release/bin/zarn. Needs Xvfb, xdotool and dbus-daemon.
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

LOGIN_URL = "https://demo.zarn.example/dm"
USER = "demo@zarn.example"
PASSWORD = "demo"
# The demo's number of the front desk; the call window is named after the party.
DIAL = "+49 30 5550100"
CALL_WINDOW = "Front Desk"

# Where the user clicks, relative to each window's top-left corner.
LOGIN_URL_FIELD = (140, 121)
LOGIN_USER_FIELD = (120, 168)
LOGIN_PASSWORD_FIELD = (120, 198)
SEARCH_FIELD = (146, 38)
POLL_S = 0.02
TIMEOUT_S = 60.0


class BenchError(Exception):
    pass


def process_tree(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
            parent = int(stat[stat.rindex(")") + 2:].split()[1])
        except (OSError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    tree, stack = [], [pid]
    while stack:
        p = stack.pop()
        tree.append(p)
        stack.extend(children.get(p, []))
    return tree


def mappings(pid):
    """Resident kB per mapped file (anonymous memory as "[anon]", "[heap]", ...), largest first."""
    sizes, name = {}, None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if "-" in fields[0] and len(fields) >= 5 and ":" in fields[3]:
                name = fields[5] if len(fields) > 5 else "[anon]"
            elif fields[0] == "Rss:":
                sizes[name] = sizes.get(name, 0) + int(fields[1])
    return sorted(sizes.items(), key=lambda item: -item[1])


def memory(pid):
    total = {"rss_kb": 0, "pss_kb": 0, "anon_kb": 0, "threads": 0, "processes": 0}
    for p in process_tree(pid):
        try:
            with open(f"/proc/{p}/status") as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
            with open(f"/proc/{p}/smaps_rollup") as f:
                pss = next(int(line.split()[1]) for line in f if line.startswith("Pss:"))
        except (OSError, StopIteration):
            continue
        total["rss_kb"] += int(status["VmRSS"].split()[0])
        total["anon_kb"] += int(status["RssAnon"].split()[0])
        total["threads"] += int(status["Threads"])
        total["pss_kb"] += pss
        total["processes"] += 1
    return total


class Display:
    """A private Xvfb for the whole benchmark."""

    def __init__(self):
        number = next(n for n in range(70, 120)
                      if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"))
        self.name = f":{number}"
        self.server = subprocess.Popen(["Xvfb", self.name, "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.exists(f"/tmp/.X11-unix/X{number}"):
            if time.monotonic() > deadline:
                raise BenchError("Xvfb did not start")
            time.sleep(0.05)
        self.env = {"DISPLAY": self.name, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        return result.stdout.split("\n") if result.returncode == 0 else []

    def windows(self, pid):
        return {w for w in self.xdotool("search", "--onlyvisible", "--pid", str(pid)) if w}

    def window_name(self, window):
        lines = self.xdotool("getwindowname", window)
        return lines[0] if lines else ""

    def click(self, window, position):
        self.xdotool("mousemove", "--window", window, str(position[0]), str(position[1]), "click", "1")
        time.sleep(0.2)

    def type(self, text):
        self.xdotool("type", "--delay", "10", text)

    def close(self):
        self.server.terminate()
        self.server.wait()


def wait_for_window(display, program, accept, what):
    deadline = time.monotonic() + TIMEOUT_S
    while time.monotonic() < deadline:
        if program.poll() is not None:
            raise BenchError(f"the program ended (exit code {program.returncode}) before {what}")
        for window in display.windows(program.pid):
            if accept(window):
                return window, time.monotonic()
        time.sleep(POLL_S)
    raise BenchError(f"no {what} after {TIMEOUT_S:.0f} s")


def settle_and_sample(program, since, settle, mappings_path):
    delay = since + settle - time.monotonic()
    if delay > 0:
        time.sleep(delay)
    if program.poll() is not None:
        raise BenchError(f"the program ended (exit code {program.returncode})")
    if mappings_path:
        with open(mappings_path, "w") as f:
            f.writelines(f"{kb / 1024:8.1f} MiB  {name}\n" for name, kb in mappings(program.pid))
    return memory(program.pid)


class Program:
    """The installed program started as a user meets it: a fresh home, its own session bus."""

    def __init__(self, display, executable, log_path, prefix=()):
        self.home = tempfile.mkdtemp(prefix="bench-zarn-")
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DBUS_", "QT_", "QML", "KDE"))}
        env.update(HOME=self.home, DISPLAY=display.name, XDG_RUNTIME_DIR=runtime, LIBGL_ALWAYS_SOFTWARE="1",
                   LANG="C.UTF-8", LC_ALL="C.UTF-8")
        if os.geteuid() == 0:
            # The web engine's sandbox refuses to start as root; a page opened by mistake would end the run.
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             env=env, capture_output=True, text=True, cwd=self.home, check=True)
        bus_address, bus_pid = bus.stdout.split()[:2]
        self.bus_pid = int(bus_pid)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus_address
        self.log = open(log_path, "w")
        self.started = time.monotonic()
        # prefix: a command that runs the program (taskset, say) and becomes it.
        self.process = subprocess.Popen([*prefix, executable], env=env, cwd=self.home, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT)

    def sign_in(self, display, login):
        """Types the demo's account into the login window and signs in; the main window and the time
        of the sign-in."""
        app_name = display.window_name(login)
        display.click(login, LOGIN_URL_FIELD)
        display.type(LOGIN_URL)
        display.click(login, LOGIN_USER_FIELD)
        display.type(USER)
        display.click(login, LOGIN_PASSWORD_FIELD)
        display.type(PASSWORD)
        # Return in the password field signs in, wherever the form puts its button.
        clicked = time.monotonic()
        display.xdotool("key", "Return")
        main, shown = wait_for_window(
            display, self.process, lambda w: w != login and display.window_name(w) == app_name, "main window")
        return main, shown, clicked

    def end(self):
        victims = process_tree(self.process.pid) + process_tree(self.bus_pid)
        for p in victims:
            try:
                os.kill(p, signal.SIGTERM)
            except ProcessLookupError:
                pass
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)


def run_once(display, executable, settle, log_path, mappings_dir):
    result = {}
    program = Program(display, executable, log_path)

    def sample(phase, since):
        path = os.path.join(mappings_dir, f"{phase}.txt") if mappings_dir else None
        return settle_and_sample(program.process, since, settle, path)

    try:
        login, shown = wait_for_window(display, program.process, lambda w: True, "login window")
        result["login"] = {"window_s": shown - program.started, **sample("login", shown)}
        main, shown, clicked = program.sign_in(display, login)
        result["signin"] = {"window_s": shown - clicked, **sample("signin", shown)}

        # The demo's presence requests (6 s and 9 s after sign-in) open while the number is typed or the
        # call starts; they leave the keyboard where it is, else no call window comes.
        display.click(main, SEARCH_FIELD)
        display.type(DIAL)
        time.sleep(0.3)
        pressed = time.monotonic()
        display.xdotool("key", "Return")
        _, shown = wait_for_window(
            display, program.process, lambda w: display.window_name(w) == CALL_WINDOW, "call window")
        result["call"] = {"window_s": shown - pressed, **sample("call", shown)}
    finally:
        program.end()
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", nargs="?", default="build/release/bin/zarn")
    parser.add_argument("--runs", type=int, default=5, help="counted runs (after one warm-up run)")
    parser.add_argument("--settle", type=float, default=5.0, help="seconds from a window mapped to its sample")
    parser.add_argument("--json", help="write every run's figures to this file")
    parser.add_argument("--mappings", metavar="DIR",
                        help="write the resident memory per mapping of the program at each phase of the last run")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "dbus-daemon"):
        if not shutil.which(tool):
            sys.exit(f"bench_start_memory: {tool} is missing")
    executable = os.path.abspath(args.program)
    if not os.access(executable, os.X_OK):
        sys.exit(f"bench_start_memory: {executable} is not a program")

    if args.mappings:
        os.makedirs(args.mappings, exist_ok=True)
    display = Display()
    runs = []
    try:
        for index in range(args.runs + 1):
            log_path = os.path.join(tempfile.gettempdir(), f"bench_start_memory-{index}.log")
            try:
                last = index == args.runs
                runs.append(run_once(display, executable, args.settle, log_path, args.mappings if last else None))
            except BenchError as error:
                sys.exit(f"bench_start_memory: run {index}: {error} (program output: {log_path})")
            time.sleep(1)
    finally:
        display.close()
    counted = runs[1:] or runs
    if args.json:
        with open(args.json, "w") as f:
            json.dump(runs, f, indent=1)
    for phase in ("login", "signin", "call"):
        median = lambda key: statistics.median(run[phase][key] for run in counted)
        print(f"bench_start_memory: phase={phase} runs={len(counted)} window_s={median('window_s'):.3f}"
              f" rss_mib={median('rss_kb') / 1024:.1f} pss_mib={median('pss_kb') / 1024:.1f}"
              f" anon_mib={median('anon_kb') / 1024:.1f} threads={median('threads'):.0f}"
              f" processes={median('processes'):.0f}")


if __name__ == "__main__":
    main()
