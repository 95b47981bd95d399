#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end stage with a real DAW: Ardour 7, headless (ardour7-lua), drives glowstack-sim in DAW
mode through its Mackie Control surface, as a user's DAW would.

A session is made with three buses at different fader gains and one track that monitors its input;
a test tone plays into all four, so that each strip gets a meter code of its own without
recording. The surface is switched on in the session file and the session loaded again; a JACK
MIDI bridge (jack_midi_bridge.py) joins the surface's ports to the simulator's DAW pipe and log.
The stage then checks that

- the handshake is that of one Mackie Control: exactly one answer to the DAW's device queries (the
  host connection query of model 0x14), none for model 0x10, and no "unknown sysex" from the DAW;
- every strip shows, on at least 95 % of the samples of launchpad.state, the picture of the last
  code the DAW sent for it, or of one it sent within the last 60 ms (with its overload and arm
  pads), and the buses show three different codes;
- arming the track lights the red pad at the quiet end of its strip over its meter; disarming
  takes away that pad and leaves the meter;
- once the DAW has closed its session the pads are blank within 3.5 s of its last meter message,
  and the DAW and the simulator (closed as a user closes it) both end with status 0.

It prints the SysEx of the handshake in both directions, each strip's meter cadence and the share
of samples that matched. jackd 1.9.21 now and then drops a client while it loads a session ("JACK
HALTED"); the session is then loaded again, at most three times in all, and a line says so.

  ardour.py --sim PATH --tone PATH [--artifacts DIR]
"""

import argparse
import fcntl
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import xml.etree.ElementTree as ElementTree

import harness
from harness import CaseFailure, expect

try:
    import jack_midi_bridge
except ImportError as missing:  # python3-jack-client, which scripts/setup --ardour installs
    jack_midi_bridge = None
    BRIDGE_MISSING = str(missing)

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour")
RUNNER = "ardour7-lua"
CLIENT = "glowstack-daw"
SURFACE_OUT = CLIENT + ":mackie control out"
SURFACE_IN = CLIENT + ":mackie control in"
SURFACE_DEVICE = "Mackie Control Universal Pro"
SESSION = "glowstack-e2e"

# The strips in the DAW's order: three buses at different fader gains, then the track that is armed.
BUSES = [("Loud", 0.0), ("Mid", -6.0), ("Quiet", -20.0)]
TRACK = ("Take", -12.0)
TRACK_STRIP = len(BUSES)
ROUTED = len(BUSES) + 1

LATENCY = 0.060          # a code sent this long before a sample may not have reached the pads yet
MATCH_SHARE = 0.95
BLANK_AFTER = 3.5        # the pads are blank this long after the DAW's last meter message
LOAD_ATTEMPTS = 3
SAMPLE_INTERVAL = 0.02
PHASE_SECONDS = 3.0      # sampled before the arm, while armed and after the disarm
RED = harness.to_rgb(0x1F)
DARK = "000000"

MACKIE = bytes.fromhex("f0 00 00 66")
HOST_CONNECTION_QUERY = 0x01
# The commands of the surface's dialogue with its host (after F0 00 00 66 <model>): device query,
# host connection query, reply, confirmation and error, firmware version request and reply.
HANDSHAKE_COMMANDS = (0x00, 0x01, 0x02, 0x03, 0x04, 0x13, 0x14)


# ------------------------------------------------------------------------------------------------
# What the DAW told each strip.

def is_sysex(message):
    return message[:1] == b"\xf0"


def is_handshake(message):
    return message.startswith(MACKIE) and len(message) > 5 and message[5] in HANDSHAKE_COMMANDS


def meter(message):
    """(strip, code) of a channel pressure meter message, or None."""
    if len(message) == 2 and message[0] == 0xD0:
        return message[1] >> 4 & 7, message[1] & 0x0F
    return None


def arm_note(message):
    """(strip, armed) of a record-arm note (notes 0..7), or None."""
    if len(message) == 3 and message[0] & 0xF0 in (0x80, 0x90) and message[1] < 8:
        return message[1], message[0] & 0xF0 == 0x90 and message[2] != 0
    return None


class StripHistory:
    """One strip's states over time as the DAW set them: (code, overload, armed)."""

    def __init__(self, received, strip):
        self.changes = [(float("-inf"), (0, False, False))]
        code, overload, armed = 0, False, False
        for t, message in received:
            if meter(message) and meter(message)[0] == strip:
                value = meter(message)[1]
                if value == 14:
                    overload = True
                elif value == 15:
                    overload = False
                else:
                    code = value
            elif arm_note(message) and arm_note(message)[0] == strip:
                armed = arm_note(message)[1]
            else:
                continue
            self.changes.append((t, (code, overload, armed)))

    def at(self, t):
        return [state for when, state in self.changes if when <= t][-1]

    def candidates(self, t):
        """The states the strip was in at some moment of the LATENCY before t."""
        return [self.at(t - LATENCY)] + [state for when, state in self.changes if t - LATENCY < when <= t]


def column_picture(state):
    """A strip's eight pads, loud end (top row) first, as rgb: its code's meter, the loud-end pad
    red while it is overloaded (and lit), the quiet-end pad red while it is armed."""
    code, overload, armed = state
    pads = [harness.to_rgb(byte) for byte in harness.STRIPS[code]]
    if overload and code > 0:
        pads[0] = RED
    if armed:
        pads[7] = RED
    return pads


def column(pads, strip):
    return [pads[row][strip] for row in range(8)]


def matches(pads, strip, history, t):
    return column(pads, strip) in [column_picture(state) for state in history.candidates(t)]


# ------------------------------------------------------------------------------------------------
# The DAW process.

class Halted(Exception):
    """jackd dropped the DAW before its surface spoke."""


class Daw:
    """ardour7-lua running one of the stage's scripts; every line it prints is kept and logged."""

    def __init__(self, script, arguments, env, log_path):
        self.log = open(log_path, "a")
        self.process = subprocess.Popen([RUNNER, os.path.join(SCRIPTS, script)] + arguments, env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, errors="replace")
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))
            self.log.write(line)
            self.log.flush()

    def halted(self):
        return any("JACK HALTED" in line for line in self.lines)

    def printed(self, text):
        return [line for line in self.lines if text.lower() in line.lower()]

    def tail(self):
        return "it printed:\n   " + "\n   ".join(self.lines[-12:])

    def wait_for(self, word, timeout, halt_allowed=False):
        """Waits until the script prints 'e2e-daw: WORD'. Raises Halted when jackd dropped the DAW
        and halt_allowed, CaseFailure when the DAW ended first or took too long."""
        def said():
            if halt_allowed and self.halted():
                raise Halted()
            if "e2e-daw: " + word in self.lines:
                return True
            if self.process.poll() is not None:
                self.reader.join(timeout=5)
                raise CaseFailure("%s ended with status %s before it said %r; %s"
                                  % (RUNNER, self.process.returncode, word, self.tail()))
            return False
        harness.wait_for("%s to say %r" % (RUNNER, word), said, timeout, self.tail)

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def finish(self, timeout):
        """The exit status once the process has ended, None when it is still running after timeout."""
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        self.reader.join(timeout=5)
        return status

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.reader.join(timeout=5)
        self.log.close()


