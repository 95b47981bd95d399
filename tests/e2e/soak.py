#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Soak run: the simulator for a long stretch under a changing tone, driven as a user drives it.

The first half runs with no Launchpad chosen; at half time the Launchpad is chosen in the
editor's Launchpad selector (a click on the selector, a click on "Launchpad Mini MK3 (virtual)" in
its menu). Every 30 s a click on the other mode tab switches between the audio meter and the DAW
meter; while in DAW mode the DAW sends meter data. The tone restarts every 20 s with another
amplitude and frequency. Every 10 s the process's anonymous memory (what the app and the
simulator allocate), its resident memory and the size of its log are sampled.

Fails when the anonymous memory grows after warm-up by 1 MiB or more, or trends upwards by 1 MiB an
hour or more; when the resident memory grows after warm-up by more than its margin (it also holds
JACK's shared pages and the files read); when the log grows past its bound; when the emulator
reports a protocol error; or when the app does not end cleanly when its window is closed.

  soak.py --sim PATH --tone PATH [--minutes M] [--artifacts DIR]
"""

import argparse
import fcntl
import os
import sys
import tempfile
import time

import harness  # the end-to-end machinery: Xvfb, JACK, the simulator

SAMPLE_SECONDS = 10
MODE_SECONDS = 30
TONE_SECONDS = 20
WARM_UP_SECONDS = 120
# The scheduler cuts the log to 512 KiB about once a minute; a minute of this run adds far less.
LOG_BOUND_BYTES = 512 * 1024 + 64 * 1024
# Resident memory may move by allocator noise, not by a trend.
MEMORY_MARGIN_KIB = 4096
# What the app and the simulator allocate must stay flat: less than 1 MiB more in an hour.
ANONYMOUS_MARGIN_KIB = 1024
ANONYMOUS_TREND_KIB_PER_HOUR = 1024

# Window coordinates at the editor's size of 640 x 445.
LAUNCHPAD_SELECTOR = (96, 83)
LAUNCHPAD_MENU_ITEM = (127, 138)  # the second entry of the selector's menu, under the selector
AUDIO_TAB_CENTRE = (304, 18)
TONES = [(1.0, 440.0), (0.05, 1000.0), (0.5, 60.0), (0.0, 440.0), (0.2, 5000.0), (0.8, 220.0)]


class Context:
    """What harness.Sim expects of the run that owns it."""

    def __init__(self, sim_path, tone_path, artifacts):
        self.sim_path = sim_path
        self.tone_path = tone_path
        self.artifacts = artifacts
        self.case_dir = artifacts
        self.display = harness.Display()
        self.jack = harness.Jack(os.path.join(artifacts, "jackd.log"))

    def stop(self):
        self.jack.stop()
        self.display.stop()


class Tone:
    def __init__(self, context, amplitude, frequency):
        self.output = open(os.path.join(context.artifacts, "tone.out"), "a")
        self.process = harness.subprocess.Popen(
            [context.tone_path, "--amplitude", str(amplitude), "--frequency", str(frequency), "Glowstack:in_1", "Glowstack:in_2"],
            env=context.jack.env, stdout=harness.subprocess.PIPE, stderr=self.output, text=True)
        line = self.process.stdout.readline()
        if "playing" not in line:
            raise harness.CaseFailure("glowstack-tone did not start playing (it said %r)" % line)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.output.close()


def memory_kib(pid):
    """(resident, anonymous) KiB of the process, from /proc/PID/smaps_rollup."""
    fields = harness.smaps_rollup(pid)
    return fields["Rss"], fields["Anonymous"]


def log_bytes(sim):
    try:
        return os.path.getsize(os.path.join(sim.home, harness.LOG_RELATIVE))
    except FileNotFoundError:
        return 0


def choose_launchpad(sim):
    """As a user: open the Launchpad selector and pick the emulated device."""
    sim.click(*LAUNCHPAD_SELECTOR)
    time.sleep(0.5)  # the menu opens on the next message-loop turn; the wait below checks the outcome
    sim.click(*LAUNCHPAD_MENU_ITEM)
    harness.wait_for("the takeover after choosing the Launchpad in the selector",
                     lambda: any(e.startswith("Device change %s takeover triggered" % harness.ARROW) for e in sim.log_entries()),
                     10, sim.describe)


def run(context, minutes):
    home = tempfile.mkdtemp(prefix="home-", dir=context.artifacts)
    harness.write_jack_audio_setup(home)
    harness.write_mcu_port(home, harness.DAW_PORT)
    sim = harness.Sim(context, "soak", home, choose_launchpad=False)
    samples = []
    tone = None
    try:
        sim.wait_for_window()
        harness.wait_for("the application's JACK inputs",
                         lambda: {"Glowstack:in_1", "Glowstack:in_2"} <= set(context.jack.ports()), 10, sim.describe)
        duration = minutes * 60.0
        started = time.monotonic()
        next_sample = next_mode = next_tone = 0.0
        chosen = False
        daw_mode = False
        switches = 0
        tone_index = 0

        while True:
            elapsed = time.monotonic() - started
            if elapsed >= duration:
                break
            if sim.process.poll() is not None:
                raise harness.CaseFailure("the simulator ended with status %s after %.0f s" % (sim.process.returncode, elapsed))

            if elapsed >= next_tone:
                if tone:
                    tone.stop()
                amplitude, frequency = TONES[tone_index % len(TONES)]
                tone = Tone(context, amplitude, frequency)
                tone_index += 1
                next_tone += TONE_SECONDS

            if not chosen and elapsed >= duration / 2:
                choose_launchpad(sim)
                chosen = True
                sim.screenshot("soak-launchpad-chosen")

            if elapsed >= next_mode:
                if next_mode > 0:
                    sim.click(*(AUDIO_TAB_CENTRE if daw_mode else harness.MCU_TAB_CENTRE))
                    daw_mode = not daw_mode
                    switches += 1
                next_mode += MODE_SECONDS

            if daw_mode:
                strip_codes = [(int(elapsed * 3) + strip) % 14 for strip in range(8)]
                sim.send_from_daw(bytes(b for strip, code in enumerate(strip_codes) for b in (0xD0, (strip << 4) | code)))

            if elapsed >= next_sample:
                samples.append((elapsed,) + memory_kib(sim.process.pid) + (log_bytes(sim),))
                print("soak: %5.0f s  rss %7d KiB  anonymous %6d KiB  log %7d bytes  %s  %s"
                      % (elapsed, samples[-1][1], samples[-1][2], samples[-1][3],
                         "launchpad" if chosen else "no launchpad", "daw" if daw_mode else "audio"), flush=True)
                next_sample += SAMPLE_SECONDS

            time.sleep(0.25)

        if tone:
            tone.stop()
            tone = None
        view = sim.view()
        status = sim.close()
    finally:
        if tone:
            tone.stop()
        sim.kill()

    return judge(sim, samples, switches, view, status)


def judge(sim, samples, switches, view, status):
    failures = []
    entries = sim.log_entries()
    mode_lines = sum(1 for e in entries if e.startswith("MODE SWITCH %s " % harness.ARROW))
    after_warm_up = [s for s in samples if s[0] >= WARM_UP_SECONDS]

    def growth(column):
        """From the largest value in the minute after warm-up to the largest of the last two minutes."""
        reference = max(s[column] for s in after_warm_up if s[0] < WARM_UP_SECONDS + 60)
        return reference, max(s[column] for s in samples[-12:]) - reference

    rss_reference, rss_growth = growth(1)
    anonymous_reference, anonymous_growth = growth(2)
    slope = trend_kib_per_minute([s for s in samples if s[0] >= samples[-1][0] - 300])
    anonymous_trend = 60.0 * trend_kib_per_minute([(s[0], s[2]) for s in after_warm_up])
    largest_log = max(s[3] for s in samples)

    print("soak: rss first %d KiB, at warm-up end %d KiB, peak %d KiB, last %d KiB; growth after warm-up %+d KiB; "
          "trend over the last 5 minutes %+.1f KiB/min"
          % (samples[0][1], rss_reference, max(s[1] for s in samples), samples[-1][1], rss_growth, slope))
    print("soak: anonymous first %d KiB, at warm-up end %d KiB, peak %d KiB, last %d KiB; growth after warm-up "
          "%+d KiB; trend after warm-up %+.0f KiB/hour"
          % (samples[0][2], anonymous_reference, max(s[2] for s in samples), samples[-1][2], anonymous_growth,
             anonymous_trend))
    print("soak: log largest %d bytes (bound %d), last %d bytes; %d mode switches clicked, %d logged; "
          "emulator: %d messages, %d bytes, %d errors"
          % (largest_log, LOG_BOUND_BYTES, samples[-1][3], switches, mode_lines, view.messages, view.bytes, view.errors))

    if anonymous_growth >= ANONYMOUS_MARGIN_KIB:
        failures.append("anonymous memory grew by %d KiB after warm-up (allowed under %d KiB)"
                        % (anonymous_growth, ANONYMOUS_MARGIN_KIB))
    if anonymous_trend >= ANONYMOUS_TREND_KIB_PER_HOUR:
        failures.append("anonymous memory trends upwards by %.0f KiB an hour (allowed under %d KiB)"
                        % (anonymous_trend, ANONYMOUS_TREND_KIB_PER_HOUR))
    if rss_growth > MEMORY_MARGIN_KIB:
        failures.append("resident memory grew by %d KiB after warm-up (allowed %d KiB)" % (rss_growth, MEMORY_MARGIN_KIB))
    if largest_log > LOG_BOUND_BYTES:
        failures.append("the log reached %d bytes (bound %d)" % (largest_log, LOG_BOUND_BYTES))
    if mode_lines != switches:
        failures.append("%d mode switches clicked but %d logged" % (switches, mode_lines))
    if view.errors:
        failures.append("the emulator counted %d protocol errors" % view.errors)
    if view.messages == 0:
        failures.append("the Launchpad received nothing after it was chosen")
    if status != 0:
        failures.append("the simulator ended with status %s" % status)
    for failure in failures:
        print("soak: FAIL: " + failure)
    return 1 if failures else 0


def trend_kib_per_minute(samples):
    """Least-squares slope of the second column (KiB) over the first (seconds), per minute."""
    n = len(samples)
    mean_t = sum(s[0] for s in samples) / n
    mean_m = sum(s[1] for s in samples) / n
    var = sum((s[0] - mean_t) ** 2 for s in samples)
    cov = sum((s[0] - mean_t) * (s[1] - mean_m) for s in samples)
    return 60.0 * cov / var if var else 0.0


def main():
    parser = argparse.ArgumentParser(description="Glowstack soak run")
    parser.add_argument("--sim", required=True, help="the glowstack-sim executable")
    parser.add_argument("--tone", required=True, help="the glowstack-tone executable")
    parser.add_argument("--minutes", type=float, default=10.0)
    parser.add_argument("--artifacts", help="folder for the run's files (default: a new temporary folder)")
    args = parser.parse_args()
    if args.minutes * 60 < WARM_UP_SECONDS + 120:
        parser.error("the run must last at least %d s: warm-up, a reference minute and a final minute" % (WARM_UP_SECONDS + 120))
    artifacts = args.artifacts or tempfile.mkdtemp(prefix="glowstack-soak-")
    os.makedirs(artifacts, exist_ok=True)
    print("soak: %.0f minutes, files in %s" % (args.minutes, artifacts), flush=True)

    # The application runs once per machine: end-to-end suites wait for this run, and it for them.
    with open(harness.SUITE_LOCK, "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        harness.wait_for("no other Glowstack to run on this machine", harness.app_lock_free, 120)
        context = Context(args.sim, args.tone, artifacts)
        try:
            return run(context, args.minutes)
        except harness.CaseFailure as failure:
            print("soak: FAIL: %s" % failure)
            return 1
        finally:
            context.stop()


if __name__ == "__main__":
    harness.signal.signal(harness.signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
