#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The app on the sound server of Debian's desktop: PipeWire, with WirePlumber as its session
manager, as users run it.

Each case starts a PipeWire of its own (its own runtime folder and session bus, a null sink and a
virtual source made by a configuration fragment, WirePlumber with the hardware monitors off), starts
glowstack-sim (the application on virtual MIDI devices) on a private Xvfb, plays a 0 dBFS sine with
pw-cat into the virtual source and checks what the emulated Launchpad shows. No JACK server runs:
the first case is a first run, which opens ALSA's default device, PipeWire through its ALSA plugin
(unpacked from Debian's pipewire-alsa into a folder of its own and named in the case's ~/.asoundrc,
so that ALSA's default stays what it is for every other program on the machine); the second runs
the app under pw-jack, on PipeWire's JACK library, with the JACK device type chosen in its settings.

  pipewire.py --sim PATH --alsa-plugin-root DIR [--artifacts DIR] [CASE...]

DIR holds the unpacked package (DIR/usr/lib/<triplet>/alsa-lib/, DIR/usr/share/alsa/alsa.conf.d/).
Every case takes turns with every other run of the app on this machine, and stops all it started.
"""
import argparse
import fcntl
import glob
import math
import os
import struct
import subprocess
import sys
import tempfile
import time
import traceback

from harness import *  # noqa: F401,F403  (the cases speak the machinery's vocabulary)

NULL_SINK = "glowstack-null-sink"
VIRTUAL_SOURCE = "glowstack-virtual-source"
# What JACK clients see of the virtual source (its description): the input device the JACK case chooses.
VIRTUAL_SOURCE_DESCRIPTION = "Glowstack virtual source"
NULL_SINK_DESCRIPTION = "Glowstack null sink"
TONE_NODE = "glowstack-tone"
JACK_INPUTS = ("Glowstack:in_1", "Glowstack:in_2")

PIPEWIRE_FRAGMENT = """\
context.objects = [
    { factory = adapter
        args = {
            factory.name     = support.null-audio-sink
            node.name        = "%s"
            node.description = "%s"
            media.class      = "Audio/Sink"
            audio.position   = "FL,FR"
        }
    }
    { factory = adapter
        args = {
            factory.name     = support.null-audio-sink
            node.name        = "%s"
            node.description = "%s"
            media.class      = "Audio/Source/Virtual"
            audio.position   = "FL,FR"
        }
    }
]
""" % (NULL_SINK, NULL_SINK_DESCRIPTION, VIRTUAL_SOURCE, VIRTUAL_SOURCE_DESCRIPTION)

# The machine's sound cards and cameras stay out of the case's graph: the virtual source
# is the only source, and so the default one.
WIREPLUMBER_FRAGMENT = """\
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
"""

TONE_SECONDS = 60
TONE_RATE = 48000
TONE_HZ = 1000  # at 48 kHz every 48th sample is a peak of exactly 1.0


class PipeWire:
    """A PipeWire of the case's own: a session bus, pipewire with the fragment above, and
    WirePlumber, each in the case's runtime folder (under root, short enough for socket names),
    logging into folder. stop() ends them in reverse order."""

    def __init__(self, root, folder):
        self.runtime = os.path.join(root, "runtime")
        config = os.path.join(root, "config")
        os.makedirs(self.runtime, mode=0o700)
        write_file(os.path.join(config, "pipewire", "pipewire.conf.d", "glowstack.conf"), PIPEWIRE_FRAGMENT)
        write_file(os.path.join(config, "wireplumber", "main.lua.d", "51-glowstack.lua"), WIREPLUMBER_FRAGMENT)
        self.folder = folder
        self.processes = []
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, XDG_CONFIG_HOME=config,
                        XDG_STATE_HOME=os.path.join(root, "state"), XDG_DATA_HOME=os.path.join(root, "data"))
        for name in ("PIPEWIRE_REMOTE", "PIPEWIRE_CONFIG_DIR", "JACK_DEFAULT_SERVER"):
            self.env.pop(name, None)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.runtime, "bus")

    def start_all(self):
        """Starts the bus, the server and the session manager, each once the one before is up."""
        self.start("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address", self.env["DBUS_SESSION_BUS_ADDRESS"]])
        wait_for("the session bus", lambda: os.path.exists(os.path.join(self.runtime, "bus")) or self.ended(), 10)
        self.check_running()
        self.start("pipewire", ["pipewire"])
        wait_for("the PipeWire server with the virtual source",
                 lambda: VIRTUAL_SOURCE in self.tool(["pw-cli", "ls", "Node"]) or self.ended(), 10)
        self.check_running()
        self.start("wireplumber", ["wireplumber"])
        # WirePlumber is ready once it has chosen the default source, which only it does.
        wait_for("WirePlumber to make the virtual source the default one",
                 lambda: VIRTUAL_SOURCE in self.tool(["pw-metadata", "0", "default.audio.source"]) or self.ended(), 10,
                 lambda: self.tool(["pw-metadata", "0"]))
        self.check_running()

    def start(self, name, command):
        log = open(os.path.join(self.folder, name + ".log"), "w")
        process = subprocess.Popen(command, env=self.env, stdout=log, stderr=subprocess.STDOUT)
        self.processes.append((name, process, log))

    def ended(self):
        return any(process.poll() is not None for _, process, _ in self.processes)

    def check_running(self):
        for name, process, _ in self.processes:
            if process.poll() is not None:
                raise CaseFailure("%s ended with status %s; see %s.log" % (name, process.returncode, os.path.join(self.folder, name)))

    def tool(self, command):
        """The output of one of PipeWire's tools run against this server, or "" when it fails."""
        result = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=10)
        return result.stdout if result.returncode == 0 else ""

    def ports(self, which):
        """The ports pw-link lists: "-i" inputs, "-o" outputs."""
        return self.tool(["pw-link", which]).split()

    def links(self):
        return self.tool(["pw-link", "-l"])

    def link(self, output, input):
        result = subprocess.run(["pw-link", output, input], env=self.env, capture_output=True, text=True, timeout=10)
        expect(result.returncode == 0, "pw-link %s %s failed: %s" % (output, input, result.stderr.strip()))

    def stop(self):
        for name, process, log in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            log.close()
        self.processes = []


