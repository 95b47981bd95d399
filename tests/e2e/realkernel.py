#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The shipped app on a real kernel's MIDI and sound: the cases that scripts/vm runs inside Debian's
own kernel, where the ALSA sequencer and the loopback sound card are real.

The app is the binary users run (not the simulator). A Launchpad is glowstack-seq-launchpad, a
sequencer client named and shaped as Linux shows the device; a DAW is glowstack-seq-daw, which
connects to the app's own port by its name. Both keep the simulator's files (launchpad.state,
launchpad.midi, daw.midi), so the checks of the end-to-end suite read them. The Launchpad is chosen
in the editor with the mouse and the keyboard, as a user does, or it is the one a settings file
written by an earlier run of the app remembers.

  realkernel.py --app PATH --launchpad PATH --daw PATH [--artifacts DIR] [CASE...]

Every wait polls with a deadline, scaled by GLOWSTACK_E2E_TIMEOUT_SCALE (the guest runs many times
slower than the host). A failing case says what the device showed against what was expected.
"""
import argparse
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import wave

from harness import *  # noqa: F401,F403  (the cases speak the machinery's vocabulary)

# Linux names the device's ports after its USB jacks, cut to 31 characters.
LAUNCHPAD_CLIENT = "Launchpad Mini MK3"
LAUNCHPAD_PORT = "Launchpad Mini MK3 LPMiniMK3 MI"
OWN_DAW_PORT = "Glowstack DAW"
SYNTH = "Synth Module"
APP_CLIENT = "Glowstack: Launchpad Mini MK3"

# The editor's two pickers in the sidebar (window coordinates): the Launchpad's, and the DAW
# port's, which takes the place of the audio controls in DAW mode.
LAUNCHPAD_BOX = (96, 83)
DAW_PORT_BOX = (96, 143)
# The "Peak Hold" picker in the bar along the bottom; its items: Off, 1 s, 3 s, Until cleared.
PEAK_HOLD_BOX = (260, 467)
UNTIL_CLEARED = 3
FIRST_ITEM_OFFSET = 29
ITEM_HEIGHT = 26


def sequencer_clients():
    """The sequencer's clients as /proc lists them: number -> name."""
    with open("/proc/asound/seq/clients") as f:
        return {int(m.group(1)): m.group(2) for m in re.finditer(r'^Client +(\d+) : "(.*)"', f.read(), re.M)}


def writable_ports():
    """The ports a program can send to, in the sequencer's order, as 'client:port name' pairs."""
    listing = subprocess.run(["aconnect", "-o"], capture_output=True, text=True, check=True).stdout
    ports, client = [], None
    for line in listing.splitlines():
        found = re.match(r"client (\d+): '(.*)'", line)
        if found:
            client = (int(found.group(1)), found.group(2))
            continue
        found = re.match(r"\s+(\d+) '(.*?)\s*'", line)
        if found and client:
            ports.append((client[0], int(found.group(1)), client[1], found.group(2)))
    return ports


class Device:
    """A sequencer tool with its state folder: the Launchpad stand-in or the DAW."""

    def __init__(self, command, state_dir, output_path):
        self.state_dir = state_dir
        os.makedirs(state_dir, exist_ok=True)
        self.output = open(output_path, "w")
        self.process = subprocess.Popen(command + ["--state-dir", state_dir], stdout=self.output, stderr=subprocess.STDOUT)

    # The stand-ins keep the simulator's files, which the suite's readers read.
    view = Sim.view
    messages = Sim.messages

    def command(self, line):
        with open(os.path.join(self.state_dir, "launchpad.in"), "w") as pipe:
            pipe.write(line + "\n")

    def client(self):
        try:
            with open(os.path.join(self.state_dir, "launchpad.client")) as f:
                return int(f.read().strip() or -1)
        except (FileNotFoundError, ValueError):
            return -1

    def send(self, data):
        with open(os.path.join(self.state_dir, "daw.in"), "wb", buffering=0) as pipe:
            pipe.write(data)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.output.close()


