#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds, then prints the application's figures from one simulator run (not run by the tests):

- time from process start to the first messages at the emulated Launchpad;
- average CPU share of one core over 20 s metering a 0 dBFS 1 kHz stereo tone with the window
  visible, over 20 s of a moving meter (the tone swept between -48 and 0 dB three times a second,
  so that the pads change about ten times a second), then over 20 s with the input silent (JACK
  dummy backend, 48 kHz, 512 frames);
- memory: the private part (anonymous and private file-backed pages, what the process itself
  holds) beside the resident total, most of which is JACK's shared segment, and the peak resident;
- average CPU share over a third window with the tone on and the window minimised;
- LED bytes per second sent to the Launchpad for the tone and for silence.

The CPU figures are given for the whole process and for the application's threads alone (without
the two threads the simulator adds: the Launchpad's file writer and the DAW pipe reader).

  scripts/measure [--seconds S]
"""

import argparse
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time
import types

import harness as e2e

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

SIMULATOR_THREADS = ("Launchpad files", "DAW pipe reader")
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
    fields = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0].endswith(":") and parts[1].isdigit():
                fields[parts[0][:-1]] = int(parts[1])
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


def start_sweep(context):
    """The tone swept between -48 and 0 dB three times a second, into the application's inputs."""
    process = subprocess.Popen([context.tone_path, "--sweep", "-48", "3", "Glowstack:in_1", "Glowstack:in_2"],
                               env=context.jack.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if "playing" not in process.stdout.readline():
        raise RuntimeError("glowstack-tone --sweep did not start playing")
    return process


def led_bytes(sim):
    view = sim.view()
    return view.bytes if view else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=20.0, help="length of each CPU window")
    args = parser.parse_args()

    subprocess.run([os.path.join(ROOT, "scripts", "build")], check=True, cwd=ROOT)
    build_dir = os.path.join(ROOT, os.environ.get("GLOWSTACK_BUILD_DIR", "build"))

    work = tempfile.mkdtemp(prefix="glowstack-measure-")
    context = types.SimpleNamespace(sim_path=os.path.join(build_dir, "glowstack-sim"),
                                    tone_path=os.path.join(build_dir, "glowstack-tone"),
                                    case_dir=work, artifacts=work, known_faults=set())
    context.display = e2e.Display()
    context.jack = e2e.Jack(os.path.join(work, "jackd.log"))
    sim = tone = None
    try:
        e2e.wait_for("no other Glowstack to run on this machine", e2e.app_lock_free, 120)
        home = tempfile.mkdtemp(prefix="home-", dir=work)
        e2e.write_jack_audio_setup(home)
        sim = e2e.Sim(context, "measure", home)
        sim.wait_for_takeover()
        e2e.wait_for("the application's JACK inputs",
                     lambda: {"Glowstack:in_1", "Glowstack:in_2"} <= set(context.jack.ports()), 10)

        with open(os.path.join(sim.state_dir, "launchpad.midi")) as f:
            lines = [line.split(" ", 1) for line in f if line.strip()]
        first_message_ms = float(lines[0][0])
        lighting = [float(t) for t, data in lines if bytes.fromhex(data).startswith(e2e.LIGHTING_HEADER)]

        tone = e2e.Tone(context)
        e2e.wait_for_picture(sim, e2e.meter_picture(0), "the meter of the tone")
        time.sleep(1.0)
        bytes_before = led_bytes(sim)
        tone_cpu = cpu_share(sim.process.pid, args.seconds)
        tone_bytes = (led_bytes(sim) - bytes_before) / args.seconds

        memory = memory_kib(sim.process.pid)

        window = int(subprocess.check_output(["xdotool", "search", "--name", "Glowstack"],
                                             env=dict(os.environ, DISPLAY=context.display.name)).split()[0])
        set_minimised(context.display, window, True)
        time.sleep(1.0)
        minimised_cpu = cpu_share(sim.process.pid, args.seconds)
        set_minimised(context.display, window, False)

        tone.stop()
        tone = None

        sweep = start_sweep(context)
        time.sleep(1.0)
        bytes_before = led_bytes(sim)
        moving_cpu = cpu_share(sim.process.pid, args.seconds)
        moving_bytes = (led_bytes(sim) - bytes_before) / args.seconds
        sweep.terminate()
        sweep.wait(timeout=10)
        e2e.wait_for_picture(sim, e2e.dark_picture(), "every pad dark after the tone")
        time.sleep(2.0)
        bytes_before = led_bytes(sim)
        silent_cpu = cpu_share(sim.process.pid, args.seconds)
        silent_bytes = (led_bytes(sim) - bytes_before) / args.seconds

        peak_kib = peak_resident_kib(sim.process.pid)
        sim.close()
    finally:
        if tone:
            tone.stop()
        if sim:
            sim.kill()
        context.jack.stop()
        context.display.stop()
        shutil.rmtree(work, ignore_errors=True)

    print("measure: one run of %s" % os.path.relpath(context.sim_path, ROOT))
    print("  process start to first message (programmer mode) : %7.1f ms" % first_message_ms)
    print("  process start to first LED-lighting message      : %7.1f ms  (the black fill of the takeover)" % lighting[0])
    print("  process start to first meter paint               : %7.1f ms" % lighting[1])
    print("  CPU, %2.0f s metering a 0 dBFS tone                : %6.1f %% of one core (%.1f %% without the simulator's threads)"
          % (args.seconds, tone_cpu[0], tone_cpu[1]))
    print("  CPU, %2.0f s of a moving meter                     : %6.1f %% of one core (%.1f %% without the simulator's threads)"
          % (args.seconds, moving_cpu[0], moving_cpu[1]))
    print("  CPU, %2.0f s with the input silent                 : %6.1f %% of one core (%.1f %% without the simulator's threads)"
          % (args.seconds, silent_cpu[0], silent_cpu[1]))
    print("  CPU, %2.0f s of the tone, window minimised         : %6.1f %% of one core (%.1f %% without the simulator's threads)"
          % (args.seconds, minimised_cpu[0], minimised_cpu[1]))
    print("  private memory, metering                         : %7.1f MiB  (%.1f MiB anonymous)" % (memory[0] / 1024.0, memory[1] / 1024.0))
    print("  resident memory, metering                        : %7.1f MiB  (mostly JACK's shared segment)" % (memory[2] / 1024.0))
    print("  peak resident memory                             : %7.1f MiB" % (peak_kib / 1024.0))
    print("  LED bytes per second, tone                       : %7.1f" % tone_bytes)
    print("  LED bytes per second, moving meter               : %7.1f" % moving_bytes)
    print("  LED bytes per second, silence                    : %7.1f" % silent_bytes)
    return 0


if __name__ == "__main__":
    sys.exit(main())
