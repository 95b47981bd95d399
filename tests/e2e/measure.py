#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds, then prints the application's figures, the medians of several runs (not run by the tests).

Each run starts one JACK server (dummy backend, 48 kHz, 512 frames) and one Xvfb, and measures in turn:

- the simulator: time from process start to the first messages at the emulated Launchpad; the
  average CPU share of one core over a window of S seconds metering a 0 dBFS 1 kHz stereo tone with
  the window visible, the same with the window minimised, a moving meter (the tone swept between
  -48 and 0 dB three times a second, so that the pads change about ten times a second) and the input
  silent; memory, the private part (anonymous and private file-backed pages, what the process
  itself holds) beside the resident total, most of which is JACK's shared segment; LED bytes per
  second sent to the Launchpad;
- two references built from the same JUCE: glowstack-minimal-window, a window of the app's size
  that paints one colour, alone and with a JACK audio device like the app's;
- jkmeter, a native JACK meter from Debian, under the same three inputs.

The simulator's CPU figures are for the application's threads alone, without the threads the
simulator adds (the Launchpad's file writer and the pipe readers); each run also prints the
whole process. Below the table, the ratios the CPU goals are about: silent and minimised against the
minimal window with JACK, the steady tone and the moving meter against jkmeter.

By default it builds this checkout (GLOWSTACK_BUILD_DIR, or build/) first; --build-dir measures
what is built in another folder as it is, e.g. an older checkout's, so that two builds can be
measured back to back with the same script.

  scripts/measure [--seconds S] [--runs N] [--build-dir DIR]
"""

import argparse
import contextlib
import ctypes
import fcntl
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import types

import harness as e2e

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The threads the simulator adds: its Launchpad's file writer and its two named pipes' readers
# (commands and DAW bytes), which share one name.
SIMULATOR_THREADS = ("Launchpad files", "Pipe reader")
MINIMAL_WINDOW_TITLE = "^glowstack-minimal-window$"  # patterns for xdotool search --name
JKMETER_TITLE = "^jkmeter "  # "jkmeter   jkmeter-<version>"
JKMETER_INPUTS = ("jkmeter:in-1", "jkmeter:in-2")
GLOWSTACK_INPUTS = ("Glowstack:in_1", "Glowstack:in_2")

# The goals, as share of one core, in percent, and the others in their own units.
CPU_GOALS = {"steady": 2.0, "moving": 3.0, "silent": 2.0, "minimised": 2.0}
# The app's share against a reference's, ratios of medians: (reference, columns, at most). The
# references are not measured minimised; the minimal window draws nothing either way, so its figure
# under the same input, the steady tone, stands for it.
RATIO_GOALS = (("minimal JUCE window + JACK", ("silent", "minimised"), 1.2),
               ("jkmeter", ("steady", "moving"), 3.0))
REFERENCE_COLUMN = {"minimised": "steady"}
PRIVATE_MEMORY_GOAL_MIB = 20.0
START_UP_GOAL_MS = 400.0
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


def thread_ticks(pid):
    """CPU ticks (user + system) of every thread of the process, by thread name."""
    ticks = {}
    task_dir = "/proc/%d/task" % pid
    for tid in os.listdir(task_dir):
        try:
            with open(os.path.join(task_dir, tid, "comm")) as f:
                name = f.read().strip()
            with open(os.path.join(task_dir, tid, "stat")) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except FileNotFoundError:
            continue
        ticks[(tid, name)] = int(fields[11]) + int(fields[12])
    return ticks


def cpu_share(pid, seconds):
    """(whole process, application threads only) as percent of one core over the interval."""
    before = thread_ticks(pid)
    start = time.monotonic()
    time.sleep(seconds)
    after = thread_ticks(pid)
    elapsed = time.monotonic() - start
    used = {key: value - before.get(key, 0) for key, value in after.items()}
    whole = sum(used.values())
    app = sum(v for (tid, name), v in used.items() if name not in SIMULATOR_THREADS)
    scale = 100.0 / (TICKS_PER_SECOND * elapsed)
    return whole * scale, app * scale


def peak_resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def memory_kib(pid):
    """Private, anonymous and resident KiB from /proc/PID/smaps_rollup."""
    fields = e2e.smaps_rollup(pid)
    private = fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0)
    return private, fields.get("Anonymous", 0), fields.get("Rss", 0)


def set_minimised(display, window, minimised):
    """What a window manager does when it iconifies a window or restores it: WM_STATE of type
    WM_STATE, Iconic (3) or Normal (1)."""
    x11 = display.x11
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    wm_state = x11.XInternAtom(display.connection, b"WM_STATE", 0)
    data = (ctypes.c_long * 2)(3 if minimised else 1, 0)
    x11.XChangeProperty(display.connection, window, wm_state, wm_state, 32, 0, data, 2)  # PropModeReplace
    x11.XFlush(display.connection)


@contextlib.contextmanager
def playing(context, kind, targets):
    """The input for one window: "steady" (a 0 dBFS tone), "moving" (the tone swept between -48 and
    0 dB three times a second) or "silent" (nothing plays)."""
    process = None
    if kind != "silent":
        sweep = ["--sweep", "-48", "3"] if kind == "moving" else []
        process = subprocess.Popen([context.tone_path] + sweep + list(targets), env=context.jack.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if "playing" not in process.stdout.readline():
            process.kill()
            raise RuntimeError("glowstack-tone did not start playing into %s" % ", ".join(targets))
    try:
        time.sleep(1.0)
        yield
    finally:
        if process:
            process.terminate()
            process.wait(timeout=10)


def led_bytes(sim):
    view = sim.view()
    return view.bytes if view else 0


def window_of(context, title):
    return e2e.wait_for("the window " + title, lambda: context.display.visible_windows(title), 20)[0]


def end(process, context, window):
    """Closes the window as a user does; kills the process if it does not end."""
    if window is not None:
        context.display.close_window(window)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def measure_glowstack(context, seconds):
    figures = {}
    home = tempfile.mkdtemp(prefix="home-", dir=context.case_dir)
    e2e.write_jack_audio_setup(home)
    sim = e2e.Sim(context, "measure", home)
    try:
        sim.wait_for_takeover()
        e2e.wait_for("the application's JACK inputs", lambda: set(GLOWSTACK_INPUTS) <= set(context.jack.ports()), 10)

        with open(os.path.join(sim.state_dir, "launchpad.midi")) as f:
            lines = [line.split(" ", 1) for line in f if line.strip()]
        figures["first message ms"] = float(lines[0][0])
        lighting = [float(t) for t, data in lines if bytes.fromhex(data).startswith(e2e.LIGHTING_HEADER)]
        figures["first lighting ms"] = lighting[0]
        figures["first meter ms"] = lighting[1]

        def window(name):
            before = led_bytes(sim)
            whole, app = cpu_share(sim.process.pid, seconds)
            figures[name] = app
            figures[name + " whole"] = whole
            figures[name + " LED bytes/s"] = (led_bytes(sim) - before) / seconds

        with playing(context, "steady", GLOWSTACK_INPUTS):
            e2e.wait_for_picture(sim, e2e.meter_picture(0), "the meter of the tone")
            window("steady")
            figures["private MiB"], figures["anonymous MiB"], figures["resident MiB"] = (
                kib / 1024.0 for kib in memory_kib(sim.process.pid))
            set_minimised(context.display, sim.window, True)
            time.sleep(1.0)
            window("minimised")
            set_minimised(context.display, sim.window, False)

        with playing(context, "moving", GLOWSTACK_INPUTS):
            window("moving")

        e2e.wait_for_picture(sim, e2e.dark_picture(), "every pad dark after the tone")
        with playing(context, "silent", GLOWSTACK_INPUTS):
            time.sleep(1.0)
            window("silent")

        figures["peak resident MiB"] = peak_resident_kib(sim.process.pid) / 1024.0
        sim.close()
    finally:
        sim.kill()
    return figures


def measure_reference(context, seconds, command, title, inputs):
    """CPU share of a reference program under each input (just one idle window when it has no inputs)."""
    env = dict(context.jack.env, DISPLAY=context.display.name)
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = None
    figures = {}
    try:
        window = window_of(context, title)
        if not inputs:
            time.sleep(1.0)
            figures["idle"] = cpu_share(process.pid, seconds)[0]
            return figures
        e2e.wait_for(" and ".join(inputs), lambda: set(inputs) <= set(context.jack.ports()), 10)
        for kind in ("steady", "moving", "silent"):
            with playing(context, kind, inputs):
                figures[kind] = cpu_share(process.pid, seconds)[0]
        return figures
    finally:
        end(process, context, window)


def one_run(context, seconds, build_dir):
    minimal = os.path.join(build_dir, "glowstack-minimal-window")
    return {
        "Glowstack": measure_glowstack(context, seconds),
        "minimal JUCE window": measure_reference(context, seconds, [minimal], MINIMAL_WINDOW_TITLE, ()),
        "minimal JUCE window + JACK": measure_reference(context, seconds, [minimal, "--jack"], MINIMAL_WINDOW_TITLE,
                                                        GLOWSTACK_INPUTS),
        "jkmeter": measure_reference(context, seconds, ["jkmeter"], JKMETER_TITLE, JKMETER_INPUTS),
    }


def median(runs, program, key):
    values = [run[program][key] for run in runs if key in run[program]]
    return statistics.median(values) if values else None


def cell(value, unit=" %", width=13):
    return ("%.1f%s" % (value, unit) if value is not None else "-").rjust(width)


def report(runs, seconds, build_dir):
    columns = (("steady", "steady tone"), ("moving", "moving meter"), ("silent", "silent input"),
               ("minimised", "minimised"))
    print("measure: %s, medians of %d runs, %.0f s per window, share of one core"
          % (os.path.relpath(build_dir, ROOT), len(runs), seconds))
    print("  %-38s" % "" + "".join(title.rjust(13) for _, title in columns))
    for program in runs[0]:
        name = program + (" (app threads)" if program == "Glowstack" else "")
        idle = median(runs, program, "idle")
        values = [idle if idle is not None and key != "minimised" else median(runs, program, key) for key, _ in columns]
        print("  %-38s" % name + "".join(cell(v) for v in values))

    glowstack = {key: median(runs, "Glowstack", key) for key, _ in columns}
    for reference in ("minimal JUCE window + JACK", "jkmeter"):
        ratios = [glowstack[key] / median(runs, reference, key) if median(runs, reference, key) else None
                  for key, _ in columns[:3]]
        print("  %-38s" % ("Glowstack / " + reference) + "".join(cell(r, " x") for r in ratios))

    print("  goals (at most)                       " + "".join(cell(CPU_GOALS[key]) for key, _ in columns)
          + ("   met" if all(glowstack[key] <= CPU_GOALS[key] for key, _ in columns) else "   MISSED"))
    titles = dict(columns)
    for reference, keys, most in RATIO_GOALS:
        parts, ratios = [], []
        for key in keys:
            against = REFERENCE_COLUMN.get(key, key)
            base = median(runs, reference, against)
            ratio = glowstack[key] / base if base else None
            ratios.append(ratio)
            parts.append("%s %s%s" % (titles[key], "%.2f x" % ratio if ratio is not None else "-",
                                      " (against its %s)" % titles[against] if against != key else ""))
        if any(r is not None and r > most for r in ratios):
            verdict = "MISSED"
        elif None in ratios:
            verdict = "not known (the reference measured 0 %)"
        else:
            verdict = "met"
        print("  goal: Glowstack / %s at most %.1f x: %s, %s" % (reference, most, ", ".join(parts), verdict))
    print()
    print("  %-50s %8.1f ms" % ("process start to first message (programmer mode)", median(runs, "Glowstack", "first message ms")))
    print("  %-50s %8.1f ms  (the black fill of the takeover)" % ("process start to first LED-lighting message",
                                                                   median(runs, "Glowstack", "first lighting ms")))
    start_up = median(runs, "Glowstack", "first meter ms")
    print("  %-50s %8.1f ms  (goal: under %.0f ms, %s)" % ("process start to first meter paint", start_up,
                                                            START_UP_GOAL_MS, "met" if start_up < START_UP_GOAL_MS else "MISSED"))
    private = median(runs, "Glowstack", "private MiB")
    print("  %-50s %8.1f MiB (%.1f MiB anonymous; goal: under %.0f MiB, %s)"
          % ("private memory, metering", private, median(runs, "Glowstack", "anonymous MiB"),
             PRIVATE_MEMORY_GOAL_MIB, "met" if private < PRIVATE_MEMORY_GOAL_MIB else "MISSED"))
    print("  %-50s %8.1f MiB (mostly JACK's shared segment)" % ("resident memory, metering", median(runs, "Glowstack", "resident MiB")))
    print("  %-50s %8.1f MiB" % ("peak resident memory", median(runs, "Glowstack", "peak resident MiB")))
    for key, title in columns:
        print("  %-50s %8.1f" % ("LED bytes per second, " + title, median(runs, "Glowstack", key + " LED bytes/s")))


def one_measured_run(number, seconds, build_dir):
    """One run's figures; prints the simulator's as it goes."""
    work = tempfile.mkdtemp(prefix="glowstack-measure-")
    context = types.SimpleNamespace(sim_path=os.path.join(build_dir, "glowstack-sim"),
                                    tone_path=os.path.join(build_dir, "glowstack-tone"),
                                    case_dir=work, artifacts=work, known_faults=set())
    context.display = e2e.Display()
    context.jack = e2e.Jack(os.path.join(work, "jackd.log"))
    try:
        e2e.wait_for("no other Glowstack to run on this machine", e2e.app_lock_free, 120)
        run = one_run(context, seconds, build_dir)
    finally:
        context.jack.stop()
        context.display.stop()
        shutil.rmtree(work, ignore_errors=True)
    glowstack = run["Glowstack"]
    print("measure: run %d: Glowstack steady %.1f %%, moving %.1f %%, silent %.1f %%, minimised %.1f %% "
          "(whole process %.1f, %.1f, %.1f, %.1f); start-up %.0f ms" % (
              (number,) + tuple(glowstack[k] for k in ("steady", "moving", "silent", "minimised"))
              + tuple(glowstack[k + " whole"] for k in ("steady", "moving", "silent", "minimised"))
              + (glowstack["first meter ms"],)), flush=True)
    return run


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=20.0, help="length of each CPU window")
    parser.add_argument("--runs", type=int, default=3, help="number of runs; the medians are printed")
    parser.add_argument("--build-dir", help="measure what is built in this folder, without building")
    args = parser.parse_args()
    if args.seconds <= 0 or args.runs < 1:
        parser.error("--seconds must be positive and --runs at least 1")
    if args.build_dir:
        missing = [name for name in ("glowstack-sim", "glowstack-tone", "glowstack-minimal-window")
                   if not os.access(os.path.join(args.build_dir, name), os.X_OK)]
        if missing:
            parser.error("%s has no %s: build it first" % (args.build_dir, ", ".join(missing)))

    subprocess.run([os.path.join(ROOT, "scripts", "setup"), "--measure"], check=True, cwd=ROOT)
    if args.build_dir:
        build_dir = os.path.abspath(args.build_dir)
    else:
        subprocess.run([os.path.join(ROOT, "scripts", "build")], check=True, cwd=ROOT)
        build_dir = os.path.join(ROOT, os.environ.get("GLOWSTACK_BUILD_DIR", "build"))

    # The runs take turns with the end-to-end suites of this machine, whose load would count here.
    with open(e2e.SUITE_LOCK, "a") as suite_lock:
        fcntl.flock(suite_lock, fcntl.LOCK_EX)
        runs = [one_measured_run(number, args.seconds, build_dir) for number in range(1, args.runs + 1)]

    report(runs, args.seconds, build_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
