#!/usr/bin/env python3
"""Keys typed into a chat that has just opened, with real X input, on a few busy cores.

The whole-program tests type through Qt's key events; this types as a user does, through the X server
and a window manager, so that a key lost below Qt (while the window is mapped and gets the focus, while
its chat page loads in the web engine's processes) shows too. Each run starts the installed program as
bench_start_memory.py does (private Xvfb, fresh home, own session bus), here with a window manager and
pinned to CORES with LOAD busy loops on the same cores, signs in to the demo, opens a chat with Ada
Lovelace by keyboard (Tab to her row, Ctrl+Tab to the bottom bar's chat button, Space), and as soon as
the chat's window is mapped (or AFTER seconds later) types TEXT and Return with DELAY ms between keys.
The run counts as kept when the chat history of the program's home holds TEXT as sent, whole.
Prints one line per run (when the window came, when the keys were typed, what was sent, the windows
that had the X focus) and the number of runs that lost keys; exits with 3 when any did.

usage: bench_chat_typing.py [--runs N] [--cores LIST] [--load N] [--delay MS] [--after S[,S...]]
                            [--wm PROGRAM] [PROGRAM]
PROGRAM defaults to build/release/bin/zarn. Needs Xvfb, xdotool, dbus-daemon, taskset and a window
manager (openbox by default).
"""

import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_start_memory import BenchError, Display, Program, wait_for_window  # noqa: E402

CHAT_WINDOW = "Ada Lovelace"
# After sign-in: the first row of the favourites is the user, the second Ada; Ctrl+Tab leaves the
# list for the selected contact's buttons, the first of which is the chat.
OPEN_CHAT = [("key", "Tab"), ("key", "Tab"), ("ctrl", "Tab"), ("key", "space")]
OPEN_AFTER_SIGN_IN_S = 2.0
SENT_TIMEOUT_S = 30.0


class FocusLog(threading.Thread):
    """The windows that have the X focus, with the time each got it."""

    def __init__(self, display, since):
        super().__init__(daemon=True)
        self.display, self.since, self.stopped, self.changes = display, since, False, []

    def run(self):
        last = None
        while not self.stopped:
            lines = self.display.xdotool("getwindowfocus")
            window = lines[0] if lines else ""
            if window != last:
                name = self.display.window_name(window) if window else ""
                self.changes.append((round(time.monotonic() - self.since, 2), name))
                last = window
            time.sleep(0.01)


def sent_texts(home):
    """The chat messages the program keeps, with their direction, from its history database."""
    texts = []
    for folder, _, files in os.walk(home):
        if "comms.db" not in files:
            continue
        try:
            db = sqlite3.connect(f"file:{os.path.join(folder, 'comms.db')}?mode=ro", uri=True, timeout=2)
            texts += [row[0] for row in db.execute("SELECT text FROM chat_messages ORDER BY time_ms")]
            db.close()
        except sqlite3.Error:
            pass
    return texts


def press(display, step):
    kind, key = step
    if kind == "ctrl":
        # Control held first, as a hand does: sent in one burst by xdotool, Ctrl+Tab did not leave the list.
        display.xdotool("keydown", "Control_L")
        time.sleep(0.1)
        display.xdotool("key", key)
        time.sleep(0.1)
        display.xdotool("keyup", "Control_L")
    else:
        display.xdotool("key", key)
    time.sleep(0.3)


def run_once(display, args, after, log_path):
    program = Program(display, args.program, log_path, prefix=["taskset", "-c", args.cores])
    load = []
    result = {}
    try:
        load = [subprocess.Popen(["taskset", "-c", args.cores, "sh", "-c", "while :; do :; done"])
                for _ in range(args.load)]
        login, _ = wait_for_window(display, program.process, lambda w: True, "login window")
        main, _, _ = program.sign_in(display, login)
        time.sleep(OPEN_AFTER_SIGN_IN_S)
        # The pointer away from the rows: a hovered row must not be mistaken for the selection.
        display.xdotool("mousemove", "0", "0")
        before = display.windows(program.process.pid)
        started = time.monotonic()
        focus = FocusLog(display, started)
        focus.start()
        for step in OPEN_CHAT:
            press(display, step)
        _, shown = wait_for_window(
            display, program.process, lambda w: w not in before and CHAT_WINDOW in display.window_name(w),
            "chat window")
        time.sleep(after)
        typed = time.monotonic()
        display.xdotool("type", "--delay", str(args.delay), args.text)
        display.xdotool("key", "Return")
        deadline = time.monotonic() + SENT_TIMEOUT_S
        while args.text not in sent_texts(program.home) and time.monotonic() < deadline:
            time.sleep(0.2)
        focus.stopped = True
        focus.join()
        result = {"window_s": round(shown - started, 2), "typed_s": round(typed - started, 2),
                  "kept": args.text in sent_texts(program.home), "sent": sent_texts(program.home),
                  "focus": focus.changes}
    finally:
        program.end()
        for p in load:
            p.terminate()
            p.wait()
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program", nargs="?", default="build/release/bin/zarn")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--cores", default="0,1", help="the cores the program and the load run on")
    parser.add_argument("--load", type=int, default=2, help="busy loops beside the program")
    parser.add_argument("--delay", type=int, default=100, help="ms between typed keys")
    parser.add_argument("--after", default="0", help="s from the window mapped to the first key; a list cycles")
    parser.add_argument("--wm", default="openbox")
    parser.add_argument("--text", default="timing is everything in a chat")
    parser.add_argument("--logs", default="", help="a folder for the program's output of each run")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "dbus-daemon", "taskset", args.wm):
        if not shutil.which(tool):
            print(f"bench_chat_typing: {tool} missing (apt-get install -y xvfb xdotool dbus-x11 openbox)")
            return 2
    args.program = os.path.abspath(args.program)
    afters = [float(a) for a in args.after.split(",")]
    if args.logs:
        os.makedirs(args.logs, exist_ok=True)
    display = Display()
    wm = subprocess.Popen([args.wm], env=display.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    lost = 0
    try:
        time.sleep(1.0)
        for run in range(args.runs):
            log_path = os.path.join(args.logs, f"run{run}.log") if args.logs else os.devnull
            try:
                result = run_once(display, args, afters[run % len(afters)], log_path)
            except BenchError as e:
                result = {"error": str(e)}
            if not result.get("kept"):
                lost += 1
            print(f"run {run}: {result}", flush=True)
    finally:
        wm.terminate()
        wm.wait()
        display.close()
    print(f"keys lost in {lost} of {args.runs} runs")
    return 3 if lost else 0


if __name__ == "__main__":
    sys.exit(main())