# ------------------------------------------------------------------------------------------------
# The stage.

class Stage(harness.Run):
    """One run: harness.Run, the simulator, the DAW, the bridge, and what the pads showed. It offers
    what harness.Sim, harness.Tone and harness.start_daw_mode expect of a suite."""

    def __init__(self, args, work):
        super().__init__(args.sim, args.tone, work, args.artifacts, stale_folders=r"sim-state",
                         stale_files=r"daw\.out|sim\.out|tone\.out|jackd\.log|bridge\.midi|daw-meter\.png")
        self.work = work
        self.daw_log = os.path.join(self.artifacts, "daw.out")
        self.sim = None
        self.daw = None
        self.bridge = None
        self.tone = None
        self.failures = []
        self.samples = []  # (monotonic seconds, the 8 x 8 pads)

    # What harness.start_daw_mode needs ---------------------------------------------------------

    def new_home(self, parameters=None, input_channels=None):
        return super().new_home(self.work, parameters, input_channels)  # the homes are not artifacts

    def start_sim(self, name, home):
        self.wait_until_alone()
        self.sim = harness.Sim(self, name, home)
        return self.sim

    # ---------------------------------------------------------------------------------------------

    def check(self, condition, reason):
        """A check whose failure is reported at the end, with the others."""
        if not condition:
            self.failures.append(reason)

    def set_up(self):
        super().set_up(period=1024, synchronous=True)
        print("ardour: display %s, JACK server %s, artifacts in %s" % (self.display.name, self.jack.server, self.artifacts),
              flush=True)

    def tear_down(self):
        if self.tone:
            self.tone.stop()
        if self.daw:
            self.daw.kill()
        if self.bridge:
            self.bridge.close()
            self.write_transcript()
        if self.sim:
            self.sim.kill()
        super().tear_down()

    def daw_env(self):
        """The DAW keeps its configuration, caches and data in a home of its own in the work folder."""
        home = os.path.join(self.work, "daw-home")
        env = dict(self.jack.env, HOME=home)
        for variable, folder in (("XDG_CONFIG_HOME", ".config"), ("XDG_CACHE_HOME", ".cache"),
                                 ("XDG_DATA_HOME", ".local/share"), ("XDG_STATE_HOME", ".local/state")):
            env[variable] = os.path.join(home, folder)
            os.makedirs(env[variable], exist_ok=True)
        env.pop("DISPLAY", None)
        return env

    def write_transcript(self):
        """Every message between the DAW and the app in the order the bridge saw them, to bridge.midi:
        seconds since the bridge started, "<" from the DAW or ">" to it, the bytes."""
        messages = sorted([(t, "<", m) for t, m in self.bridge.received()] +
                          [(t, ">", m) for t, m in self.bridge.passed_on()], key=lambda entry: entry[0])
        with open(os.path.join(self.artifacts, "bridge.midi"), "w") as transcript:
            for t, direction, message in messages:
                transcript.write("%.4f %s %s\n" % (t - self.bridge.started, direction, message.hex(" ")))

    # The session -------------------------------------------------------------------------------

    def prepare_session(self):
        """Makes the session, then switches its Mackie Control surface on in the session file."""
        folder = os.path.join(self.work, "session")
        routes = ["%s:%g" % TRACK] + ["%s:%g" % bus for bus in BUSES]
        self.daw = Daw("prepare.lua", [folder, SESSION] + routes, self.daw_env(), self.daw_log)
        self.daw.wait_for("prepared", 60)
        status = self.daw.finish(30)
        expect(status == 0, "%s ended with status %s after making the session; see %s" % (RUNNER, status, self.daw_log))
        self.daw.kill()
        self.daw = None

        path = os.path.join(folder, SESSION + ".ardour")
        tree = ElementTree.parse(path)
        surface = tree.find("./ControlProtocols/Protocol[@name='Mackie']")
        expect(surface is not None, "the new session holds no Mackie protocol entry; see " + path)
        surface.set("active", "1")
        surface.set("device-name", SURFACE_DEVICE)
        tree.write(path, encoding="UTF-8", xml_declaration=True)
        return folder

    def start_daw(self, folder):
        """Loads the session and joins its surface to the simulator; returns once the surface spoke.
        jackd may drop the DAW until then (JACK HALTED): the session is then loaded again."""
        for attempt in range(1, LOAD_ATTEMPTS + 1):
            self.daw = Daw("run.lua", [folder, SESSION, CLIENT, TRACK[0]], self.daw_env(), self.daw_log)
            try:
                self.daw.wait_for("loaded", 60, halt_allowed=True)
                try:
                    self.bridge.connect(SURFACE_OUT, SURFACE_IN)
                except jack_midi_bridge.jack.JackError as error:
                    if self.daw.halted():
                        raise Halted()
                    raise CaseFailure("cannot connect the bridge to the DAW's surface (%s); the JACK ports are:\n   %s"
                                      % (error, "\n   ".join(self.jack.ports())))

                def spoke():
                    if self.daw.halted():
                        raise Halted()
                    return self.bridge.received()
                harness.wait_for("the DAW's surface to send its first message", spoke, 10, self.daw.tail)
                return
            except Halted:
                self.daw.kill()
                self.daw = None
                expect("system:capture_1" in self.jack.ports(), "the JACK server stopped answering after it dropped the DAW")
                expect(attempt < LOAD_ATTEMPTS, "jackd dropped the DAW (JACK HALTED) while it loaded the session, %d times "
                       "in a row; see %s" % (LOAD_ATTEMPTS, self.daw_log))
                print("ardour: jackd dropped the DAW (JACK HALTED) while it loaded the session; loading it again "
                      "(attempt %d of %d)" % (attempt + 1, LOAD_ATTEMPTS), flush=True)

    # Sampling the pads -------------------------------------------------------------------------

    def sample(self):
        """One reading of the pads, kept; None before the emulator has written any."""
        now = time.monotonic()
        view = self.sim.view()
        if view is None:
            return None
        self.samples.append((now, view.pads()))
        return now, view.pads()

    def sample_for(self, seconds):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            self.sample()
            time.sleep(SAMPLE_INTERVAL)

    def arm_phase(self, armed):
        """Arms or disarms the track in the DAW and follows its strip until the arm pad changed. Returns
        what went wrong, or None."""
        word = "arm" if armed else "disarm"
        commanded = time.monotonic()
        self.daw.send(word)

        def noted():
            return [t for t, m in self.bridge.received() if t >= commanded and arm_note(m) == (TRACK_STRIP, armed)]
        noted_at = harness.wait_for("the DAW's %s note for strip %d" % (word, TRACK_STRIP + 1), noted, 5, self.daw.tail)[0]

        # The DAW meters an armed track at its input, before the fader, so the strip's code changes
        # within a cycle or two of the note (now and then through a code 0); the arm pad follows the
        # note at once.
        first, last = None, None
        until = time.monotonic() + 2.0
        while time.monotonic() < until:
            last = self.sample() or last
            if last and first is None and (column(last[1], TRACK_STRIP)[7] == RED) == armed:
                first = last
            if first and (not armed or column(last[1], TRACK_STRIP)[:7] != [DARK] * 7):
                break
            time.sleep(SAMPLE_INTERVAL / 2)
        if first is None:
            return ("the arm pad of strip %d did not %s within 2 s of the DAW's %s note; the strip shows %s (top to bottom)"
                    % (TRACK_STRIP + 1, "light" if armed else "go out", word, last and column(last[1], TRACK_STRIP)))
        print("ardour: %s note %.0f ms after the command, arm pad %s %.0f ms after the note"
              % (word, 1000 * (noted_at - commanded), "lit" if armed else "out", 1000 * (first[0] - noted_at)), flush=True)

        # Arming: the meter goes on under the arm pad. Disarming: the first picture without the arm pad
        # shows the meter the DAW asked for, not a dropped one.
        t, pads = last if armed else first
        shown = column(pads, TRACK_STRIP)
        history = StripHistory(self.bridge.received(), TRACK_STRIP)
        if matches(pads, TRACK_STRIP, history, t) and (not armed or shown[:7] != [DARK] * 7):
            return None
        return ("%s strip %d should %s: %s it showed %s (top to bottom), while the DAW had sent codes %s for it"
                % ("arming" if armed else "disarming", TRACK_STRIP + 1,
                   "keep its meter under the red arm pad" if armed else "take away its arm pad and nothing else",
                   "after the arm note" if armed else "without the arm pad", shown,
                   sorted({state[0] for state in history.candidates(t)})))

    # The run -----------------------------------------------------------------------------------

    def run(self):
        folder = self.prepare_session()
        self.sim = harness.start_daw_mode(self)
        self.bridge = jack_midi_bridge.Bridge(self.jack.server, self.sim.state_dir)
        self.start_daw(folder)

        targets = ["%s:%s/audio_in 1" % (CLIENT, name) for name, _ in BUSES + [TRACK]]
        self.tone = harness.Tone(self, 1.0, targets)

        def metered():
            received = self.bridge.received()
            return all(StripHistory(received, strip).at(time.monotonic())[0] > 0 for strip in range(ROUTED))
        harness.wait_for("meter codes above 0 from the DAW for strips 1 to %d" % ROUTED, metered, 10,
                         lambda: "the DAW sent %d messages:\n   %s" % (len(self.bridge.received()), "\n   ".join(
                             m.hex(" ") for _, m in self.bridge.received()[-16:])))
        started = time.monotonic()
        self.sample_for(PHASE_SECONDS)
        self.sim.screenshot("daw-meter")
        bus_codes = [StripHistory(self.bridge.received(), strip).at(time.monotonic())[0] for strip in range(len(BUSES))]

        arming = self.arm_phase(True)
        self.sample_for(PHASE_SECONDS)
        disarming = self.arm_phase(False)
        self.sample_for(PHASE_SECONDS)
        ended = time.monotonic()

        self.daw.send("close")
        try:
            self.daw.wait_for("closed", 30)
        except CaseFailure as failure:
            self.check(False, str(failure))
        daw_status = self.daw.finish(30)
        received = self.bridge.received()
        last_meter = max(t for t, m in received if meter(m))

        def blank():
            view = self.sim.view()
            return view is not None and all(pad == DARK for row in view.pads() for pad in row)
        while not blank() and time.monotonic() < last_meter + BLANK_AFTER:
            time.sleep(0.01)
        blank_after = time.monotonic() - last_meter
        blanked = blank()
        self.tone.stop()
        self.tone = None
        sim_status = self.sim.close()

        self.report(started, ended, blank_after if blanked else None)

        sent = self.sim.sent_to_daw()
        answers = [m for m in sent if m.startswith(MACKIE) and len(m) > 5 and m[5] == HOST_CONNECTION_QUERY]
        self.check(answers == [harness.HOST_CONNECTION_QUERY],
                   "the app should have answered the DAW's device queries once, as model 0x14 (%s); daw.midi holds "
                   "the answers %s" % (harness.HOST_CONNECTION_QUERY.hex(" "), [m.hex(" ") for m in answers]))
        logic = [m for m in sent if m.startswith(MACKIE + b"\x10")]
        self.check(not logic, "the app should never answer as model 0x10; daw.midi holds %s" % [m.hex(" ") for m in logic])
        unknown = self.daw.printed("unknown sysex")
        self.check(not unknown, "the DAW did not understand SysEx from the app: %s" % unknown)

        self.check(min(bus_codes) > 0 and len(set(bus_codes)) == len(BUSES),
                   "the buses at %s dB should show different codes above 0; the DAW sent %s"
                   % ([gain for _, gain in BUSES], bus_codes))
        for strip, share in enumerate(self.shares(started, ended)):
            self.check(share >= MATCH_SHARE, "strip %d showed the picture of the DAW's code on %.1f %% of the samples, "
                       "fewer than %.0f %%" % (strip + 1, 100 * share, 100 * MATCH_SHARE))
        self.check(arming is None, arming)
        self.check(disarming is None, disarming)

        self.check(blanked, "the pads were not blank %.1f s after the DAW's last meter message:\n%s"
                   % (BLANK_AFTER, self.sim.view().text()))
        self.check(self.bridge.failure is None, "the bridge between the DAW and the app stopped: %s" % self.bridge.failure)
        self.check(daw_status == 0, "%s ended with status %s after closing its session; see %s" % (RUNNER, daw_status, self.daw_log))
        self.check(sim_status == 0, "the simulator ended with status %s when its window was closed; see %s"
                   % (sim_status, self.sim.output_path))

    # The figures -------------------------------------------------------------------------------

    def sampled(self, started, ended):
        """The samples between the two times, and each strip's history."""
        received = self.bridge.received()
        return ([(t, pads) for t, pads in self.samples if started <= t <= ended],
                [StripHistory(received, strip) for strip in range(8)])

    def shares(self, started, ended):
        """Per strip, the share of the samples between the two times that showed a picture the DAW's
        codes allow."""
        window, histories = self.sampled(started, ended)
        return [sum(matches(pads, strip, histories[strip], t) for t, pads in window) / max(1, len(window))
                for strip in range(8)]

    def whole_share(self, started, ended):
        window, histories = self.sampled(started, ended)
        return sum(all(matches(pads, strip, histories[strip], t) for strip in range(8))
                   for t, pads in window) / max(1, len(window))

    def report(self, started, ended, blank_after):
        received, passed_on = self.bridge.received(), self.bridge.passed_on()
        exchange = sorted([(t, "DAW -> app", m) for t, m in received] + [(t, "app -> DAW", m) for t, m in passed_on],
                          key=lambda entry: entry[0])
        handshake = [entry for entry in exchange if is_handshake(entry[2])]
        print("ardour: handshake, in order (ms since the DAW's first message):")
        for t, direction, message in handshake:
            print("   %6.1f  %s  %s" % (1000 * (t - exchange[0][0]), direction, message.hex(" ").upper()))
        rest = [m for t, m in received if not is_handshake(m)]
        sysex = sum(1 for m in rest if is_sysex(m))
        meters = sum(1 for m in rest if meter(m))
        notes = sum(1 for m in rest if arm_note(m))
        print("   besides: %d messages from the DAW (%d SysEx, %d meter, %d notes 0..7, %d other), %d from the app"
              % (len(rest), sysex, meters, notes, len(rest) - sysex - meters - notes,
                 sum(1 for _, m in passed_on if not is_handshake(m))))

        print("ardour: meter cadence while sampled (gaps between two codes of a strip):")
        for strip in range(ROUTED):
            levels = [(t, meter(m)[1]) for t, m in received
                      if meter(m) and meter(m)[0] == strip and meter(m)[1] < 14 and started <= t <= ended]
            gaps = [1000 * (b[0] - a[0]) for a, b in zip(levels, levels[1:])]
            print("   strip %d: %d codes (%s), median gap %s ms, max %s ms"
                  % (strip + 1, len(levels), ", ".join("%d" % code for code in sorted({code for _, code in levels})),
                     "%.0f" % statistics.median(gaps) if gaps else "-", "%.0f" % max(gaps) if gaps else "-"))

        shares = self.shares(started, ended)
        count = sum(1 for t, _ in self.samples if started <= t <= ended)
        print("ardour: samples that matched the DAW's codes, of %d: %s; all eight strips at once %.1f %%" % (
            count, ", ".join("strip %d %.1f %%" % (strip + 1, 100 * share) for strip, share in enumerate(shares)),
            100 * self.whole_share(started, ended)))
        print("ardour: pads blank %s after the DAW's last meter message" %
              ("%.2f s" % blank_after if blank_after is not None else "not within %.1f s" % BLANK_AFTER), flush=True)