class App(Sim):
    """The shipped binary, with the Launchpad stand-in's files as the device it sees."""

    def __init__(self, suite, name, home, state_dir):
        self.suite = suite
        self.display = suite.display
        self.home = home
        self.state_dir = state_dir
        self.output_path = os.path.join(suite.artifacts, name + ".out")
        env = dict(os.environ, HOME=home, DISPLAY=self.display.name)
        env.pop("XDG_CONFIG_HOME", None)
        self.output = open(self.output_path, "w")
        self.process = subprocess.Popen([suite.app_path], env=env, stdout=self.output, stderr=subprocess.STDOUT)
        self.window = None

    def choose(self, box, index):
        """Opens a picker and clicks its item at index (0 is "(None)"): the list opens under the
        box, one item every ITEM_HEIGHT pixels."""
        self.click(*box)
        time.sleep(1.0 * TIMEOUT_SCALE)
        x, y = box[0], box[1] + FIRST_ITEM_OFFSET + ITEM_HEIGHT * index
        env = dict(os.environ, DISPLAY=self.display.name)
        # The item under the pointer is the one a click chooses: the list sees the pointer arrive first.
        subprocess.run(["xdotool", "mousemove", "--window", str(self.window), str(x), str(y)], env=env, check=True)
        time.sleep(0.5 * TIMEOUT_SCALE)
        self.screenshot("picker-%d-%d" % (box[1], index))
        subprocess.run(["xdotool", "click", "1"], env=env, check=True)

    def clients_gone(self):
        """None of the app's sequencer clients is left (its ports' and its device watch's)."""
        return not any(name.startswith("Glowstack") for name in sequencer_clients().values())


class RealKernelSuite:
    def __init__(self, args):
        self.app_path = os.path.abspath(args.app)
        self.launchpad_path = os.path.abspath(args.launchpad)
        self.daw_path = os.path.abspath(args.daw)
        self.root = tempfile.mkdtemp(prefix="glowstack-realkernel-")
        self.artifacts = os.path.abspath(args.artifacts or os.path.join(self.root, "artifacts"))
        os.makedirs(self.artifacts, exist_ok=True)
        self.display = Display()
        self.home = os.path.join(self.root, "home")  # one user: each case starts where the last left
        os.makedirs(self.home)
        self.devices = []

    def device(self, tool, name):
        path = self.launchpad_path if tool == "launchpad" else self.daw_path
        device = Device([path], os.path.join(self.root, "state"), os.path.join(self.artifacts, name + ".out"))
        self.devices.append(device)
        return device

    def launchpad(self):
        lp = self.device("launchpad", "launchpad")
        wait_for("the Launchpad stand-in's sequencer client", lambda: lp.client() >= 128, 10)
        return lp

    def start_app(self, name):
        app = App(self, name, self.home, os.path.join(self.root, "state"))
        app.wait_for_window()
        return app

    def finish(self, app):
        if app.process.poll() is None:
            app.close()

    def keep_log(self, name):
        """The app's log so far, beside the case's other files."""
        log = os.path.join(self.home, LOG_RELATIVE)
        if os.path.exists(log):
            shutil.copyfile(log, os.path.join(self.artifacts, name + ".log"))

    def tear_down(self):
        for device in self.devices:
            device.stop()
        self.devices = []

    def port_index(self, name):
        """Where a port stands in the editor's Launchpad list (after "(None)")."""
        names = [p[3] for p in writable_ports() if not p[2].startswith("Glowstack")]
        expect(name in names, "the sequencer lists no %r among %r" % (name, names))
        return 1 + names.index(name)

    def saved_audio_setup(self):
        settings = read_properties(os.path.join(self.home, SETTINGS_DIR, SETTINGS_NAME + ".settings")) or {}
        return settings.get("audioSetup", "")


# ------------------------------------------------------------------------------------------------
# The cases.

def expect_released(lp, before, what):
    """After `before` messages: the blank and the return to Live mode, and nothing else."""
    wait_for(what, lambda: len(lp.messages()) >= before + 2 and (lp.view() or None) and lp.view().mode == "live", 10,
             lambda: "the device received %s" % [m[:12].hex(" ") for m in lp.messages()[before:]])
    after = lp.messages()[before:]
    expect(after == [BLACK_FILL, LIVE_MODE],
           "%s: the device should get the black fill and Live mode, nothing else; it got %s" % (what, [m[:12].hex(" ") for m in after]))
    expect(lp.view().all_dark(), "%s: the pads should be dark:\n%s" % (what, lp.view().text()))


