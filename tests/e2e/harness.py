#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The end-to-end machinery, shared by the suite, the soak run, the installed-app check and
scripts/measure: a private Xvfb, a JACK dummy server, the simulator with its emulated Launchpad
files, the test tone, waits with deadlines, and the pictures the pads should show. Scripts in this
folder import it as `harness`.
"""

import argparse
import contextlib
import ctypes
import fcntl
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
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

# How long a click or a close may take to show its effect before it counts as lost (times
# TIMEOUT_SCALE). A user would have clicked or closed again long before.
CLICK_SECONDS = 5
CLOSE_SECONDS = 10

# Editor geometry at its size of 640 x 445 (window coordinates).
# The two mode tabs share the top bar right of the 192-pixel sidebar, half each.
AUDIO_TAB_CENTRE = (304, 18)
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
# What a host that knows several surfaces sends at once: device queries for Mackie Control, its
# extender, Logic Control and its extender. The surface answers the first main unit only.
DEVICE_QUERY_BURST = b"".join(bytes.fromhex("f0 00 00 66 %02x 00 f7" % model) for model in (0x14, 0x15, 0x10, 0x11))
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


def lighting_entries(message):
    """(index, rgb) pairs of an LED-lighting message, or None for any other message."""
    if not message.startswith(LIGHTING_HEADER) or message[-1] != 0xF7:
        return None
    body = message[len(LIGHTING_HEADER):-1]
    return [(body[i + 1], body[i + 2:i + 5].hex()) for i in range(0, len(body) - 4, 5)]


# ------------------------------------------------------------------------------------------------
# The machine around the application: X server, window closing, JACK.

class Display:
    """A private Xvfb. It keeps the atoms that JUCE needs to hear the close button of a window
    manager (WM_PROTOCOLS, WM_DELETE_WINDOW); with -noreset they outlive the client that made them.

    The shell scripts start theirs with scripts/start-xvfb; this one does not call it: the server
    must be this process's child (stop() waits for it), with -displayfd it takes a free display
    itself, with no race against another run that starts a server at the same moment (the script
    scans the lock files from :90 upwards), and the cases run with these two atoms only, where the
    script interns a longer list that would change what JUCE finds on the display.
    """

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

    def visible_windows(self, title_pattern):
        """The visible windows whose title matches the pattern (xdotool's --name)."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title_pattern],
                                env=dict(os.environ, DISPLAY=self.name), capture_output=True, text=True)
        return [int(w) for w in result.stdout.split()]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def smaps_rollup(pid):
    """The KiB fields of /proc/PID/smaps_rollup (Rss, Anonymous, Private_Dirty, ...) by name."""
    fields = {}
    with open("/proc/%d/smaps_rollup" % pid) as rollup:
        for line in rollup:
            parts = line.split()
            if len(parts) >= 2 and parts[0].endswith(":") and parts[1].isdigit():
                fields[parts[0][:-1]] = int(parts[1])
    return fields


