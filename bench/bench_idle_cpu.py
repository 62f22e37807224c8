#!/usr/bin/env python3
"""Processor time of the real program signed in to the demo and left alone.

Each run starts the installed program under a private Xvfb as bench_start_memory.py does (a fresh home,
its own session bus), signs in to the demo through the login window, touches nothing for SETTLE seconds
(long enough for the demo's first-sign-in events to have come and gone: its presence requests, chats,
calls that ring and stop ringing, the offline spell), then measures over SECONDS:
  - cpu:  the processor time of the program's process tree, as a share of one core;
  - main: the same of its main (GUI) thread alone;
  - wakes: the main thread's context switches per second (how often it woke up).
Prints one line per run and one with the medians; exits with 3 when the median cpu is at or above
BUDGET (per cent of one core). With --perf FILE the last run's main thread is recorded by perf over the
same seconds (perf report -i FILE shows where its time went).

usage: bench_idle_cpu.py [--runs N] [--settle S] [--seconds S] [--budget P] [--perf FILE] [PROGRAM]
PROGRAM defaults to build/release/bin/zarn. Needs Xvfb, xdotool and dbus-daemon.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_start_memory import BenchError, Display, Program, process_tree, wait_for_window  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def thread_times(pid, tid):
    """Processor ticks (user + system) and context switches of one thread."""
    with open(f"/proc/{pid}/task/{tid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    switches = 0
    with open(f"/proc/{pid}/task/{tid}/status") as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                switches += int(line.split()[1])
    return ticks, switches


def tree_ticks(pid):
    """Processor ticks of every thread of every process of the tree (those that ended are lost)."""
    total = 0
    for p in process_tree(pid):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            continue
    return total


def measure(program, seconds, perf_path):
    pid = program.process.pid
    perf = None
    if perf_path:
        perf = subprocess.Popen(["perf", "record", "-g", "-t", str(pid), "-o", perf_path, "--", "sleep",
                                 str(seconds)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    tree_before = tree_ticks(pid)
    main_before, switches_before = thread_times(pid, pid)
    started = time.monotonic()
    time.sleep(seconds)
    if program.process.poll() is not None:
        raise BenchError(f"the program ended (exit code {program.process.returncode})")
    elapsed = time.monotonic() - started
    tree_after = tree_ticks(pid)
    main_after, switches_after = thread_times(pid, pid)
    if perf:
        perf.wait()
    return {
        "cpu": 100.0 * (tree_after - tree_before) / TICKS / elapsed,
        "main": 100.0 * (main_after - main_before) / TICKS / elapsed,
        "wakes": (switches_after - switches_before) / elapsed,
    }


def run_once(display, executable, settle, seconds, log_path, perf_path):
    program = Program(display, executable, log_path)
    try:
        login, _ = wait_for_window(display, program.process, lambda w: True, "login window")
        _, _, clicked = program.sign_in(display, login)
        delay = clicked + settle - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        return measure(program, seconds, perf_path)
    finally:
        program.end()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", nargs="?", default="build/release/bin/zarn")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--settle", type=float, default=150.0, help="seconds from the click on Sign In")
    parser.add_argument("--seconds", type=float, default=60.0, help="seconds measured")
    parser.add_argument("--budget", type=float, default=1.0, help="per cent of one core")
    parser.add_argument("--perf", metavar="FILE", help="record the last run's main thread with perf")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "dbus-daemon") + (("perf",) if args.perf else ()):
        if not shutil.which(tool):
            sys.exit(f"bench_idle_cpu: {tool} is missing")
    executable = os.path.abspath(args.program)
    if not os.access(executable, os.X_OK):
        sys.exit(f"bench_idle_cpu: {executable} is not a program")

    display = Display()
    runs = []
    try:
        for index in range(args.runs):
            log_path = os.path.join(tempfile.gettempdir(), f"bench_idle_cpu-{index}.log")
            perf_path = args.perf if index == args.runs - 1 else None
            try:
                run = run_once(display, executable, args.settle, args.seconds, log_path, perf_path)
            except BenchError as error:
                sys.exit(f"bench_idle_cpu: run {index}: {error} (program output: {log_path})")
            load = os.getloadavg()[0]
            print(f"bench_idle_cpu: run={index} cpu_pct={run['cpu']:.2f} main_pct={run['main']:.2f}"
                  f" main_wakes_per_s={run['wakes']:.1f} load={load:.1f}", flush=True)
            runs.append(run)
    finally:
        display.close()
    median = {key: statistics.median(run[key] for run in runs) for key in ("cpu", "main", "wakes")}
    print(f"bench_idle_cpu: runs={len(runs)} seconds={args.seconds:.0f} cpu_pct={median['cpu']:.2f}"
          f" main_pct={median['main']:.2f} main_wakes_per_s={median['wakes']:.1f} budget_pct={args.budget:.1f}")
    if median["cpu"] >= args.budget:
        sys.exit(3)


if __name__ == "__main__":
    main()