def count_takeovers(lp):
    return sum(m == PROGRAMMER_MODE for m in lp.messages())


def case_takeover(suite):
    """1. Chosen in the picker with the mouse: exactly the takeover bytes, each message whole; the
    window closed: blank, Live mode, and the app's sequencer client gone."""
    lp = suite.launchpad()
    app = suite.start_app("takeover")
    app.choose(LAUNCHPAD_BOX, suite.port_index(LAUNCHPAD_PORT))
    wait_for("the takeover after choosing the Launchpad", lambda: len(lp.messages()) >= 3, 15, app.describe)
    messages = lp.messages()
    expect(messages[0] == PROGRAMMER_MODE, "the first message should select programmer mode; the device got %s" % messages[0].hex(" "))
    expect(messages[1] == BLACK_FILL, "the second message should be the whole 408-byte black fill; the device got %d bytes" % len(messages[1]))
    painted = set(index for index, _ in lighting_entries(messages[2]) or [])
    expect(set(PADS) <= painted, "the third message should repaint all 64 pads; it misses %s" % sorted(set(PADS) - painted))
    view = lp.view()
    expect(view.mode == "programmer" and view.errors == 0, "the device should be in programmer mode without errors:\n%s" % app.describe())
    app.wait_for_log("Device change " + ARROW + " takeover triggered (id: %d-1)" % lp.client())
    app.screenshot("takeover")
    before = len(lp.messages())
    app.close()
    expect_released(lp, before, "the quit")
    wait_for("the app's sequencer clients to go", app.clients_gone, 5, lambda: "the sequencer lists %r" % sequencer_clients())
    expect(app.settings() and "Launchpad Mini MK3 LPMiniMK3 MI" in app.settings().get("audioSetup", ""),
           "the settings file should remember the Launchpad; it holds %r" % app.settings())


def case_replug(suite):
    """2. Unplugged and plugged in again, under the same client number within half a second and then
    under another one: taken over again within 2 s each time."""
    lp = suite.launchpad()
    app = suite.start_app("replug")
    wait_for("the remembered Launchpad's takeover", lambda: count_takeovers(lp) >= 1, 15, app.describe)
    for how, pause in (("plug", 0.3), ("plug elsewhere", 1.5)):
        first = lp.client()
        taken = count_takeovers(lp)
        lp.command("unplug")
        wait_for("the stand-in unplugged", lambda: lp.client() == -1, 5)
        time.sleep(pause)
        lp.command(how)
        wait_for("the stand-in plugged in", lambda: lp.client() >= 128, 5)
        expect((lp.client() == first) == (how == "plug"), "the stand-in should come back under %s client number; it was %d, it is %d"
               % ("the same" if how == "plug" else "another", first, lp.client()))
        back = time.monotonic()
        wait_for("the takeover after '%s' (client %d, was %d)" % (how, lp.client(), first),
                 lambda: count_takeovers(lp) > taken and lp.view().mode == "programmer", 2, app.describe)
        print("realkernel: taken over again %.2f s after '%s' (client %d, was %d)" % (time.monotonic() - back, how, lp.client(), first))
    suite.finish(app)


def case_remembered_elsewhere(suite):
    """3. The remembered identifier is held by another device at the next start: nothing is sent to
    it, the Launchpad is found by its name. Choosing another device releases the Launchpad."""
    saved = re.search(r'defaultMidiOutputDevice="(\d+)-1"', suite.saved_audio_setup())
    expect(saved, "the settings file should remember the Launchpad by its identifier; it holds %r" % suite.saved_audio_setup())
    synth = Device([suite.launchpad_path, "--name", SYNTH], os.path.join(suite.root, "synth"), os.path.join(suite.artifacts, "synth.out"))
    suite.devices.append(synth)
    wait_for("the other device's client", lambda: synth.client() >= 128, 10)
    expect(synth.client() == int(saved.group(1)), "the other device should take the Launchpad's old client %s; it has %d"
           % (saved.group(1), synth.client()))
    lp = suite.launchpad()
    app = suite.start_app("elsewhere")
    wait_for("the Launchpad's takeover by its name", lambda: count_takeovers(lp) >= 1, 15, app.describe)
    app.wait_for_log("Startup: remembered Launchpad found " + ARROW + " takeover (id: %d-1)" % lp.client())
    time.sleep(2 * TIMEOUT_SCALE)
    expect(synth.messages() == [], "nothing may be sent to the device of another name; it got %d messages" % len(synth.messages()))

    before = len(lp.messages())
    app.choose(LAUNCHPAD_BOX, suite.port_index(SYNTH + " MI"))
    expect_released(lp, before, "choosing another device")
    taken = count_takeovers(lp)
    app.choose(LAUNCHPAD_BOX, suite.port_index(LAUNCHPAD_PORT))
    wait_for("the Launchpad taken over when chosen again", lambda: count_takeovers(lp) > taken, 10, app.describe)
    suite.finish(app)


