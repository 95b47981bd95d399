#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end suite: the whole application, driven as a user drives it, without hardware.

Each case starts glowstack-sim (the application on virtual MIDI devices) on a private Xvfb with a
private JACK server on its dummy backend, plays tones into its audio inputs with glowstack-tone,
clicks and closes its window like a user, presses the emulated Launchpad's pads through its
command pipe, writes raw MIDI into its DAW pipe, and checks what the emulated Launchpad received
(launchpad.state, launchpad.midi) and what the log says. A case that needs parameters other than
the defaults starts with them in the remembered state, as a user's earlier session leaves them. Every wait
polls with a deadline. A failing case says what the emulator showed against what was expected.

  suite.py --sim PATH --tone PATH [--artifacts DIR] [--editor-cases] [CASE...]

Screenshots of every case's window and each run's files go to the artifacts folder.
"""
import argparse
import contextlib
import fcntl
import math
import os
import subprocess
import sys
import tempfile
import time
import traceback

from harness import *  # noqa: F401,F403  (the cases speak the machinery's vocabulary)
from measure import SIMULATOR_THREADS, thread_ticks


# ------------------------------------------------------------------------------------------------
# The cases.

def start_with_tone(suite):
    """The simulator taken over, with the test tone playing into its inputs."""
    sim = suite.start_sim("sim")
    sim.wait_for_takeover()
    suite.wait_for_app_inputs(sim)
    return sim, Tone(suite)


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
    entries = lighting_entries(messages[2])
    painted = set(index for index, _ in entries or [])
    expect(entries is not None and set(PADS) <= painted,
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
    sim, tone = start_with_tone(suite)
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
    """3. The MCU tab switches to DAW mode; DAW meter bytes light the strips; arming a strip adds its
    red pad and keeps its meter; silence darkens them."""
    suite.require_editor()
    sim = start_daw_mode(suite)
    expect_in_order(sim.log_entries(), [
        "MODE SWITCH %s DAW" % ARROW,
        "MCU input opened: " + DAW_PORT,
        "MCU output opened: " + DAW_PORT,
    ], "DAW port opening")
    codes = [1, 3, 5, 7, 8, 10, 12, 13]
    with sim.daw_host_sending(codes_bytes(codes)):
        wait_for_picture(sim, daw_picture(codes), "the eight DAW strips of codes %s" % codes)
        sim.screenshot("case3-daw")
        expect_in_order(sim.log_entries(), ["PROBE[1/20] d0 01", "PROBE[8/20] d0 7d"], "DAW traffic")
        # While the host keeps sending (every 50 ms here) the strips stay where they are. A send
        # delayed past 300 ms on a busy machine may let a strip fall one code, which is allowed.
        # The two seconds are how long the strips are watched, not a wait: not scaled.
        until = time.monotonic() + 2.0
        while time.monotonic() < until:
            view = sim.view()
            shown = daw_codes(view.pads())
            expect(all(s is not None and c - 1 <= s <= c for s, c in zip(shown, codes)),
                   "the strips should stay as they are while the DAW keeps sending them; they show codes %s:\n%s"
                   % (shown, view.text()))
            time.sleep(0.05)
        # Arming strip 3 lights its quiet-end pad red on top of its meter; disarming takes only that away.
        armed = daw_picture(codes)
        armed[7][2] = to_rgb(0x1F)
        sim.send_from_daw(bytes.fromhex("90 02 7f"))
        wait_for_picture(sim, armed, "strip 3 armed, its meter kept")
        sim.screenshot("case3-daw-armed")
        sim.send_from_daw(bytes.fromhex("90 02 00"))
        wait_for_picture(sim, daw_picture(codes), "strip 3 disarmed, its meter as before")
    wait_for_picture(sim, dark_picture(), "every pad dark three seconds after the DAW fell silent")
    suite.close_sim(sim)


def case_orientation(suite):
    """4. The orientation arrows turn the meter on the Launchpad."""
    suite.require_editor()
    sim, tone = start_with_tone(suite)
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
    sim, tone = start_with_tone(suite)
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
    wanted = ["Shutdown: Launchpad blanked and returned to Live mode", "=== Shutdown ==="]
    expect(entries[-2:] == wanted,
           "the log should end with\n   %s\nbut ends with\n   %s" % ("\n   ".join(wanted), "\n   ".join(entries[-3:])))
    expect("MCU port closed: (none)" not in entries, "the log reports closing a DAW port that was never open")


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
    """7. A host that sends peaks only: the meters hold 300 ms, then fall by themselves, one code per
    150 ms."""
    suite.require_editor()
    sim = start_daw_mode(suite)
    sim.send_from_daw(codes_bytes([12] * 8))
    sent = time.monotonic()
    seen = []  # (seconds since the peak, code shown), from the first lit picture on

    def follow():
        """Notes each new code the eight strips show together; returns the code shown, or None."""
        view = sim.view()
        codes = daw_codes(view.pads()) if view else [None]
        code = codes[0] if len(set(codes)) == 1 else None
        if code is not None and (seen or code > 0) and (not seen or seen[-1][1] != code):
            seen.append((time.monotonic() - sent, code))
        return code

    # The peak shows as code 12 for its first 300 ms. A slow build (ThreadSanitizer's) may paint it
    # a code lower first; the check of every code against the time below still holds it to the decay.
    wait_for("the eight strips lit by the peak of code 12", lambda: follow() is not None and seen, 5,
             sim.describe, interval=0.01)
    wait_for("the peaks to fall dark by themselves", lambda: follow() == 0, 5, sim.describe, interval=0.01)
    went_dark = seen[-1][0]
    shown = [code for _, code in seen]
    expect(shown == sorted(shown, reverse=True) and len(shown) >= 8,
           "the strips should fall code by code; they showed %s" % seen)
    # Code 12 is dark 1.95 s after it arrived; the 3 s silence would be later. These bounds, and
    # the code allowed at each moment below, check the decay's own timing, which the app takes from
    # its clock and not from how fast a build runs: they are not scaled for the slow builds.
    expect(1.85 <= went_dark <= 2.55, "the strips went dark %.2f s after the peak; the decay takes 1.95 s" % went_dark)
    # The peak itself is exempt: a strip rises to a new code at once and then falls at 120 codes a
    # second to where the decay has got to, so a first frame painted late still shows 12 briefly.
    for elapsed, code in seen:
        if code == 12:
            continue
        expected = 12 - math.floor(max(0.0, elapsed - 0.150) / 0.150)
        expect(abs(code - expected) <= 1.5, "%.2f s after the peak the strips showed code %d; the decay gives %d (%s)"
               % (elapsed, code, expected, seen))
    suite.close_sim(sim)


def case_handshake(suite):
    """8. Of a host's burst of device queries only the first main unit's is answered, with the host
    connection query; its reply gets the confirmation."""
    suite.require_editor()
    sim = start_daw_mode(suite)
    sim.send_from_daw(DEVICE_QUERY_BURST)
    wait_for("the host connection query in daw.midi", lambda: HOST_CONNECTION_QUERY in sim.sent_to_daw(), 5,
             lambda: "daw.midi holds %s\n%s" % ([m.hex(" ") for m in sim.sent_to_daw()], sim.describe()))
    sim.send_from_daw(HOST_CONNECTION_REPLY)
    wait_for("the connection confirmation in daw.midi", lambda: CONNECTION_CONFIRMATION in sim.sent_to_daw(), 5,
             lambda: "daw.midi holds %s\n%s" % ([m.hex(" ") for m in sim.sent_to_daw()], sim.describe()))
    expect(sim.sent_to_daw() == [HOST_CONNECTION_QUERY, CONNECTION_CONFIRMATION],
           "the DAW should have received the two answers and nothing else; daw.midi holds %s"
           % [m.hex(" ") for m in sim.sent_to_daw()])
    # The app logs an answer after sending it, so the line may follow daw.midi by a moment.
    sim.wait_for_log("MCU handshake: host connection reply answered")
    expect_in_order(sim.log_entries(), ["MCU handshake: device query answered as model 0x14 (Mackie Control)",
                                        "MCU handshake: host connection reply answered"], "handshake")
    answered = [e for e in sim.log_entries() if e.startswith("MCU handshake: device query answered")]
    expect(len(answered) == 1, "one device query should have been answered; the log says %s" % answered)
    suite.close_sim(sim)


def case_launchpad_replug(suite):
    """9. The Launchpad unplugged and plugged back in is taken over again and shows the meter."""
    sim, tone = start_with_tone(suite)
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
    with sim.daw_host_sending(codes_bytes(codes)):
        wait_for_picture(sim, daw_picture(codes), "the strips of codes %s after the DAW port came back" % codes)
    suite.close_sim(sim)


def case_no_display(suite):
    """11. Without an X display the app says so in one line on stderr and ends with status 1."""
    # An unset DISPLAY means :0 to the window system, which may be this suite's own Xvfb: a display
    # that cannot exist stands for the missing one.
    suite.wait_until_alone()
    home = suite.new_home()
    env = dict(suite.jack.env, HOME=home, DISPLAY=":4095")
    env.pop("XDG_CONFIG_HOME", None)
    result = subprocess.run([suite.sim_path, "--state-dir", os.path.join(suite.case_dir, "state")], env=env,
                            capture_output=True, text=True, timeout=30 * TIMEOUT_SCALE)
    said = [line for line in result.stderr.splitlines() if line.startswith("Glowstack")]
    expect(result.returncode == 1 and said == ["Glowstack: cannot open the X display (DISPLAY is :4095)"],
           "the simulator should end with status 1 and one line on stderr; it ended with status %s and said:\n   %s"
           % (result.returncode, "\n   ".join(result.stderr.splitlines()[-8:])))
    expect(not os.path.exists(os.path.join(home, LOG_RELATIVE)), "the simulator started a log without a display")


def expect_shutdown_done(sim, status, how):
    """What a session's end must leave, however it ends: status 0, the Launchpad in Live mode
    with every LED dark, the processor's state in the settings file, the log's last line."""
    expect(status == 0, "after %s the simulator ended with status %s; see %s" % (how, status, sim.output_path))
    view = sim.view()
    expect(view is not None and view.mode == "live" and view.all_dark(),
           "after %s the Launchpad should be in Live mode and dark; %s" % (how, sim.describe()))
    expect(sim.saved_parameters(), "after %s the settings file holds no processor state: %r" % (how, sim.settings()))
    expect("=== Shutdown ===" in sim.log_entries(), "after %s the log has no shutdown line; %s" % (how, sim.describe()))


def end_by_signal(suite, number):
    sim, tone = start_with_tone(suite)
    try:
        wait_for_picture(sim, meter_picture(0), "the meter of a 0 dBFS tone before the signal")
        status = sim.end_by_signal(number)
    finally:
        tone.stop()
    expect_shutdown_done(sim, status, signal.Signals(number).name)
    expect_in_order(sim.log_entries(), ["Quit requested by " + signal.Signals(number).name,
                                        "Shutdown: Launchpad blanked and returned to Live mode"], "shutdown")


def case_sigterm(suite):
    """12. SIGTERM (logout, system shutdown, kill) ends the app as closing its window does."""
    end_by_signal(suite, signal.SIGTERM)


def case_sighup(suite):
    """13. SIGHUP (the session's terminal gone) ends the app as closing its window does."""
    end_by_signal(suite, signal.SIGHUP)


def case_x_server_lost(suite):
    """14. The X server killed under the app: the Launchpad is still reset, the settings written."""
    display = Display()
    try:
        sim = suite.start_sim("sim", display=display)
        sim.wait_for_takeover()
        suite.wait_for_app_inputs(sim)
        tone = Tone(suite)
        try:
            wait_for_picture(sim, meter_picture(0), "the meter of a 0 dBFS tone before the X server goes")
            display.process.kill()
            display.process.wait(timeout=10)
            status = sim.wait_for_end("the X server being killed")
        finally:
            tone.stop()
    finally:
        if display.process.poll() is None:
            display.stop()
    expect_shutdown_done(sim, status, "the X server's end")


def case_sigkill_keeps_choice(suite):
    """15. A choice is in the settings file within seconds, so a process killed outright loses none."""
    suite.require_editor()
    sim = suite.start_sim("sim")
    sim.wait_for_takeover()
    (x, y), orientation = ARROW_CLUSTER_CENTRES["right"]
    sim.click(x, y)
    wait_for("orientation %d in the settings file after one click on the right arrows" % orientation,
             lambda: sim.saved_parameters().get("orientation") == orientation, 3,
             lambda: "the settings file holds %r" % sim.saved_parameters())
    sim.process.kill()
    sim.process.wait(timeout=10)
    saved = sim.saved_parameters()
    expect(saved.get("orientation") == orientation,
           "after SIGKILL the settings file should still hold orientation %d; it holds %r" % (orientation, saved))
    expect('deviceType="JACK"' in (sim.settings() or {}).get("audioSetup", ""),
           "after SIGKILL the settings file should still hold the audio device; it holds %r" % sim.settings())


def case_jack_restart(suite):
    """16. jackd stopped under the app: the pads fall dark and the log says so; jackd started again:
    the app's ports come back and the tone lights the pads as before."""
    sim, tone = start_with_tone(suite)
    try:
        wait_for_picture(sim, meter_picture(0), "the meter of a 0 dBFS tone before jackd stops")
        suite.jack.stop()
        tone.stop()
        # The meter's fall (300 ms) plus a statistics window, and a second window of slack for when
        # in that window the server stopped.
        wait_for_picture(sim, dark_picture(), "every pad dark after jackd stopped", timeout=3)
        sim.wait_for_log("WARNING: audio device stopped %s JACK / system" % EM_DASH, timeout=3)
        time.sleep(2.5)  # three more retry windows, which must not repeat the warning; not a wait
        stops = [e for e in sim.log_entries() if e.startswith("WARNING: audio device stopped")]
        expect(len(stops) == 1, "the stop should be logged once; the log has %s" % stops)

        suite.jack = Jack(os.path.join(suite.case_dir, "jackd-restarted.log"))
        wait_for("the application's JACK inputs after jackd came back",
                 lambda: {"Glowstack:in_1", "Glowstack:in_2"} <= set(suite.jack.ports()), 5, sim.describe)
        tone = Tone(suite)
        wait_for_picture(sim, meter_picture(0), "the meter of a 0 dBFS tone after jackd came back")
        sim.wait_for_log("Audio device back: JACK / system, 48000 Hz, 512 samples")
    finally:
        tone.stop()
        if suite.jack.process.poll() is not None:
            suite.jack = Jack(os.path.join(suite.case_dir, "jackd-after-case.log"))
    suite.close_sim(sim)


MINIMAL_WINDOW_TITLE = "^glowstack-minimal-window$"  # xdotool's --name pattern


def case_minimal_window_jack(suite):
    """17. glowstack-minimal-window --jack, scripts/measure's reference, opens its JACK device with
    no ALSA device on the machine and where ALSA lists one (a default device on ALSA's null plugin,
    as a sound card or PipeWire's plugin would be): its two inputs and two outputs appear in JACK,
    and it ends with status 0 when its window is closed."""
    minimal = os.path.join(os.path.dirname(os.path.abspath(suite.sim_path)), "glowstack-minimal-window")
    alsa_null_default = os.path.join(suite.case_dir, "asound-null-default.conf")
    with open(alsa_null_default, "w") as conf:
        conf.write("pcm.!default { type null }\n")
    ports = {"Glowstack:in_1", "Glowstack:in_2", "Glowstack:out_1", "Glowstack:out_2"}
    for name, alsa_config in (("no ALSA device", None), ("an ALSA default device", alsa_null_default)):
        env = dict(suite.jack.env, DISPLAY=suite.display.name)
        if alsa_config:
            env["ALSA_CONFIG_PATH"] = alsa_config
        output_path = os.path.join(suite.case_dir, "minimal-window-%s.out" % name.replace(" ", "-"))
        with open(output_path, "w") as output:
            process = subprocess.Popen([minimal, "--jack"], env=env, stdout=output, stderr=subprocess.STDOUT)
        try:
            wait_for("the minimal window's JACK ports with %s" % name,
                     lambda: ports <= set(suite.jack.ports()) or process.poll() is not None, 10)
            expect(process.poll() is None, "with %s the minimal window ended with status %s; see %s"
                   % (name, process.returncode, output_path))
            window = wait_for("the minimal window with %s" % name,
                              lambda: suite.display.visible_windows(MINIMAL_WINDOW_TITLE), 10)[0]
            suite.display.close_window(window)
            try:
                status = process.wait(timeout=CLOSE_SECONDS * TIMEOUT_SCALE)
            except subprocess.TimeoutExpired:
                raise CaseFailure("with %s the minimal window did not end within %d s of its close"
                                  % (name, CLOSE_SECONDS * TIMEOUT_SCALE))
            expect(status == 0, "with %s the minimal window ended with status %d after its close; see %s"
                   % (name, status, output_path))
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


# The processor's parameters as the saved state holds them (choice indices).
CLIP_LATCH = {"clip": 1}
PEAK_HOLD_UNTIL_CLEARED = {"peakHold": 3}
STYLE_STRIPS = {"meterStyle": 5}
ORIENTATION_LEFT_TO_RIGHT = {"orientation": 2}
CLEAR_ALL_BUTTON = 89  # the topmost round button of the right-hand column
# Round buttons that clear nothing: the right-hand column below 89 and the top row.
OTHER_BUTTONS = [19, 29, 39, 49, 59, 69, 79] + list(range(91, 99))
# Style Center: the left channel's meter in upright column 3, the right channel's in column 4.
LEFT_METER, RIGHT_METER = 3, 4


def start_with_parameters(suite, parameters, input_channels=None):
    """The simulator taken over with the given parameters remembered, its inputs in JACK."""
    home = suite.new_home(parameters=parameters, input_channels=input_channels)
    sim = suite.start_sim("sim", home=home)
    sim.wait_for_takeover()
    inputs = set(app_inputs(input_channels or 2))
    wait_for("the application's JACK inputs %s" % sorted(inputs), lambda: inputs <= set(suite.jack.ports()), 10, sim.describe)
    return sim


def press(sim, number):
    """A press and release of a pad or round button of the emulated Launchpad."""
    sim.command("press %d\nrelease %d" % (number, number))


def expect_unchanged(sim, picture, what):
    """The pads still show the picture a second after something that must change nothing. The
    second is how long the pads are watched, not a wait for the app."""
    time.sleep(1.0)
    view = sim.view()
    expect(view.pads() == picture, "%s changed the pads:\n%s\ndifferences:\n%s"
           % (what, view.text(), grid_diff(picture, view.pads())))


def case_clip_latch(suite):
    """18. Clip Latch: a tone over full scale marks both meters' top pads red (orientation Left to
    Right); the marks stay when the tone stops; a press on a pad that no meter shows clears nothing,
    a press on the left meter's row clears its mark and leaves the right one's."""
    orientation = 2
    sim = start_with_parameters(suite, dict(CLIP_LATCH, **ORIENTATION_LEFT_TO_RIGHT))
    tone = Tone(suite, levels=[1.0, 1.0])
    try:
        wait_for_picture(sim, audio_picture({LEFT_METER: readout(1.0, clip=True), RIGHT_METER: readout(1.0, clip=True)}, orientation),
                         "both meters of a +1 dBFS tone with their clip marks")
        sim.screenshot("case18-clipped")
    finally:
        tone.stop()
    latched = audio_picture({LEFT_METER: readout(clip=True), RIGHT_METER: readout(clip=True)}, orientation)
    wait_for_picture(sim, latched, "only the two clip marks after the tone stopped")
    # Pad 14 shows upright column 7 here, where no meter is; upright, it would be the left meter's.
    press(sim, 14)
    expect_unchanged(sim, latched, "a press of pad 14 (no meter's pad in this orientation)")
    press(sim, column_pads(LEFT_METER, orientation)[7])
    wait_for_picture(sim, audio_picture({RIGHT_METER: readout(clip=True)}, orientation),
                     "the left meter's clip mark cleared by a press of pad %d, the right one's kept"
                     % column_pads(LEFT_METER, orientation)[7])
    expect(sim.view().errors == 0, "the emulator counted %d protocol errors; see sim.out" % sim.view().errors)
    suite.close_sim(sim)


def case_peak_hold_until_cleared(suite):
    """19. Peak Hold Until cleared: the held pad of each meter stays after the tone stops, longer
    than the longest timed hold; a round button other than 89 clears nothing; 89 clears both."""
    sim = start_with_parameters(suite, PEAK_HOLD_UNTIL_CLEARED)
    level = -7.9  # the middle of the fourth pad's band
    tone = Tone(suite, levels=[level, level])
    try:
        wait_for_picture(sim, audio_picture({LEFT_METER: readout(level, level), RIGHT_METER: readout(level, level)}),
                         "both meters of a %g dBFS tone" % level)
    finally:
        tone.stop()
    held = audio_picture({LEFT_METER: readout(peak_db=level), RIGHT_METER: readout(peak_db=level)})
    wait_for_picture(sim, held, "only the two held peaks after the tone stopped")
    sim.screenshot("case19-held")
    time.sleep(3.5)  # past the 3 s hold; not a wait
    view = sim.view()
    expect(view.pads() == held, "the held peaks should stay until cleared; 3.5 s later the pads show:\n%s" % view.text())
    for button in (79, 98):
        press(sim, button)
    expect_unchanged(sim, held, "presses of round buttons 79 and 98")
    press(sim, CLEAR_ALL_BUTTON)
    wait_for_picture(sim, dark_picture(), "every held peak cleared by a press of button %d" % CLEAR_ALL_BUTTON)
    suite.close_sim(sim)


# Eight levels in dBFS, one per input, that the Strips style shows as eight different columns:
# one to six pads below full scale (the middle of each pad's band, and -0.6 dB for six pads, whose
# band ends at +3.15 dB), six pads with the red clip mark on top just over full scale, and all eight
# well over it. A seventh pad is lit only over full scale, where the clip mark lights the eighth.
STRIPS_LEVELS = [-21.2, -16.8, -12.3, -7.9, -3.5, -0.6, 1.5, 9.8]


@contextlib.contextmanager
def jack_with_inputs(suite, count):
    """The case's JACK server with `count` capture ports, so that the application has as many
    inputs; the suite's usual server again afterwards."""
    suite.jack.stop()
    suite.jack = Jack(os.path.join(suite.case_dir, "jackd-%d-inputs.log" % count), capture=count)
    try:
        yield
    finally:
        for sim in suite.sims:
            sim.kill()
        suite.jack.stop()
        suite.jack = Jack(os.path.join(suite.case_dir, "jackd-after-case.log"))


def case_strips(suite):
    """20. Strips with eight inputs through JACK at eight levels: channel c in column c, each at its
    own height, the clip mark on those over full scale; silence darkens them."""
    with jack_with_inputs(suite, 8):
        sim = start_with_parameters(suite, STYLE_STRIPS, input_channels=8)
        columns = {c: readout(level, clip=level >= 0.0) for c, level in enumerate(STRIPS_LEVELS)}
        expect(len(set(map(tuple, columns.values()))) == 8, "the levels should give eight different columns: %s" % columns)
        tone = Tone(suite, targets=app_inputs(8), levels=STRIPS_LEVELS)
        try:
            wait_for_picture(sim, audio_picture(columns), "eight strips at levels %s dBFS, channel 1 in column 0" % STRIPS_LEVELS)
            sim.screenshot("case20-strips")
        finally:
            tone.stop()
        wait_for_picture(sim, dark_picture(), "every strip dark after the tone stopped")
        suite.close_sim(sim)


def case_daw_clip_latch(suite):
    """21. DAW mode, Clip Latch: an overload the host sets on strips 2 and 3 stays when the host
    clears it; a press on strip 3's column clears its mark, 89 the other one."""
    suite.require_editor()
    sim = start_daw_mode(suite, parameters=CLIP_LATCH)
    codes = [5] * 8

    def marked(strips):
        picture = daw_picture(codes)
        for strip in strips:
            picture[0][strip] = to_rgb(PEAK_COLOUR)
        return picture

    with sim.daw_host_sending(codes_bytes(codes)):
        wait_for_picture(sim, daw_picture(codes), "the eight DAW strips of code 5")
        sim.send_from_daw(bytes.fromhex("d0 1e d0 2e"))
        wait_for_picture(sim, marked([1, 2]), "the overload marks of strips 2 and 3")
        sim.send_from_daw(bytes.fromhex("d0 1f d0 2f"))
        expect_unchanged(sim, marked([1, 2]), "the host's clear of the overloads (Latch keeps them)")
        sim.screenshot("case21-latched")
        press(sim, column_pads(2, 0)[0])
        wait_for_picture(sim, marked([1]), "strip 3's mark cleared by a press of pad %d, strip 2's kept" % column_pads(2, 0)[0])
        press(sim, CLEAR_ALL_BUTTON)
        wait_for_picture(sim, daw_picture(codes), "strip 2's mark cleared by a press of button %d" % CLEAR_ALL_BUTTON)
    suite.close_sim(sim)


FLOOD_SECONDS = 10.0
FLOOD_PRESSES_PER_SECOND = 1000


class CpuShares:
    """The CPU a process used over a window, in percent of one core: by thread ("name/id"), the
    whole process, and the application's threads alone as scripts/measure counts them."""

    def __init__(self, before, after, seconds):
        scale = 100.0 / (os.sysconf("SC_CLK_TCK") * seconds)
        used = {key: (ticks - before.get(key, 0)) * scale for key, ticks in after.items()}
        self.threads = {"%s/%s" % (name, tid): share for (tid, name), share in used.items()}
        self.whole = sum(used.values())
        self.app = sum(share for (_, name), share in used.items() if name not in SIMULATOR_THREADS)


def feed_commands(sim, lines, per_second, seconds, check=None):
    """Writes the lines (cycled) into the simulator's command pipe at per_second for the given
    time, calling check() between the writes; returns how many lines were written."""
    pipe = open(os.path.join(sim.state_dir, "sim.in"), "w")
    start, sent, total = time.monotonic(), 0, int(seconds * per_second)
    try:
        while time.monotonic() - start < seconds:
            due = min(int((time.monotonic() - start) * per_second), total)
            pipe.write("".join(lines[i % len(lines)] for i in range(sent, due)))
            pipe.flush()
            sent = due
            if check:
                check()
            time.sleep(0.01)
    finally:
        pipe.close()
    return sent


def cpu_while(pid, action):
    """The process's CpuShares while action() runs, and what action() returned."""
    before, start = thread_ticks(pid), time.monotonic()
    result = action()
    return CpuShares(before, thread_ticks(pid), time.monotonic() - start), result


def case_press_flood(suite):
    """22. A flood of presses (1000 a second for 10 s: the left meter's pads and round buttons that
    clear nothing) while a swept tone keeps the meters moving: the left meter's clip mark goes, the
    right one's stays, no pad outside the meters lights, and the pads end exactly where the tone
    leaves them. Prints the simulator's CPU share without presses, with the flood, and with as many
    command lines that send the application nothing (the simulator's own share of the flood); the
    figures are not checked."""
    sim = start_with_parameters(suite, CLIP_LATCH)
    tone = Tone(suite, levels=[1.0, 1.0])
    try:
        wait_for_picture(sim, audio_picture({LEFT_METER: readout(1.0, clip=True), RIGHT_METER: readout(1.0, clip=True)}),
                         "both meters of a +1 dBFS tone with their clip marks")
    finally:
        tone.stop()
    # Swept between -26 and -6 dBFS, three times a second: the meters move, never clip, and never
    # reach the top cell, which shows the clip marks alone.
    tone = Tone(suite, levels=[-6.0, -6.0], sweep=(-20.0, 3.0))
    red = to_rgb(PEAK_COLOUR)
    allowed = {(cell, column) for cell in range(8) for column in (LEFT_METER, RIGHT_METER)}
    cleared = []

    def check_pads():
        pads = sim.view().pads()
        stray = [(r, c) for r in range(8) for c in range(8) if pads[r][c] != "000000" and (r, c) not in allowed]
        expect(not stray, "during the flood pads outside the meters lit: %s\n%s" % (stray, grid_text(pads)))
        expect(pads[0][RIGHT_METER] == red, "during the flood the right meter's clip mark went:\n%s" % grid_text(pads))
        if pads[0][LEFT_METER] == "000000":
            cleared.append(True)

    presses = ["press %d\nrelease %d\n" % (number, number) for number in column_pads(LEFT_METER, 0) + OTHER_BUTTONS]
    # A plugged device plugged again: a command line that reaches the simulator's message thread
    # as a press does, but sends the application nothing.
    idle_commands = ["plug launchpad\n"]
    lines_per_second = 2 * FLOOD_PRESSES_PER_SECOND  # a press and a release each
    pid = sim.process.pid
    try:
        # The swept tone reaches the meters before the first window starts, so that every window
        # measures the same moving meters and none the tone's connection.
        wait_for("the swept tone on the left meter", lambda: sim.view().pads()[7][LEFT_METER] != "000000", 5, sim.describe)
        quiet, _ = cpu_while(pid, lambda: time.sleep(FLOOD_SECONDS))
        flooded, sent = cpu_while(pid, lambda: feed_commands(sim, presses, lines_per_second, FLOOD_SECONDS, check_pads))
        idle, _ = cpu_while(pid, lambda: feed_commands(sim, idle_commands, lines_per_second, FLOOD_SECONDS))
        sim.screenshot("case22-after-flood")
    finally:
        tone.stop()
    expect(sent >= 0.95 * FLOOD_SECONDS * lines_per_second, "the flood sent only %d of %d command lines"
           % (sent, FLOOD_SECONDS * lines_per_second))
    expect(cleared, "the left meter's clip mark was never cleared during the flood")
    wait_for_picture(sim, audio_picture({RIGHT_METER: readout(clip=True)}), "only the right meter's clip mark after the tone stopped")
    view = sim.view()
    expect(view.errors == 0, "the emulator counted %d protocol errors; see sim.out" % view.errors)
    windows = (quiet, flooded, idle)
    busy = sorted(set().union(*(w.threads for w in windows)), key=lambda thread: -flooded.threads.get(thread, 0.0))
    print("case 22: simulator CPU in %% of one core over %g s each, with a swept tone playing; whole process / application "
          "threads:\n    no presses %.2f / %.2f; %d presses and releases %.2f / %.2f; as many idle command lines %.2f / %.2f\n"
          "    the flood costs %.2f / %.2f over no presses, %.2f / %.2f over the idle lines (goal at most 1)\n"
          "    by thread (no presses, flood, idle lines): %s"
          % (FLOOD_SECONDS, quiet.whole, quiet.app, sent // 2, flooded.whole, flooded.app, idle.whole, idle.app,
             flooded.whole - quiet.whole, flooded.app - quiet.app, flooded.whole - idle.whole, flooded.app - idle.app,
             "; ".join("%s %s" % (thread, " ".join("%.1f" % w.threads.get(thread, 0.0) for w in windows))
                       for thread in busy if any(w.threads.get(thread, 0.0) > 0.0 for w in windows))), flush=True)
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
    ("11", "no display", case_no_display),
    ("12", "SIGTERM", case_sigterm),
    ("13", "SIGHUP", case_sighup),
    ("14", "X server lost", case_x_server_lost),
    ("15", "SIGKILL keeps the choice", case_sigkill_keeps_choice),
    ("16", "JACK server restart", case_jack_restart),
    ("17", "minimal window on JACK", case_minimal_window_jack),
    ("18", "clip latch cleared from the pads", case_clip_latch),
    ("19", "peak hold until cleared", case_peak_hold_until_cleared),
    ("20", "Strips with eight inputs", case_strips),
    ("21", "DAW clip latch", case_daw_clip_latch),
    ("22", "flood of presses", case_press_flood),
]


# ------------------------------------------------------------------------------------------------

class Suite(Run):
    def __init__(self, args):
        super().__init__(args.sim, args.tone, tempfile.mkdtemp(prefix="glowstack-e2e-"), args.artifacts,
                         stale_folders=r"case\d+", stale_files=r"case\d+-.*\.png|jackd\.log")
        self.editor_cases = args.editor_cases or EDITOR_READY
        self.case_dir = None
        self.sims = []
        self.known_faults = set()

    def start_sim(self, name, home=None, choose_launchpad=True, alone=True, display=None):
        if alone:
            self.wait_until_alone()
        sim = Sim(self, name, home or self.new_home(), choose_launchpad, display)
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
