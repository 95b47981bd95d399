#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Clicks and closes on a busy machine: counts what the application lost.

With every core kept busy by busy-looping processes of its own, it clicks the two mode tabs of one
simulator in turn, each click on the tab of the mode the window is not in, and then starts the
simulator again and again and closes its window once each time. A click whose mode switch is not
in the log within --click-seconds is lost; a close after which the process has not ended within
--close-seconds is lost. Nothing is ever sent twice. A simulator that does not come up (its output
says why) is counted apart and gets nothing sent. It prints the counts and ends with status 1 when
anything was lost or a start failed.

  stress.py --sim PATH [--clicks N] [--closes N] [--hogs N] [--artifacts DIR]

The waits for a window to appear grow with GLOWSTACK_E2E_TIMEOUT_SCALE, as in the suite; the two
limits that define a loss do not.
"""
import argparse
import fcntl
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import harness as e2e


class StressRun(e2e.Run):
    """The machinery of one count: harness.Run, the busy loops beside the application, and the
    simulators started one after another."""

    def __init__(self, args):
        super().__init__(args.sim, None, tempfile.mkdtemp(prefix="glowstack-stress-"), args.artifacts,
                         stale_folders=r"home-.*|sim\d+-state", stale_files=r"sim\d+\.out|jackd\.log")
        self.hogs = []
        self.runs = 0

    def set_up(self, hogs):
        super().set_up()
        # Busy loops at the same priority as the application: the message thread waits for a core.
        self.hogs = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(hogs)]

    def tear_down(self):
        for hog in self.hogs:
            hog.kill()
            hog.wait()
        super().tear_down()

    def start_sim(self):
        """A new simulator with a home of its own, its window up and the Launchpad taken over."""
        self.wait_until_alone()
        home = self.new_home()
        self.runs += 1
        sim = e2e.Sim(self, "sim%d" % self.runs, home)
        try:
            sim.wait_for_takeover()
        except e2e.CaseFailure:
            sim.kill()
            raise
        return sim


def current_mode(sim):
    """The mode of the last switch in the log; Audio before any (the app starts in Audio mode)."""
    switches = [e for e in sim.log_entries() if e.startswith("MODE SWITCH ")]
    return "DAW" if switches and switches[-1].endswith(" DAW") else "Audio"


def wait_until(predicate, seconds):
    """Polls predicate until it holds (True) or the seconds pass (False)."""
    deadline = time.monotonic() + seconds
    while not predicate():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


def stress_clicks(sim, clicks, limit):
    """Clicks the tab of the other mode, clicks times; returns (sent, lost, times to the switch).
    Stops early when the simulator ends by itself (its output says why)."""
    lost, took = [], []
    for number in range(1, clicks + 1):
        if sim.process.poll() is not None:
            print("stress: the simulator ended with status %s before click %d; see %s"
                  % (sim.process.returncode, number, sim.output_path), flush=True)
            return number - 1, lost, took
        mode = current_mode(sim)
        target = "Audio" if mode == "DAW" else "DAW"
        switches = e2e.mode_switches(sim, target)
        clicked = time.monotonic()
        sim.click(*(e2e.AUDIO_TAB_CENTRE if target == "Audio" else e2e.MCU_TAB_CENTRE))
        if wait_until(lambda: e2e.mode_switches(sim, target) > switches, limit):
            took.append(time.monotonic() - clicked)
        else:
            lost.append(number)
            print("stress: click %d (to %s mode) lost: no mode switch within %.0f s" % (number, target, limit), flush=True)
            if len(lost) == 1:
                print("   " + sim.describe().replace("\n", "\n   "), flush=True)
    return clicks, lost, took


def stress_close(sim, limit):
    """Closes the window once; returns the seconds until the process ended, None when it did not."""
    sent = time.monotonic()
    sim.suite.display.close_window(sim.window)
    try:
        sim.process.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        sim.kill()
        return None
    sim.kill()
    return time.monotonic() - sent


def summary(what, sent, lost, took):
    line = "stress: %s: %d sent, %d lost" % (what, sent, len(lost))
    if took:
        line += "; to the effect: median %.2f s, slowest %.2f s" % (statistics.median(took), max(took))
    return line


def main():
    parser = argparse.ArgumentParser(description="Glowstack clicks and closes on a busy machine")
    parser.add_argument("--sim", required=True, help="the glowstack-sim executable")
    parser.add_argument("--clicks", type=int, default=200, help="clicks on the mode tabs (default 200)")
    parser.add_argument("--closes", type=int, default=50, help="starts and closes of the simulator (default 50)")
    parser.add_argument("--hogs", type=int, default=os.cpu_count(), help="busy-looping processes (default: one a core)")
    parser.add_argument("--click-seconds", type=float, default=10, help="a click without effect this long is lost")
    parser.add_argument("--close-seconds", type=float, default=10, help="a close without the process ending this long is lost")
    parser.add_argument("--artifacts", help="folder for each run's files (default: a temporary one)")
    args = parser.parse_args()

    # The application runs once per machine: stress runs and suites take turns.
    with open(e2e.SUITE_LOCK, "a") as suite_lock:
        fcntl.flock(suite_lock, fcntl.LOCK_EX)
        run = StressRun(args)
        lost_clicks, click_times, lost_closes, close_times, failed_starts = [], [], [], [], []
        clicks_sent = 0

        def start(number):
            """A simulator taken over, or None when it did not come up, which is counted apart."""
            try:
                return run.start_sim()
            except e2e.CaseFailure as failure:
                failed_starts.append(number)
                print("stress: start %d failed (see %s): %s" % (number, os.path.join(run.artifacts, "sim%d.out" % run.runs),
                                                                 str(failure).replace("\n", "\n   ")), flush=True)
                return None

        try:
            run.set_up(args.hogs)
            print("stress: %s, %d busy loops, display %s, JACK server %s"
                  % (args.sim, args.hogs, run.display.name, run.jack.server), flush=True)
            started = time.monotonic()
            sim = start(0) if args.clicks else None
            if sim:
                clicks_sent, lost_clicks, click_times = stress_clicks(sim, args.clicks, args.click_seconds)
                sim.kill()
            for number in range(1, args.closes + 1):
                sim = start(number)
                if sim is None:
                    continue
                took = stress_close(sim, args.close_seconds)
                if took is None:
                    lost_closes.append(number)
                    print("stress: close %d lost: the simulator still ran %.0f s after its window was closed"
                          % (number, args.close_seconds), flush=True)
                else:
                    close_times.append(took)
            print("stress: done in %.0f s" % (time.monotonic() - started))
        finally:
            run.tear_down()

    if failed_starts:
        print("stress: %d starts of the simulator failed (%s; 0 is the one for the clicks): nothing was sent to them"
              % (len(failed_starts), ", ".join(map(str, failed_starts))))
    closes_sent = args.closes - len([n for n in failed_starts if n])
    print(summary("clicks", clicks_sent, lost_clicks, click_times))
    print(summary("closes", closes_sent, lost_closes, close_times))
    return 1 if lost_clicks or lost_closes or failed_starts or clicks_sent < args.clicks else 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