def tone_file(path, seconds, amplitude):
    rate = 48000
    frames = b"".join(struct.pack("<hh", *(2 * [int(amplitude * 32767 * math.sin(2 * math.pi * 1000 * i / rate))]))
                      for i in range(rate))
    with wave.open(path, "wb") as f:
        f.setnchannels(2)
        f.setsampwidth(2)
        f.setframerate(rate)
        for _ in range(seconds):
            f.writeframes(frames)


def case_tone(suite):
    """4. A tone played into the loopback card's playback side reaches the app as its capture
    input, and the pads show the meter of a full-scale tone."""
    lp = suite.launchpad()
    path = os.path.join(suite.root, "tone.wav")
    tone_file(path, 60, 1.0)
    app = suite.start_app("tone")
    wait_for("the remembered Launchpad's takeover", lambda: count_takeovers(lp) >= 1, 15, app.describe)
    app.wait_for_log("Audio device: ", timeout=10)
    player = subprocess.Popen(["aplay", "-q", "-D", "plughw:Loopback,1,0", path], stderr=subprocess.PIPE)
    try:
        wait_for_picture(app, meter_picture(0), "the meter of a full-scale tone", 10)
        app.screenshot("tone")
    finally:
        player.terminate()
        player.wait()
    suite.finish(app)


def case_daw(suite):
    """5. DAW mode on the app's own port: a DAW connects to it by name, its handshake is answered
    once, eight strips follow its meters, an armed strip keeps its red pad, and the pads go dark 3 s
    after it stops."""
    lp = suite.launchpad()
    app = suite.start_app("daw")
    wait_for("the remembered Launchpad's takeover", lambda: count_takeovers(lp) >= 1, 15, app.describe)
    app.click(*MCU_TAB_CENTRE)
    app.wait_for_log("MODE SWITCH " + ARROW + " DAW", timeout=5)
    app.choose(DAW_PORT_BOX, 1)
    app.wait_for_log("MCU input opened: " + OWN_DAW_PORT, timeout=10)
    clients = sequencer_clients()
    daw = Device([suite.daw_path, "--port", OWN_DAW_PORT, "--client", APP_CLIENT], os.path.join(suite.root, "state"),
                 os.path.join(suite.artifacts, "daw.out"))
    suite.devices.append(daw)
    wait_for("the DAW connected to the app's own port",
             lambda: os.path.exists(os.path.join(daw.state_dir, "daw.connected")), 15, app.describe)
    daw.send(DEVICE_QUERY)
    wait_for("the handshake's answer", lambda: len(app.sent_to_daw()) >= 1, 10, app.describe)
    time.sleep(1 * TIMEOUT_SCALE)
    answers = app.sent_to_daw()
    expect(len(answers) == 1 and answers[0].startswith(bytes.fromhex("f0 00 00 66 14 01")),
           "the device query should be answered once, as a Mackie Control; the DAW got %s" % [a.hex(" ") for a in answers])
    codes = [12, 10, 8, 6, 4, 3, 2, 1]
    deadline = time.monotonic() + 15 * TIMEOUT_SCALE
    while time.monotonic() < deadline and (lp.view() is None or lp.view().pads() != daw_picture(codes)):
        daw.send(codes_bytes(codes))
        time.sleep(0.1)
    expect(lp.view().pads() == daw_picture(codes), "the eight strips should show codes %s:\n%s" % (codes, lp.view().text()))
    app.screenshot("daw")
    # An armed strip keeps its red pad while its meter falls: what is lit after the DAW stops is the
    # arm alone, until three seconds without meters blank the pads.
    daw.send(bytes.fromhex("90 02 7f"))
    wait_for("strip 3 armed", lambda: lp.view().pad(7, 2) == to_rgb(0x1F), 10, app.describe)
    # The silence is counted from the last meter message.
    daw.send(codes_bytes(codes))
    last_sent = time.monotonic()
    daw.stop()
    time.sleep(max(0.0, last_sent + 2.0 - time.monotonic()))
    if time.monotonic() < last_sent + 2.5:
        expect(lp.view().pad(7, 2) == to_rgb(0x1F), "the armed pad should stay lit until the DAW has been silent for 3 s; "
               "2 s after its last meters the pads show:\n%s" % lp.view().text())
    wait_for("the pads dark 3 s after the DAW's last meters", lambda: lp.view().all_dark(), 2.5, app.describe)
    print("realkernel: pads dark %.2f s after the DAW's last meters" % (time.monotonic() - last_sent))
    print("realkernel: sequencer clients while the DAW was connected: %r" % clients)
    suite.finish(app)