class PipeWireTone:
    """pw-cat playing the tone file into the virtual source's inputs until stopped. The stream is
    linked by hand: WirePlumber links a playback stream to a sink, never to a source."""

    def __init__(self, pipewire, path):
        self.output = open(os.path.join(pipewire.folder, "tone.out"), "a")
        self.process = subprocess.Popen(["pw-cat", "--playback", "--target", "0", "-P", "{ node.name = %s }" % TONE_NODE, path],
                                        env=pipewire.env, stdout=self.output, stderr=subprocess.STDOUT)
        outputs = ["%s:output_FL" % TONE_NODE, "%s:output_FR" % TONE_NODE]
        wait_for("pw-cat's ports", lambda: set(outputs) <= set(pipewire.ports("-o")) or self.process.poll() is not None, 10)
        expect(self.process.poll() is None, "pw-cat ended with status %s; see tone.out" % self.process.returncode)
        for output, channel in zip(outputs, ("FL", "FR")):
            pipewire.link(output, "%s:input_%s" % (VIRTUAL_SOURCE, channel))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.output.close()


class PipeWireSim(Sim):
    """The simulator in the PipeWire's environment, its command behind a wrapper (pw-jack) or none.
    Its JACK library, jackd2's or PipeWire's, never starts a server of its own."""

    def __init__(self, suite, name, home, env, wrapper=()):
        self.suite = suite
        self.display = suite.display
        self.home = home
        self.state_dir = os.path.join(suite.case_dir, name + "-state")
        self.output_path = os.path.join(suite.case_dir, name + ".out")
        env = dict(env, HOME=home, DISPLAY=self.display.name, JACK_NO_START_SERVER="1")
        env.pop("XDG_CONFIG_HOME", None)
        command = list(wrapper) + [suite.sim_path, "--state-dir", self.state_dir, "--choose-launchpad"]
        self.output = open(self.output_path, "w")
        self.process = subprocess.Popen(command, env=env, stdout=self.output, stderr=subprocess.STDOUT)
        self.window = None