class Jack:
    """jackd on its dummy backend under a server name of its own, at 48 kHz with the given period
    in frames. With synchronous=True (jackd -S) each period waits for every client to finish: without
    it, a client that runs late on a busy machine can lose the MIDI that other clients pass it. The
    backend has `capture` inputs (system:capture_1 onwards), and an application on it as many."""

    def __init__(self, log_path, period=512, synchronous=False, capture=2):
        self.server = "glowstack-e2e-%d" % os.getpid()
        self.env = dict(os.environ, JACK_DEFAULT_SERVER=self.server, JACK_NO_START_SERVER="1")
        self.log = open(log_path, "w")
        command = (["jackd", "--no-realtime"] + (["-S"] if synchronous else []) + ["-d", "dummy", "-r", "48000", "-p", str(period)]
                   + (["-C", str(capture)] if capture != 2 else []))
        self.process = subprocess.Popen(command, env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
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


def app_inputs(count=2):
    return ["Glowstack:in_%d" % (i + 1) for i in range(count)]


class Tone:
    """glowstack-tone playing into the application's inputs until stopped: every target at one
    amplitude, or with levels (dBFS, one per target, "off" for silence) each at its own; sweep
    (DB, RATE) moves them up and down between DB and 0 dB relative to that."""

    def __init__(self, suite, amplitude=1.0, targets=("Glowstack:in_1", "Glowstack:in_2"), levels=None, sweep=None):
        self.output = open(os.path.join(suite.case_dir, "tone.out"), "a")
        loudness = (["--levels", ",".join(level if level == "off" else "%g" % level for level in levels)] if levels
                    else ["--amplitude", str(amplitude)])
        sweeping = ["--sweep", "%g" % sweep[0], "%g" % sweep[1]] if sweep else []
        self.process = subprocess.Popen([suite.tone_path] + loudness + sweeping + list(targets),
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
    def __init__(self, suite, name, home, choose_launchpad=True, display=None):
        self.suite = suite
        self.display = display or suite.display
        self.home = home
        self.state_dir = os.path.join(suite.case_dir, name + "-state")
        self.output_path = os.path.join(suite.case_dir, name + ".out")
        env = dict(suite.jack.env, HOME=home, DISPLAY=self.display.name)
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
        return self.display.visible_windows("^%s$" % re.escape(WINDOW_TITLE))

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
        env = dict(os.environ, DISPLAY=self.display.name)
        subprocess.run(["xdotool", "mousemove", "--window", str(self.window), str(x), str(y), "click", "1"], env=env, check=True)

    def screenshot(self, name):
        path = os.path.join(self.suite.artifacts, name + ".png")
        env = dict(os.environ, DISPLAY=self.display.name)
        subprocess.run(["import", "-window", str(self.window), path], env=env, capture_output=True)

    def close(self):
        """Closes the window once, as a user does, and waits for the process to end. The close is
        never sent again: a close the app does not act on is one its user would see lost."""
        self.display.close_window(self.window)
        try:
            return self.process.wait(timeout=CLOSE_SECONDS * TIMEOUT_SCALE)
        except subprocess.TimeoutExpired:
            raise CaseFailure("a lost close: the simulator did not end within %.0f s of its window being closed\n%s"
                              % (CLOSE_SECONDS * TIMEOUT_SCALE, self.describe()))

    def end_by_signal(self, number):
        """Sends the signal once, as a desktop session or `kill` does, and waits for the process to
        end; returns its status."""
        self.process.send_signal(number)
        return self.wait_for_end(signal.Signals(number).name)

    def wait_for_end(self, what):
        """Waits for the process to end after what was done to it; returns its status."""
        try:
            return self.process.wait(timeout=CLOSE_SECONDS * TIMEOUT_SCALE)
        except subprocess.TimeoutExpired:
            raise CaseFailure("the simulator did not end within %.0f s of %s\n%s"
                              % (CLOSE_SECONDS * TIMEOUT_SCALE, what, self.describe()))

    def settings(self):
        """The values of the ".settings" file by name, or None while there is no readable file."""
        return read_properties(os.path.join(self.home, SETTINGS_DIR, SETTINGS_NAME + ".settings"))

    def saved_parameters(self):
        """The processor's parameters as the ".settings" file holds them (id -> value), or {}."""
        state = (self.settings() or {}).get("filterState")
        return parameters_of_state(state) if state else {}

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.output.close()

    def send_from_daw(self, data):
        with open(os.path.join(self.state_dir, "daw.in"), "wb") as pipe:
            pipe.write(data)

    @contextlib.contextmanager
    def daw_host_sending(self, data, every=0.05):
        """A host that sends its levels all the time: data into the DAW pipe every 50 ms, from a
        thread, until the block ends. A code sent only once shows as sent for its first 300 ms and
        then lowers itself a code every 150 ms, too short a moment to wait for on a busy machine."""
        pipe = open(os.path.join(self.state_dir, "daw.in"), "wb", buffering=0)
        stop = threading.Event()

        def send():
            while not stop.is_set():
                try:
                    pipe.write(data)
                except OSError:  # the simulator has gone; the case's own checks will say so
                    return
                stop.wait(every)

        sender = threading.Thread(target=send, daemon=True)
        sender.start()
        try:
            yield
        finally:
            stop.set()
            sender.join()
            try:
                pipe.close()
            except OSError:
                pass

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


def turned(cell, column, orientation):
    """Where the orientation shows the upright picture's cell (row from the top) of a column, as
    (row, col) of the pads, row 0 at the top."""
    return {0: (cell, column), 1: (7 - cell, 7 - column), 2: (column, 7 - cell), 3: (7 - column, cell)}[orientation]


def pad_number(row, col):
    """The programmer-layout number of the pad at (row, col), row 0 at the top: what a press of it
    sends (row from the bottom 1..8 times 10, plus column 1..8)."""
    return 10 * (8 - row) + col + 1


def column_pads(column, orientation):
    """The numbers of the eight pads that show an upright column in the orientation."""
    return [pad_number(*turned(cell, column, orientation)) for cell in range(8)]


def audio_picture(columns, orientation=0):
    """The pads of an audio picture: columns maps an upright column to its eight colour bytes,
    cell 0 (the loud end) first; every other pad is dark."""
    grid = dark_picture()
    for column, cells in columns.items():
        for cell, byte in enumerate(cells):
            row, col = turned(cell, column, orientation)
            grid[row][col] = to_rgb(byte)
    return grid


METER_FLOOR_DB, METER_TOP_DB = -23.4, 12.0  # the meter's range at the default sensitivity
PEAK_COLOUR = 0x1F


def cells_lit(level_db):
    """How many cells of eight a level in dB lights in the default range; None is silence."""
    if level_db is None or level_db <= METER_FLOOR_DB:
        return 0
    return min(8, math.ceil(8 * (level_db - METER_FLOOR_DB) / (METER_TOP_DB - METER_FLOOR_DB)))


def readout(level_db=None, peak_db=None, clip=False):
    """One meter's eight colour bytes, the loud end first: the level's cells lit in the classic
    colours, the held peak's cell (a level in dB, or None) in the peak colour where the level does
    not reach, and the top cell in the peak colour for a clip mark."""
    lit, held = cells_lit(level_db), cells_lit(peak_db)
    cells = [CLASSIC_ROWS[cell] if cell >= 8 - lit else 0x00 for cell in range(8)]
    if held > lit:
        cells[8 - held] = PEAK_COLOUR
    if clip:
        cells[0] = PEAK_COLOUR
    return cells


def meter_picture(orientation):
    """Style Center at a 0 dBFS peak: channel columns 3 and 4, meter cells 2..7 lit."""
    return audio_picture({3: readout(0.0), 4: readout(0.0)}, orientation)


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


class Run:
    """What harness.Sim and harness.Tone need of whatever starts them (the end-to-end suite, the count
    of lost clicks and closes, the stage with a real DAW): the programs' paths, a temporary root
    folder, an artifacts folder cleared of what an earlier run of the same kind left (the names that
    match stale_folders or stale_files), the folder of the case at hand, and the X display and JACK
    server that set_up starts and tear_down stops. tear_down also removes the root folder."""

    def __init__(self, sim_path, tone_path, root, artifacts, stale_folders, stale_files):
        self.sim_path = sim_path
        self.tone_path = tone_path
        self.root = root
        self.artifacts = os.path.abspath(artifacts or os.path.join(root, "artifacts"))
        os.makedirs(self.artifacts, exist_ok=True)
        for name in os.listdir(self.artifacts):
            path = os.path.join(self.artifacts, name)
            if re.fullmatch(stale_folders, name):
                shutil.rmtree(path)
            elif re.fullmatch(stale_files, name):
                os.remove(path)
        self.case_dir = self.artifacts
        self.display = None
        self.jack = None

    def set_up(self, **jack_options):
        self.display = Display()
        self.jack = Jack(os.path.join(self.artifacts, "jackd.log"), **jack_options)

    def tear_down(self):
        if self.jack:
            self.jack.stop()
        if self.display:
            self.display.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def new_home(self, folder=None, parameters=None, input_channels=None):
        """A home folder of its own (in the case's folder unless another is given), set up to play
        through the run's JACK server, with the processor's parameters (id -> value) and the number
        of audio inputs when given."""
        home = tempfile.mkdtemp(prefix="home-", dir=folder or self.case_dir)
        write_jack_audio_setup(home, parameters, input_channels)
        return home

    @staticmethod
    def wait_until_alone():
        """Waits for any other Glowstack on this machine to end, and says so when it had to."""
        if app_lock_free():
            return
        started = time.monotonic()
        wait_for("no other Glowstack to run on this machine", app_lock_free, 120)
        print("e2e: waited %.1f s for another Glowstack on this machine to end" % (time.monotonic() - started), flush=True)


def start_daw_mode(suite, name="sim", parameters=None):
    """A simulator in DAW mode with its DAW port open."""
    home = suite.new_home(parameters=parameters)
    write_mcu_port(home, DAW_PORT)
    sim = suite.start_sim(name, home=home)
    sim.wait_for_takeover()
    switch_to_daw_mode(sim)
    sim.wait_for_log("MCU output opened: " + DAW_PORT)
    return sim


def switch_to_daw_mode(sim):
    """Clicks the MCU tab once and waits for the window to switch to DAW mode. The click is never
    repeated: a click that changes nothing is one its user would see lost."""
    sim.click(*MCU_TAB_CENTRE)
    wait_for_mode_switch(sim, "DAW", "the MCU tab")


def mode_switches(sim, mode):
    """How many switches to the mode ("DAW" or "Audio") the log holds."""
    return sum(e.startswith("MODE SWITCH %s %s" % (ARROW, mode)) for e in sim.log_entries())


def wait_for_mode_switch(sim, mode, tab, count=1):
    """Waits until the log holds count switches to the mode, after a click on the tab."""
    wait_for("a switch to %s mode after one click on %s (else the click was lost)" % (mode, tab),
             lambda: mode_switches(sim, mode) >= count, CLICK_SECONDS, sim.describe)


def write_mcu_port(home, name):
    folder = os.path.join(home, SETTINGS_DIR)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, SETTINGS_NAME + ".mcu"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="mcuPortName" val="%s"/>\n</PROPERTIES>\n' % name)


def write_jack_audio_setup(home, parameters=None, input_channels=None):
    """The JACK server as the remembered audio device, so that the app never opens another one;
    with input_channels, that many inputs enabled (else the app's default two); with parameters
    (id -> value, as parameters_of_state reads them), the processor's remembered state."""
    folder = os.path.join(home, SETTINGS_DIR)
    os.makedirs(folder, exist_ok=True)
    inputs = ' audioDeviceInChans=&quot;%s&quot;' % ("1" * input_channels) if input_channels else ""
    setup = ('&lt;DEVICESETUP deviceType=&quot;JACK&quot; audioOutputDeviceName=&quot;system&quot; '
             'audioInputDeviceName=&quot;system&quot; audioDeviceRate=&quot;48000.0&quot; '
             'audioDeviceBufferSize=&quot;512&quot;%s/&gt;' % inputs)
    state = '  <VALUE name="filterState" val="%s"/>\n' % state_of_parameters(parameters) if parameters else ""
    with open(os.path.join(folder, SETTINGS_NAME + ".settings"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="audioSetup" val="%s"/>\n%s</PROPERTIES>\n'
                % (setup, state))


JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def read_properties(path):
    """A JUCE properties file (XML) as a dict of its values, or None when it is missing or unreadable."""
    import xml.etree.ElementTree as ElementTree
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError):
        return None
    # A value is a "val" attribute, or an XML element of its own (the audio device set-up).
    return {value.get("name"): value.get("val") if value.get("val") is not None
            else "".join(ElementTree.tostring(child, encoding="unicode") for child in value)
            for value in root.iter("VALUE")}


def parameters_of_state(text):
    """The parameters (id -> float) of a processor state as JUCE stores it in a properties file:
    "<size>.<6-bit characters>", least significant bits first, around a binary block that holds
    the state's XML after eight header bytes."""
    size, _, body = text.partition(".")
    value = 0
    for i, character in enumerate(body):
        value |= JUCE_BASE64.index(character) << (6 * i)
    block = value.to_bytes(int(size), "little")
    xml = block[8:].split(b"\0", 1)[0].decode("utf-8", errors="replace")
    return {name: float(number) for name, number in re.findall(r'id="(\w+)" value="([^"]*)"', xml)}


def state_of_parameters(parameters):
    """A processor state holding the given parameters (id -> value; the others keep their
    defaults), as JUCE stores it in a properties file: the reverse of parameters_of_state."""
    params = "".join('<PARAM id="%s" value="%s"/>' % (name, float(value)) for name, value in parameters.items())
    xml = ('<?xml version="1.0" encoding="UTF-8"?> <Parameters>%s</Parameters>' % params).encode() + b"\0"
    block = (0x21324356).to_bytes(4, "little") + (len(xml) - 1).to_bytes(4, "little") + xml
    value = int.from_bytes(block, "little")
    characters = (len(block) * 8 + 5) // 6
    return "%d.%s" % (len(block), "".join(JUCE_BASE64[(value >> (6 * i)) & 63] for i in range(characters)))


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