def main():
    parser = argparse.ArgumentParser(description="Glowstack end-to-end stage with a real DAW")
    parser.add_argument("--sim", required=True, help="the glowstack-sim executable")
    parser.add_argument("--tone", required=True, help="the glowstack-tone executable")
    parser.add_argument("--artifacts", help="folder for the run's files (default: a temporary folder, removed)")
    args = parser.parse_args()
    if jack_midi_bridge is None:
        print("ardour: FAIL: cannot import the JACK client module (%s); ./scripts/setup --ardour installs it" % BRIDGE_MISSING)
        return 1
    if shutil.which(RUNNER) is None:
        print("ardour: FAIL: %s is not installed; ./scripts/setup --ardour installs it" % RUNNER)
        return 1

    started = time.monotonic()
    work = tempfile.mkdtemp(prefix="glowstack-ardour-")
    # The application runs once per machine: take turns with the end-to-end suites.
    with open(harness.SUITE_LOCK, "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        stage = Stage(args, work)
        try:
            stage.set_up()
            stage.run()
        except CaseFailure as failure:
            stage.failures.insert(0, str(failure))
        except Exception:
            stage.failures.insert(0, "the stage itself broke:\n" + traceback.format_exc())
        finally:
            stage.tear_down()
    took = time.monotonic() - started
    if stage.failures:
        print("ardour: FAIL in %.0f s: %s" % (took, stage.failures[0].replace("\n", "\n    ")))
        for reason in stage.failures[1:]:
            print("ardour: also failed: " + reason.replace("\n", "\n    "))
        return 1
    print("ardour: PASS in %.0f s" % took)
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