def write_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def write_tone_file(path):
    """TONE_SECONDS of a 0 dBFS sine on both channels, as a 32-bit float WAV file."""
    one_period = b"".join(struct.pack("<ff", v, v) for v in
                          (math.sin(2 * math.pi * TONE_HZ * i / TONE_RATE) for i in range(TONE_RATE // TONE_HZ)))
    data = one_period * (TONE_HZ * TONE_SECONDS)
    header = (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt "
              + struct.pack("<IHHIIHH", 16, 3, 2, TONE_RATE, TONE_RATE * 8, 8, 32) + b"data" + struct.pack("<I", len(data)))
    with open(path, "wb") as f:
        f.write(header + data)


def write_pw_jack_audio_setup(home):
    """The JACK device type chosen, as the app writes it after such a run: the JACK clients of the
    virtual source (whose ports the app connects its inputs to) and of the null sink."""
    write_file(os.path.join(home, SETTINGS_DIR, SETTINGS_NAME + ".settings"), """\
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="%s"
                 audioInputDeviceName="%s" audioDeviceRate="48000.0"/>
  </VALUE>
</PROPERTIES>
""" % (NULL_SINK_DESCRIPTION, VIRTUAL_SOURCE_DESCRIPTION))


def audio_device_entry(sim, device_type, inputs):
    """Waits for the log's line of an audio device of the given type opened with both inputs (the
    app logs the device again as each input is connected), and returns it."""
    prefix, suffix = "Audio device: %s / " % device_type, "inputs: " + inputs

    def entry():
        return next((e for e in sim.log_entries() if e.startswith(prefix) and e.endswith(suffix)), None)

    found = wait_for("a log line %r ... %r" % (prefix, suffix), entry, 15, sim.describe)
    print("pipewire: the app logged %r" % found, flush=True)
    return found


def expect_tone_metered(suite, sim, pipewire):
    """The tone into the virtual source lights the meter of a 0 dBFS peak; stopped, the pads go dark."""
    tone = PipeWireTone(pipewire, suite.tone_path)
    try:
        wait_for_picture_or_links(sim, pipewire, meter_picture(0),
                                  "the meter of a 0 dBFS tone into the virtual source (style Center, Bottom to Top)")
        sim.screenshot("case%s-tone" % suite.number)
    finally:
        tone.stop()
    wait_for_picture_or_links(sim, pipewire, dark_picture(), "every pad dark after the tone stopped")
    view = sim.view()
    expect(view.errors == 0, "the emulator counted %d protocol errors; see %s" % (view.errors, sim.output_path))


def wait_for_picture_or_links(sim, pipewire, expected, what):
    """wait_for_picture, and on failure what PipeWire linked to what."""
    try:
        wait_for_picture(sim, expected, what, timeout=10)
    except CaseFailure as failure:
        raise CaseFailure("%s\nPipeWire's links:\n%s" % (failure, pipewire.links()))


# ------------------------------------------------------------------------------------------------
# The cases.

def case_first_run_alsa(suite):
    """1. First run, no settings, no JACK server: ALSA's default device, PipeWire, meters the tone."""
    pipewire = suite.start_pipewire()
    home = suite.new_alsa_home()
    # A JACK server name that nothing serves: a jackd of another run on this machine stays unseen.
    env = dict(pipewire.env, JACK_DEFAULT_SERVER="glowstack-pipewire-no-jack-%d" % os.getpid())
    sim = suite.start_sim("sim", home, env)
    sim.wait_for_takeover()
    audio_device_entry(sim, "ALSA", "channel 1, channel 2")
    expect_tone_metered(suite, sim, pipewire)
    suite.close_sim(sim)


def case_pw_jack(suite):
    """2. Under pw-jack with JACK chosen: the app's ports in PipeWire, fed from the virtual source."""
    pipewire = suite.start_pipewire()
    home = suite.new_alsa_home()
    write_pw_jack_audio_setup(home)
    sim = suite.start_sim("sim", home, pipewire.env, wrapper=["pw-jack"])
    sim.wait_for_takeover()
    audio_device_entry(sim, "JACK", "capture_FL, capture_FR")
    wait_for("the app's JACK inputs among PipeWire's ports", lambda: set(JACK_INPUTS) <= set(pipewire.ports("-i")), 10,
             lambda: "PipeWire lists the inputs %s" % pipewire.ports("-i"))
    expect_tone_metered(suite, sim, pipewire)
    suite.close_sim(sim)


CASES = [
    ("1", "first run on ALSA's default, PipeWire", case_first_run_alsa),
    ("2", "JACK device type under pw-jack", case_pw_jack),
]


# ------------------------------------------------------------------------------------------------

class PipeWireSuite(Run):
    def __init__(self, args):
        super().__init__(args.sim, None, tempfile.mkdtemp(prefix="glowstack-pipewire-"), args.artifacts,
                         stale_folders=r"case\d+", stale_files=r"case\d+-.*\.png")
        self.plugin_root = os.path.abspath(args.alsa_plugin_root)
        self.tone_path = os.path.join(self.root, "tone.wav")
        write_tone_file(self.tone_path)
        self.number = None
        self.sims = []
        self.pipewire = None

    def set_up(self):
        self.display = Display()

    def start_pipewire(self):
        self.pipewire = PipeWire(tempfile.mkdtemp(prefix="pw-", dir=self.root), self.case_dir)
        self.pipewire.start_all()
        return self.pipewire

    def new_alsa_home(self):
        """A fresh home folder whose ALSA configuration is what Debian's pipewire-alsa installs:
        the plugin's PCM and control, and both as ALSA's default, from the unpacked package."""
        home = tempfile.mkdtemp(prefix="home-", dir=self.case_dir)
        libraries = glob.glob(os.path.join(self.plugin_root, "usr", "lib", "*", "alsa-lib"))
        expect(libraries, "no ALSA plugin folder under %s" % self.plugin_root)
        configs = os.path.join(self.plugin_root, "usr", "share", "alsa", "alsa.conf.d")
        lines = ['%s_type.pipewire { lib "%s" }' % (kind, os.path.join(libraries[0], "libasound_module_%s_pipewire.so" % kind))
                 for kind in ("pcm", "ctl")]
        lines += ["<%s>" % os.path.join(configs, name) for name in ("50-pipewire.conf", "99-pipewire-default.conf")]
        write_file(os.path.join(home, ".asoundrc"), "\n".join(lines) + "\n")
        return home

    def start_sim(self, name, home, env, wrapper=()):
        self.wait_until_alone()
        sim = PipeWireSim(self, name, home, env, wrapper)
        self.sims.append(sim)
        return sim

    def close_sim(self, sim):
        status = sim.close()
        expect(status == 0, "the simulator ended with status %s; see %s" % (status, sim.output_path))

    def run_case(self, number, title, function):
        self.number = number
        self.case_dir = os.path.join(self.artifacts, "case" + number)
        os.makedirs(self.case_dir)
        started = time.monotonic()
        try:
            function(self)
            outcome, reason = "PASS", ""
        except CaseFailure as failure:
            outcome, reason = "FAIL", str(failure)
        except Exception:
            outcome, reason = "FAIL", traceback.format_exc()
        finally:
            for sim in self.sims:
                sim.kill()
            self.sims = []
            if self.pipewire:
                self.pipewire.stop()
                self.pipewire = None
        print("%s case %s (%s) in %.1f s%s" % (outcome, number, title, time.monotonic() - started,
                                               (": " + reason.replace("\n", "\n    ")) if reason else ""), flush=True)
        return outcome


def versions():
    """The server's and the session manager's versions, as their programs say them."""
    said = []
    for program in ("pipewire", "wireplumber"):
        output = subprocess.run([program, "--version"], capture_output=True, text=True).stdout
        said.append("%s %s" % (program, output.split()[-1] if output.split() else "(unknown)"))
    return ", ".join(said)


def main():
    parser = argparse.ArgumentParser(description="Glowstack on PipeWire, through ALSA and through pw-jack")
    parser.add_argument("--sim", required=True, help="the glowstack-sim executable")
    parser.add_argument("--alsa-plugin-root", required=True, help="Debian's pipewire-alsa unpacked (dpkg -x)")
    parser.add_argument("--artifacts", help="folder for screenshots and each case's files")
    parser.add_argument("cases", nargs="*", help="case numbers to run (default: all)")
    args = parser.parse_args()

    # One app on the machine at a time, as in the end-to-end suite.
    with open(SUITE_LOCK, "a") as suite_lock:
        fcntl.flock(suite_lock, fcntl.LOCK_EX)
        suite = PipeWireSuite(args)
        outcomes = []
        try:
            suite.set_up()
            print("pipewire: %s, display %s, artifacts in %s" % (versions(), suite.display.name, suite.artifacts), flush=True)
            for number, title, function in CASES:
                if not args.cases or number in args.cases:
                    outcomes.append(suite.run_case(number, title, function))
        finally:
            suite.tear_down()

    failed = outcomes.count("FAIL")
    print("pipewire: %d passed, %d failed" % (outcomes.count("PASS"), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
