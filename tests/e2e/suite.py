#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end suite: the whole application, driven as a user drives it, without hardware.

Each case starts glowstack-sim (the application on virtual MIDI devices) on a private Xvfb with a
private JACK server on its dummy backend, plays tones into its audio inputs with glowstack-tone,
clicks and closes its window like a user, writes raw MIDI into its DAW pipe, and checks what the
emulated Launchpad received (launchpad.state, launchpad.midi) and what the log says. Every wait
polls with a deadline. A failing case says what the emulator showed against what was expected.

  suite.py --sim PATH --tone PATH [--artifacts DIR] [--editor-cases] [CASE...]

Screenshots of every case's window and each run's files go to the artifacts folder.
"""

import argparse
import ctypes
import fcntl
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

WINDOW_TITLE = "Glowstack: Launchpad Mini MK3"
SETTINGS_NAME = "Glowstack Launchpad Mini MK3"
# The settings files and the log share one folder in the XDG configuration home, which the suite
# leaves at its default, ~/.config.
SETTINGS_DIR = os.path.join(".config", SETTINGS_NAME)
LOG_RELATIVE = os.path.join(SETTINGS_DIR, SETTINGS_NAME + ".log")
LAUNCHPAD_ID = "virtual-launchpad"
DAW_PORT = "Glowstack Virtual DAW"
ARROW = "\u2192"
EM_DASH = "\u2014"

# The cases that need the real editor (mode tabs, port selector, orientation arrows) run once it
# is in; until then they are skipped, unless --editor-cases asks for them.
EDITOR_READY = True

# How much longer than usual every wait may take: a build under ThreadSanitizer runs the message
# thread several times slower, so its scheduler's one-second checks take several seconds. Only the
# patience of the waits grows; what a case checks stays the same.
TIMEOUT_SCALE = float(os.environ.get("GLOWSTACK_E2E_TIMEOUT_SCALE", "1"))

# Where JUCE keeps the single-instance lock of an application on Linux: one running Glowstack
# anywhere on the machine keeps another from starting, so suites on one machine take turns.
JUCE_LOCK_FOLDER = "/var/tmp"
APP_LOCK = os.path.join(JUCE_LOCK_FOLDER, "juceAppLock_" + WINDOW_TITLE)
SUITE_LOCK = os.path.join(JUCE_LOCK_FOLDER, "glowstack-e2e.lock")

# Editor geometry at its size of 640 x 445 (window coordinates).
MCU_TAB_CENTRE = (528, 18)
ARROW_CLUSTER_CENTRES = {  # edge -> (x, y), and the orientation a click there selects
    "top": ((342, 73), 0),
    "right": ((594, 167), 3),
    "bottom": ((490, 409), 1),
    "left": ((238, 315), 2),
}

# Colour model of the device messages: hue table at full level, 7-bit components.
HUES = {1: (127, 0, 0), 2: (127, 28, 0), 3: (127, 55, 0), 4: (127, 85, 0), 5: (124, 124, 0),
        6: (68, 127, 0), 7: (0, 127, 0), 8: (0, 127, 110), 9: (0, 0, 127), 10: (127, 0, 88),
        11: (127, 127, 127)}
CLASSIC_ROWS = [0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F]

# Mackie Control meter code -> the eight pads of a strip, loud end first (colour bytes).
STRIPS = {
    0: [0x00] * 8,
    1: [0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F],
    2: [0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x7F],
    3: [0x00, 0x00, 0x00, 0x00, 0x00, 0x6F, 0x7F, 0x7F],
    4: [0x00, 0x00, 0x00, 0x00, 0x5F, 0x6F, 0x7F, 0x7F],
    5: [0x00, 0x00, 0x00, 0x48, 0x5F, 0x6F, 0x7F, 0x7F],
    6: [0x00, 0x00, 0x00, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F],
    7: [0x00, 0x00, 0x38, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F],
    8: [0x00, 0x00, 0x3B, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F],
    9: [0x00, 0x00, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F],
    10: [0x00, 0x28, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F],
    11: [0x00, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F],
    12: [0x18, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F],
    13: [0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F],
}

# The surface's handshake with a host, as raw bytes: the host's request and the surface's answer.
DEVICE_QUERY = bytes.fromhex("f0 00 00 66 14 00 f7")
HOST_CONNECTION_QUERY = bytes.fromhex("f0 00 00 66 14 01 47 4c 4f 57 30 30 31 12 34 56 78 f7")
HOST_CONNECTION_REPLY = bytes.fromhex("f0 00 00 66 14 02 47 4c 4f 57 30 30 31 0a 0b 0c 0d f7")
CONNECTION_CONFIRMATION = bytes.fromhex("f0 00 00 66 14 03 47 4c 4f 57 30 30 31 f7")
LAUNCHPAD_NAME = "Launchpad Mini MK3 (virtual)"

PROGRAMMER_MODE = bytes.fromhex("f0 00 20 29 02 0d 0e 01 f7")
LIVE_MODE = bytes.fromhex("f0 00 20 29 02 0d 0e 00 f7")
LIGHTING_HEADER = bytes.fromhex("f0 00 20 29 02 0d 03")
PADS = [10 * (8 - row) + col + 1 for row in range(8) for col in range(8)]
SURFACE = PADS + list(range(91, 99)) + [10 * (8 - i) + 9 for i in range(8)]
BLACK_FILL = LIGHTING_HEADER + b"".join(bytes([3, led, 0, 0, 0]) for led in SURFACE) + b"\xf7"


class CaseFailure(Exception):
    pass


class CaseSkipped(Exception):
    pass


def to_rgb(colour_byte):
    hue, level = colour_byte >> 4, colour_byte & 0x0F
    if hue == 0 or level == 0 or hue not in HUES:
        return "000000"
    return "".join("%02x" % ((c * level + 7) // 15) for c in HUES[hue])


def wait_for(what, predicate, timeout, describe=None, interval=0.02):
    """Polls predicate until it returns a true value (returned) or the deadline passes."""
    timeout *= TIMEOUT_SCALE
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            detail = ("\n" + describe()) if describe else ""
            raise CaseFailure("timed out after %.1f s waiting for %s%s" % (timeout, what, detail))
        time.sleep(interval)


# ------------------------------------------------------------------------------------------------
# The emulated Launchpad as the simulator shows it.

class LaunchpadView:
    """One reading of launchpad.state: mode, counters and the 9 x 9 LED colours."""

    def __init__(self, text):
        lines = text.splitlines()
        if len(lines) != 11 or not lines[0].startswith("mode "):
            raise ValueError("malformed launchpad.state:\n" + text)
        self.mode = lines[0].split()[1]
        counters = lines[1].split()
        self.messages, self.bytes, self.errors = int(counters[1]), int(counters[3]), int(counters[5])
        self.rows = [line.split() for line in lines[2:]]

    def pad(self, row, col):
        return self.rows[1 + row][col]

    def pads(self):
        return [[self.pad(r, c) for c in range(8)] for r in range(8)]

    def all_dark(self):
        return all(field in ("000000", "------") for row in self.rows for field in row)

    def text(self):
        return "\n".join("   " + " ".join(row) for row in self.rows)


def grid_text(grid):
    return "\n".join("   " + " ".join(row) for row in grid)


def grid_diff(expected, actual):
    """The pads that differ, as 'row r col c: expected x, shown y'."""
    lines = ["row %d col %d: expected %s, shown %s" % (r, c, expected[r][c], actual[r][c])
             for r in range(8) for c in range(8) if expected[r][c] != actual[r][c]]
    return "\n".join(lines[:16]) + ("\n... %d more" % (len(lines) - 16) if len(lines) > 16 else "")


def lighting_specs(message):
    """(index, rgb) pairs of an LED-lighting message, or None for any other message."""
    if not message.startswith(LIGHTING_HEADER) or message[-1] != 0xF7:
        return None
    body = message[len(LIGHTING_HEADER):-1]
    return [(body[i + 1], body[i + 2:i + 5].hex()) for i in range(0, len(body) - 4, 5)]


# ------------------------------------------------------------------------------------------------
# The machine around the application: X server, window closing, JACK.

class Display:
    """A private Xvfb. It keeps the atoms that JUCE needs to hear the close button of a window
    manager (WM_PROTOCOLS, WM_DELETE_WINDOW); with -noreset they outlive the client that made them."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-noreset", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XInternAtom.restype = ctypes.c_ulong
        self.x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.connection = self.x11.XOpenDisplay(self.name.encode())
        if not self.connection:
            raise RuntimeError("cannot open display " + self.name)
        self.wm_protocols = self.x11.XInternAtom(self.connection, b"WM_PROTOCOLS", 0)
        self.wm_delete_window = self.x11.XInternAtom(self.connection, b"WM_DELETE_WINDOW", 0)
        self.x11.XFlush(self.connection)

    def close_window(self, window):
        """What a window manager does when the user clicks the close button of a window."""

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]

        event = Event()
        event.message.type = 33  # ClientMessage
        event.message.window = window
        event.message.message_type = self.wm_protocols
        event.message.format = 32
        event.message.data[0] = self.wm_delete_window
        event.message.data[1] = 0  # CurrentTime
        self.x11.XSendEvent(self.connection, window, 0, 0, ctypes.byref(event))
        self.x11.XFlush(self.connection)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class Jack:
    """jackd on its dummy backend under a server name of its own."""

    def __init__(self, log_path):
        self.server = "glowstack-e2e-%d" % os.getpid()
        self.env = dict(os.environ, JACK_DEFAULT_SERVER=self.server, JACK_NO_START_SERVER="1")
        self.log = open(log_path, "w")
        self.process = subprocess.Popen(["jackd", "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "512"],
                                        env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        wait_for("the JACK server", lambda: "system:capture_1" in self.ports() or self.process.poll() is not None, 15)
        if self.process.poll() is not None:
            raise RuntimeError("jackd ended at start; see " + log_path)

    def ports(self):
        result = subprocess.run(["jack_lsp"], env=self.env, capture_output=True, text=True)
        return result.stdout.split("\n") if result.returncode == 0 else []

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()


class Tone:
    """glowstack-tone playing into the application's two inputs until stopped."""

    def __init__(self, suite, amplitude=1.0, targets=("Glowstack:in_1", "Glowstack:in_2")):
        self.output = open(os.path.join(suite.case_dir, "tone.out"), "a")
        self.process = subprocess.Popen([suite.tone_path, "--amplitude", str(amplitude)] + list(targets),
                                        env=suite.jack.env, stdout=subprocess.PIPE, stderr=self.output, text=True)
        line = self.process.stdout.readline()
        if "playing" not in line:
            raise CaseFailure("glowstack-tone did not start playing (it said %r; see tone.out)" % line)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.output.close()


# ------------------------------------------------------------------------------------------------
# One simulator run.

class Sim:
    def __init__(self, suite, name, home, choose_launchpad=True):
        self.suite = suite
        self.home = home
        self.state_dir = os.path.join(suite.case_dir, name + "-state")
        self.output_path = os.path.join(suite.case_dir, name + ".out")
        env = dict(suite.jack.env, HOME=home, DISPLAY=suite.display.name)
        env.pop("XDG_CONFIG_HOME", None)
        command = [suite.sim_path, "--state-dir", self.state_dir] + (["--choose-launchpad"] if choose_launchpad else [])
        self.output = open(self.output_path, "w")
        self.process = subprocess.Popen(command, env=env, stdout=self.output, stderr=subprocess.STDOUT)
        self.window = None

    # Files ---------------------------------------------------------------------------------------

    def view(self):
        try:
            with open(os.path.join(self.state_dir, "launchpad.state")) as f:
                return LaunchpadView(f.read())
        except FileNotFoundError:
            return None

    def messages(self, log_name="launchpad.midi"):
        try:
            with open(os.path.join(self.state_dir, log_name)) as f:
                return [bytes.fromhex(line.split(" ", 1)[1]) for line in f if line.endswith("\n") and line.strip()]
        except FileNotFoundError:
            return []

    def sent_to_daw(self):
        return self.messages("daw.midi")

    def log_entries(self):
        """The log's entries without their time prefix."""
        try:
            with open(os.path.join(self.home, LOG_RELATIVE), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            return []
        return [re.sub(r"^\d\d:\d\d:\d\d\.\d\d\d  ", "", line) for line in text.splitlines() if line.strip()]

    def describe(self):
        view = self.view()
        shown = ("the emulator shows mode %s, %d messages, %d errors:\n%s" % (view.mode, view.messages, view.errors, view.text())
                 if view else "the emulator has written no state yet")
        log = self.log_entries()
        return shown + "\nlast log entries:\n   " + "\n   ".join(log[-8:])

    # Window --------------------------------------------------------------------------------------

    def windows(self):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(WINDOW_TITLE)],
                                env=dict(os.environ, DISPLAY=self.suite.display.name), capture_output=True, text=True)
        return [int(w) for w in result.stdout.split()]

    def wait_for_window(self):
        def found():
            if self.process.poll() is not None:
                raise CaseFailure("the simulator ended with status %s before its window appeared; see %s"
                                  % (self.process.returncode, self.output_path))
            return self.windows()
        self.window = wait_for("the main window", found, 20, self.describe)[0]
        return self.window

    def wait_for_takeover(self):
        self.wait_for_window()
        wait_for("programmer mode, the black fill and the first repaint", lambda: len(self.messages()) >= 3, 10, self.describe)

    def click(self, x, y):
        env = dict(os.environ, DISPLAY=self.suite.display.name)
        subprocess.run(["xdotool", "mousemove", "--window", str(self.window), str(x), str(y), "click", "1"], env=env, check=True)

    def screenshot(self, name):
        path = os.path.join(self.suite.artifacts, name + ".png")
        env = dict(os.environ, DISPLAY=self.suite.display.name)
        subprocess.run(["import", "-window", str(self.window), path], env=env, capture_output=True)

    def close(self):
        """Closes the window as a user does and waits for the process to end."""
        self.suite.display.close_window(self.window)
        try:
            return self.process.wait(timeout=15 * TIMEOUT_SCALE)
        except subprocess.TimeoutExpired:
            raise CaseFailure("the simulator did not end within %.0f s of its window being closed\n%s"
                              % (15 * TIMEOUT_SCALE, self.describe()))

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.output.close()

    def send_from_daw(self, data):
        with open(os.path.join(self.state_dir, "daw.in"), "wb") as pipe:
            pipe.write(data)

    def command(self, line):
        """One line into the simulator's command pipe, e.g. 'unplug launchpad'."""
        with open(os.path.join(self.state_dir, "sim.in"), "w") as pipe:
            pipe.write(line + "\n")

    def wait_for_log(self, prefix, count=1, timeout=5):
        """Waits until the log holds count entries that start with prefix."""
        wait_for("%d log entries starting %r" % (count, prefix),
                 lambda: sum(e.startswith(prefix) for e in self.log_entries()) >= count, timeout, self.describe)


# ------------------------------------------------------------------------------------------------
# Checks shared by the cases.

def expect(condition, reason):
    if not condition:
        raise CaseFailure(reason)


def expect_in_order(entries, wanted, what):
    """Each wanted entry (a prefix) appears in the log after the one before it."""
    position = 0
    for prefix in wanted:
        found = next((i for i in range(position, len(entries)) if entries[i].startswith(prefix)), None)
        if found is None:
            raise CaseFailure("%s: the log has no %r after entry %d; the log reads:\n   %s"
                              % (what, prefix, position, "\n   ".join(entries)))
        position = found + 1


def wait_for_picture(sim, expected, what, timeout=5):
    """Waits until the 64 pads show exactly the expected colours."""
    def shown():
        view = sim.view()
        return view is not None and view.pads() == expected

    def describe():
        view = sim.view()
        if view is None:
            return "the emulator has written no state yet"
        return ("expected:\n%s\nthe emulator shows:\n%s\ndifferences:\n%s"
                % (grid_text(expected), grid_text(view.pads()), grid_diff(expected, view.pads())))

    wait_for(what, shown, timeout, describe)


def meter_picture(orientation):
    """Style Center at a 0 dBFS peak: channel columns 3 and 4, meter cells 2..7 lit."""
    grid = [["000000"] * 8 for _ in range(8)]
    for column in (3, 4):
        for cell in range(2, 8):
            row, col = {0: (cell, column), 1: (7 - cell, 7 - column),
                        2: (column, 7 - cell), 3: (7 - column, cell)}[orientation]
            grid[row][col] = to_rgb(CLASSIC_ROWS[cell])
    return grid


def dark_picture():
    return [["000000"] * 8 for _ in range(8)]


def daw_picture(codes):
    """Bottom to Top: strip c in column c, its loud end at the top."""
    return [[to_rgb(STRIPS[codes[col]][row]) for col in range(8)] for row in range(8)]


def daw_codes(pads):
    """The meter code each column of a Bottom to Top DAW picture shows, or None where no strip fits."""
    columns = [[pads[row][col] for row in range(8)] for col in range(8)]
    by_picture = {tuple(to_rgb(byte) for byte in strip): code for code, strip in STRIPS.items()}
    return [by_picture.get(tuple(column)) for column in columns]


def codes_bytes(codes):
    """Channel pressure meter messages, strip c at codes[c]."""
    return bytes(b for strip, code in enumerate(codes) for b in (0xD0, (strip << 4) | code))


def start_daw_mode(suite, name="sim"):
    """A simulator in DAW mode with its DAW port open."""
    home = suite.new_home()
    write_mcu_port(home, DAW_PORT)
    sim = suite.start_sim(name, home=home)
    sim.wait_for_takeover()
    sim.click(*MCU_TAB_CENTRE)
    sim.wait_for_log("NOTE: Launchpad MIDI input not yet opened")
    return sim


def write_mcu_port(home, name):
    folder = os.path.join(home, SETTINGS_DIR)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, SETTINGS_NAME + ".mcu"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="mcuPortName" val="%s"/>\n</PROPERTIES>\n' % name)


def write_jack_audio_setup(home):
    """The JACK server as the remembered audio device, so that the app never opens another one."""
    folder = os.path.join(home, SETTINGS_DIR)
    os.makedirs(folder, exist_ok=True)
    setup = ('&lt;DEVICESETUP deviceType=&quot;JACK&quot; audioOutputDeviceName=&quot;system&quot; '
             'audioInputDeviceName=&quot;system&quot; audioDeviceRate=&quot;48000.0&quot; '
             'audioDeviceBufferSize=&quot;512&quot;/&gt;')
    with open(os.path.join(folder, SETTINGS_NAME + ".settings"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="audioSetup" val="%s"/>\n</PROPERTIES>\n' % setup)


# ------------------------------------------------------------------------------------------------
# The cases.

def case_startup(suite):
    """1. Start with --choose-launchpad: takeover sequence and start-up log."""
    sim = suite.start_sim("sim")
    sim.wait_for_takeover()
    messages = sim.messages()
    expect(messages[0] == PROGRAMMER_MODE,
           "the first message should select programmer mode (%s); the emulator received %s" % (PROGRAMMER_MODE.hex(" "), messages[0].hex(" ")))
    expect(messages[1] == BLACK_FILL,
           "the second message should be the black fill of all 80 LEDs (408 bytes); the emulator received %d bytes: %s..."
           % (len(messages[1]), messages[1][:24].hex(" ")))
    specs = lighting_specs(messages[2])
    painted = set(index for index, _ in specs or [])
    expect(specs is not None and set(PADS) <= painted,
           "the third message should repaint all 64 pads; the emulator received %s, which misses pads %s"
           % (messages[2][:24].hex(" ") + "...", sorted(set(PADS) - painted)))
    view = sim.view()
    expect(view.mode == "programmer" and view.errors == 0,
           "after the takeover the emulator should be in programmer mode with no protocol error; it shows mode %s, %d errors"
           % (view.mode, view.errors))
    wait_for("the takeover body line in the log",
             lambda: any(e.startswith("Launchpad takeover: body sent") for e in sim.log_entries()), 5, sim.describe)
    expect_in_order(sim.log_entries(), [
        "*" * 58,
        "=== Glowstack Launchpad Mini MK3 started ===",
        "Log started: ",
        "Version: 0.9.0",
        "OS:      ",
        "CPU:     ",
        "Memory:  ",
        "Startup: remembered Launchpad found %s takeover (id: %s)" % (ARROW, LAUNCHPAD_ID),
        "Launchpad takeover: reset sent, body deferred (1 msgs)",
        "Window created, MIDI device: " + LAUNCHPAD_ID,
        "Launchpad takeover: body sent (1 msgs)",
    ], "start-up")
    sim.screenshot("case1-startup")
    suite.close_sim(sim)


def case_tone(suite):
    """2. A 0 dBFS stereo tone lights columns 3 and 4, rows 2 to 7; silence lets them fall dark."""
    sim = suite.start_sim("sim")
    sim.wait_for_takeover()
    suite.wait_for_app_inputs(sim)
    tone = Tone(suite)
    try:
        wait_for_picture(sim, meter_picture(0), "the meter of a 0 dBFS tone (style Center, Bottom to Top)")
        sim.screenshot("case2-tone")
    finally:
        tone.stop()
    wait_for_picture(sim, dark_picture(), "every pad dark after the tone stopped")
    view = sim.view()
    expect(view.errors == 0, "the emulator counted %d protocol errors; see sim.out" % view.errors)
    suite.close_sim(sim)


def case_daw(suite):
    """3. The MCU tab switches to DAW mode; DAW meter bytes light the strips; silence darkens them."""
    suite.require_editor()
    home = suite.new_home()
    write_mcu_port(home, DAW_PORT)
    sim = suite.start_sim("sim", home=home)
    sim.wait_for_takeover()
    sim.click(*MCU_TAB_CENTRE)
    wait_for("the switch to DAW mode and the port opening", lambda: all(
        any(e.startswith(p) for e in sim.log_entries())
        for p in ("MODE SWITCH %s DAW" % ARROW, "MCU input opened: " + DAW_PORT, "NOTE: Launchpad MIDI input not yet opened"))
        and sim.log_entries(), 5, sim.describe)
    expect_in_order(sim.log_entries(), [
        "MODE SWITCH %s DAW" % ARROW,
        "MCU port closed: ",
        "MCU input opened: " + DAW_PORT,
        "MCU output opened: " + DAW_PORT,
        "NOTE: Launchpad MIDI input not yet opened",
    ], "DAW port opening")
    codes = [1, 3, 5, 7, 8, 10, 12, 13]
    sim.send_from_daw(codes_bytes(codes))
    wait_for_picture(sim, daw_picture(codes), "the eight DAW strips of codes %s" % codes)
    sim.screenshot("case3-daw")
    expect_in_order(sim.log_entries(), ["PROBE[1/20] d0 01", "PROBE[8/20] d0 7d"], "DAW traffic")
    # A host that sends the levels all the time (here every 50 ms) keeps them lit as they are.
    with open(os.path.join(sim.state_dir, "daw.in"), "wb", buffering=0) as pipe:
        until = time.monotonic() + 2.0
        while time.monotonic() < until:
            pipe.write(codes_bytes(codes))
            time.sleep(0.05)
            view = sim.view()
            expect(view.pads() == daw_picture(codes),
                   "the strips should stay as they are while the DAW keeps sending them; the emulator shows:\n" + view.text())
    wait_for_picture(sim, dark_picture(), "every pad dark three seconds after the DAW fell silent")
    suite.close_sim(sim)


def case_orientation(suite):
    """4. The orientation arrows turn the meter on the Launchpad."""
    suite.require_editor()
    sim = suite.start_sim("sim")
    sim.wait_for_takeover()
    suite.wait_for_app_inputs(sim)
    tone = Tone(suite)
    try:
        wait_for_picture(sim, meter_picture(0), "the meter of a 0 dBFS tone before any click")
        for edge in ("left", "bottom", "right", "top"):
            (x, y), orientation = ARROW_CLUSTER_CENTRES[edge]
            sim.click(x, y)
            wait_for_picture(sim, meter_picture(orientation),
                             "the meter in orientation %d after a click on the %s arrows" % (orientation, edge))
            sim.screenshot("case4-orientation-%d" % orientation)
    finally:
        tone.stop()
    suite.close_sim(sim)


def case_close(suite):
    """5. Closing the window blanks the Launchpad and returns it to Live mode, once."""
    sim = suite.start_sim("sim")
    sim.wait_for_takeover()
    suite.wait_for_app_inputs(sim)
    tone = Tone(suite)
    try:
        wait_for_picture(sim, meter_picture(0), "the meter of a 0 dBFS tone before closing")
        sim.screenshot("case5-before-close")
        status = sim.close()
    finally:
        tone.stop()
    expect(status == 0, "the simulator ended with status %s; see %s" % (status, sim.output_path))
    messages = sim.messages()
    live = [i for i, m in enumerate(messages) if m == LIVE_MODE]
    fills = [i for i, m in enumerate(messages) if m == BLACK_FILL]
    expect(len(live) == 1 and live[0] == len(messages) - 1,
           "Live mode should be selected exactly once, by the last message; it was selected by messages %s of %d"
           % (live, len(messages)))
    expect(len(fills) == 2 and fills[1] == len(messages) - 2,
           "the black fill should come once at the takeover and once right before Live mode; it came as messages %s of %d"
           % (fills, len(messages)))
    view = sim.view()
    expect(view.mode == "live" and view.all_dark() and view.errors == 0,
           "after closing the emulator should be in Live mode with every LED dark and no error; it shows mode %s, %d errors:\n%s"
           % (view.mode, view.errors, view.text()))
    entries = sim.log_entries()
    wanted = ["MCU port closed: (none)", "Shutdown: Launchpad blanked and returned to Live mode", "=== Shutdown ==="]
    expect(entries[-3:] == wanted,
           "the log should end with\n   %s\nbut ends with\n   %s" % ("\n   ".join(wanted), "\n   ".join(entries[-3:])))


def case_single_instance(suite):
    """6. A second instance while one runs opens no second window."""
    home = suite.new_home()
    first = suite.start_sim("first", home=home)
    first.wait_for_takeover()
    second = suite.start_sim("second", home=home, alone=False)
    window_counts = []

    def second_ended():
        window_counts.append(len(first.windows()))
        return second.process.poll() is not None

    wait_for("the second instance to end", second_ended, 15, first.describe)
    expect(max(window_counts) <= 1, "a second window appeared while the second instance ran (%d windows)" % max(window_counts))
    expect(second.process.returncode == 0, "the second instance ended with status %s; see %s"
           % (second.process.returncode, second.output_path))
    expect(not os.path.exists(second.state_dir), "the second instance created its state folder " + second.state_dir)
    expect(first.process.poll() is None, "the first instance ended when the second one started")
    banners = [e for e in first.log_entries() if e == "=== Glowstack Launchpad Mini MK3 started ==="]
    expect(len(banners) == 1, "the shared log holds %d start banners, so the second instance started the app" % len(banners))
    expect(len(first.windows()) == 1, "%d windows after the second instance ended" % len(first.windows()))
    first.screenshot("case6-first-instance")
    suite.close_sim(first)


def case_daw_decay(suite):
    """7. A host that sends peaks only: the meters fall by themselves, one code per 150 ms."""
    suite.require_editor()
    sim = start_daw_mode(suite)
    sim.send_from_daw(codes_bytes([12] * 8))
    sent = time.monotonic()
    wait_for_picture(sim, daw_picture([12] * 8), "the eight strips at code 12")
    seen = []  # (seconds since the peak, code shown)

    def dark():
        view = sim.view()
        codes = daw_codes(view.pads()) if view else [None]
        if len(set(codes)) == 1 and codes[0] is not None and (not seen or seen[-1][1] != codes[0]):
            seen.append((time.monotonic() - sent, codes[0]))
        return codes == [0] * 8

    wait_for("the peaks to fall dark by themselves", dark, 5, sim.describe, interval=0.01)
    went_dark = seen[-1][0]
    shown = [code for _, code in seen]
    expect(shown == sorted(shown, reverse=True) and len(shown) >= 8,
           "the strips should fall code by code; they showed %s" % seen)
    # Code 12 is dark (below half a code) 1.725 s after it arrived; the 3 s silence would be later.
    expect(1.5 <= went_dark <= 2.4, "the strips went dark %.2f s after the peak; the decay takes 1.7 s" % went_dark)
    for elapsed, code in seen:
        expected = 12 - elapsed / 0.150
        expect(abs(code - expected) <= 1.5, "%.2f s after the peak the strips showed code %d; the decay gives %.1f (%s)"
               % (elapsed, code, expected, seen))
    suite.close_sim(sim)


def case_handshake(suite):
    """8. The host's device query gets the host connection query, its reply the confirmation."""
    suite.require_editor()
    sim = start_daw_mode(suite)
    sim.send_from_daw(DEVICE_QUERY)
    wait_for("the host connection query in daw.midi", lambda: HOST_CONNECTION_QUERY in sim.sent_to_daw(), 5,
             lambda: "daw.midi holds %s\n%s" % ([m.hex(" ") for m in sim.sent_to_daw()], sim.describe()))
    sim.send_from_daw(HOST_CONNECTION_REPLY)
    wait_for("the connection confirmation in daw.midi", lambda: CONNECTION_CONFIRMATION in sim.sent_to_daw(), 5,
             lambda: "daw.midi holds %s\n%s" % ([m.hex(" ") for m in sim.sent_to_daw()], sim.describe()))
    expect(sim.sent_to_daw() == [HOST_CONNECTION_QUERY, CONNECTION_CONFIRMATION],
           "the DAW should have received the two answers and nothing else; daw.midi holds %s"
           % [m.hex(" ") for m in sim.sent_to_daw()])
    expect_in_order(sim.log_entries(), ["MCU handshake: device query answered",
                                        "MCU handshake: host connection reply answered"], "handshake")
    suite.close_sim(sim)


def case_launchpad_replug(suite):
    """9. The Launchpad unplugged and plugged back in is taken over again and shows the meter."""
    sim = suite.start_sim("sim")
    sim.wait_for_takeover()
    suite.wait_for_app_inputs(sim)
    tone = Tone(suite)
    try:
        wait_for_picture(sim, meter_picture(0), "the meter of a 0 dBFS tone before the unplug")
        sim.command("unplug launchpad")
        sim.wait_for_log("Launchpad disconnected: " + LAUNCHPAD_NAME)
        view = sim.view()
        expect(view.mode == "live" and view.all_dark(), "the unplugged device should be off; it shows mode %s:\n%s"
               % (view.mode, view.text()))
        sim.command("plug launchpad")
        sim.wait_for_log("Launchpad reconnected: " + LAUNCHPAD_NAME)
        wait_for_picture(sim, meter_picture(0), "the meter on all 64 pads after the replug")
        sim.screenshot("case9-replugged")
    finally:
        tone.stop()
    takeovers = [m for m in sim.messages() if m == PROGRAMMER_MODE]
    expect(len(takeovers) == 2, "the device should be taken over twice; programmer mode was selected %d times" % len(takeovers))
    expect_in_order(sim.log_entries(), [
        "Launchpad disconnected: " + LAUNCHPAD_NAME,
        "Launchpad reconnected: " + LAUNCHPAD_NAME,
        "Launchpad takeover: reset sent, body deferred (1 msgs)",
        "Launchpad takeover: body sent (1 msgs)",
    ], "replug")
    view = sim.view()
    expect(view.mode == "programmer" and view.errors == 0, "after the replug the device shows mode %s, %d errors" % (view.mode, view.errors))
    suite.close_sim(sim)


def case_daw_replug(suite):
    """10. The DAW port unplugged and plugged back in is reopened and delivers meters again."""
    suite.require_editor()
    sim = start_daw_mode(suite)
    sim.command("unplug daw")
    sim.wait_for_log("MCU port closed: " + DAW_PORT)
    sim.command("plug daw")
    sim.wait_for_log("MCU input opened: " + DAW_PORT, count=2)
    codes = [13, 12, 10, 8, 7, 5, 3, 1]
    sim.send_from_daw(codes_bytes(codes))
    wait_for_picture(sim, daw_picture(codes), "the strips of codes %s after the DAW port came back" % codes)
    suite.close_sim(sim)


CASES = [
    ("1", "start-up takeover", case_startup),
    ("2", "tone meter", case_tone),
    ("3", "DAW meter", case_daw),
    ("4", "orientation arrows", case_orientation),
    ("5", "closing the window", case_close),
    ("6", "single instance", case_single_instance),
    ("7", "DAW meter decay", case_daw_decay),
    ("8", "DAW handshake", case_handshake),
    ("9", "Launchpad replug", case_launchpad_replug),
    ("10", "DAW port replug", case_daw_replug),
]


# ------------------------------------------------------------------------------------------------

class Suite:
    def __init__(self, args):
        self.sim_path = args.sim
        self.tone_path = args.tone
        self.editor_cases = args.editor_cases or EDITOR_READY
        self.root = tempfile.mkdtemp(prefix="glowstack-e2e-")
        self.artifacts = args.artifacts or os.path.join(self.root, "artifacts")
        os.makedirs(self.artifacts, exist_ok=True)
        for name in os.listdir(self.artifacts):  # only what an earlier run of the suite left
            path = os.path.join(self.artifacts, name)
            if re.fullmatch(r"case\d+", name):
                shutil.rmtree(path)
            elif re.fullmatch(r"case\d+-.*\.png|jackd\.log", name):
                os.remove(path)
        self.case_dir = None
        self.sims = []
        self.known_faults = set()
        self.display = None
        self.jack = None

    def set_up(self):
        self.display = Display()
        self.jack = Jack(os.path.join(self.artifacts, "jackd.log"))

    def tear_down(self):
        if self.jack:
            self.jack.stop()
        if self.display:
            self.display.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def new_home(self):
        home = tempfile.mkdtemp(prefix="home-", dir=self.case_dir)
        write_jack_audio_setup(home)
        return home

    def start_sim(self, name, home=None, choose_launchpad=True, alone=True):
        if alone and not app_lock_free():
            started = time.monotonic()
            wait_for("no other Glowstack to run on this machine", app_lock_free, 120)
            print("e2e: waited %.1f s for another Glowstack on this machine to end" % (time.monotonic() - started), flush=True)
        sim = Sim(self, name, home or self.new_home(), choose_launchpad)
        self.sims.append(sim)
        return sim

    def close_sim(self, sim):
        status = sim.close()
        expect(status == 0, "the simulator ended with status %s; see %s" % (status, sim.output_path))

    def wait_for_app_inputs(self, sim):
        wait_for("the application's JACK inputs",
                 lambda: {"Glowstack:in_1", "Glowstack:in_2"} <= set(self.jack.ports()), 10, sim.describe)

    def require_editor(self):
        if not self.editor_cases:
            raise CaseSkipped("needs the editor's MCU tab and orientation arrows, which are not in yet")

    def run_case(self, number, title, function):
        self.case_dir = os.path.join(self.artifacts, "case" + number)
        os.makedirs(self.case_dir)
        started = time.monotonic()
        try:
            function(self)
            outcome, reason = "PASS", ""
        except CaseSkipped as skipped:
            outcome, reason = "SKIP", str(skipped)
        except CaseFailure as failure:
            outcome, reason = "FAIL", str(failure)
        except Exception:
            outcome, reason = "FAIL", traceback.format_exc()
        finally:
            for sim in self.sims:
                sim.kill()
            self.sims = []
        print("%s case %s (%s) in %.1f s%s" % (outcome, number, title, time.monotonic() - started,
                                               (": " + reason.replace("\n", "\n    ")) if reason else ""), flush=True)
        return outcome


def app_lock_free():
    """True when no Glowstack holds JUCE's single-instance lock (the lock is released at once)."""
    try:
        handle = open(APP_LOCK, "a")
    except OSError:
        return True
    with handle:
        try:
            fcntl.lockf(handle, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            return False
        fcntl.lockf(handle, fcntl.LOCK_UN)
        return True


def main():
    parser = argparse.ArgumentParser(description="Glowstack end-to-end suite")
    parser.add_argument("--sim", required=True, help="the glowstack-sim executable")
    parser.add_argument("--tone", required=True, help="the glowstack-tone executable")
    parser.add_argument("--artifacts", help="folder for screenshots and each run's files")
    parser.add_argument("--editor-cases", action="store_true", help="run the cases that need the real editor")
    parser.add_argument("cases", nargs="*", help="case numbers to run (default: all)")
    args = parser.parse_args()

    # Suites on one machine take turns: the application runs once per machine.
    with open(SUITE_LOCK, "a") as suite_lock:
        fcntl.flock(suite_lock, fcntl.LOCK_EX)
        suite = Suite(args)
        outcomes = []
        try:
            suite.set_up()
            print("e2e: display %s, JACK server %s, artifacts in %s" % (suite.display.name, suite.jack.server, suite.artifacts), flush=True)
            for number, title, function in CASES:
                if not args.cases or number in args.cases:
                    outcomes.append(suite.run_case(number, title, function))
        finally:
            suite.tear_down()

    for fault in sorted(suite.known_faults):
        print("e2e: known fault, not failed on: " + fault)
    failed = outcomes.count("FAIL")
    print("e2e: %d passed, %d failed, %d skipped" % (outcomes.count("PASS"), failed, outcomes.count("SKIP")))
    return 1 if failed else 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