def held_peaks(columns):
    """The Center style's picture once a 0 dBFS tone has stopped with the peaks held until cleared:
    the held cell (row 2, where a full-scale level reaches) red in each of these columns."""
    grid = dark_picture()
    for col in columns:
        grid[2][col] = to_rgb(0x1F)
    return grid


def case_press(suite):
    """6. The Launchpad's pads are buttons over the real sequencer: with the peaks held until
    cleared (chosen with the mouse), a 0 dBFS tone leaves a red pad on top of each meter when it
    stops; a press on a pad of the left meter clears that meter, and the top button of the right-hand
    column clears the other."""
    lp = suite.launchpad()
    path = os.path.join(suite.root, "tone.wav")
    tone_file(path, 3, 1.0)
    app = suite.start_app("press")
    wait_for("the remembered Launchpad's takeover", lambda: count_takeovers(lp) >= 1, 15, app.describe)
    app.click(*AUDIO_TAB_CENTRE)
    app.wait_for_log("Audio device: ", timeout=10)
    app.choose(PEAK_HOLD_BOX, UNTIL_CLEARED)
    subprocess.run(["aplay", "-q", "-D", "plughw:Loopback,1,0", path], check=True)
    wait_for_picture(app, held_peaks([3, 4]), "the held peaks after the tone", 10)
    app.screenshot("press-held")
    lp.command("press 14")   # the bottom pad of column 3: the left meter
    lp.command("release 14")
    wait_for_picture(app, held_peaks([4]), "the left meter's peak cleared by a press on its pad", 5)
    lp.command("press 89")   # the topmost round button of the right-hand column
    lp.command("release 89")
    wait_for_picture(app, held_peaks([]), "every peak cleared by the top right button", 5)
    suite.finish(app)


# In this order: the first chooses the Launchpad that the others find remembered.
CASES = [("takeover", case_takeover), ("remembered-elsewhere", case_remembered_elsewhere), ("replug", case_replug),
         ("tone", case_tone), ("daw", case_daw), ("press", case_press)]


def main():
    parser = argparse.ArgumentParser(description="The shipped Glowstack on a real kernel's MIDI and sound")
    parser.add_argument("--app", required=True)
    parser.add_argument("--launchpad", required=True)
    parser.add_argument("--daw", required=True)
    parser.add_argument("--artifacts")
    parser.add_argument("cases", nargs="*")
    args = parser.parse_args()
    suite = RealKernelSuite(args)
    passed = failed = 0
    try:
        for name, function in CASES:
            if args.cases and name not in args.cases and name != "takeover":
                continue
            start = time.monotonic()
            print("realkernel: case %s" % name, flush=True)
            try:
                function(suite)
                passed += 1
                print("realkernel: case %s passed in %.1f s" % (name, time.monotonic() - start), flush=True)
            except Exception:
                failed += 1
                print("realkernel: case %s FAILED after %.1f s\n%s" % (name, time.monotonic() - start, traceback.format_exc()), flush=True)
            finally:
                suite.keep_log(name)
                subprocess.run(["pkill", "-f", suite.app_path])
                suite.tear_down()
    finally:
        suite.display.stop()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
