# SPDX-License-Identifier: GPL-3.0-or-later
"""A JACK MIDI bridge between a DAW's control-surface ports and the simulator's DAW port, for a
machine without an ALSA sequencer, where the DAW's surface ports exist only in JACK.

What the DAW sends on its surface output goes, as raw MIDI bytes, into the simulator's named pipe
STATE_DIR/daw.in; each new line of STATE_DIR/daw.midi (what the app sent to its DAW port) goes to
the DAW's surface input. Both directions are recorded, one MIDI message per entry (a JACK MIDI event
carries one), with the time.monotonic() at which the bridge saw them, for the checks.

The JACK process thread only moves bytes between the ports and two queues; the files are read and
written by threads of their own, so a slow disk never makes the bridge miss a cycle.
"""

import os
import queue
import threading
import time

import jack  # python3-jack-client


class Bridge:
    """One JACK client with a MIDI input (from the DAW) and a MIDI output (to the DAW)."""

    POLL_SECONDS = 0.005

    def __init__(self, server, state_dir, name="glowstack-bridge"):
        self.pipe_path = os.path.join(state_dir, "daw.in")
        self.sent_path = os.path.join(state_dir, "daw.midi")
        self.lock = threading.Lock()
        self.from_daw = []  # (monotonic seconds, bytes): what the DAW sent
        self.to_daw = []    # (monotonic seconds, bytes): what the app sent, as passed on to the DAW
        self.incoming = queue.SimpleQueue()
        self.outgoing = queue.SimpleQueue()
        self.stopping = threading.Event()
        self.failure = None  # the reason a bridge thread stopped early
        self.started = time.monotonic()

        # Opened without waiting for a reader (there is none when the simulator has gone), then
        # written with blocking writes, so a full pipe slows the bridge down instead of losing bytes.
        self.pipe = os.open(self.pipe_path, os.O_WRONLY | os.O_NONBLOCK)
        os.set_blocking(self.pipe, True)
        self.client = jack.Client(name, servername=server, no_start_server=True)
        self.inport = self.client.midi_inports.register("from_daw")
        self.outport = self.client.midi_outports.register("to_daw")
        self.client.set_process_callback(self._process)
        self.threads = [threading.Thread(target=self._deliver, daemon=True),
                        threading.Thread(target=self._follow_sent, daemon=True)]
        self.client.activate()
        for thread in self.threads:
            thread.start()

    def connect(self, daw_output, daw_input):
        """Connects the DAW's surface output to the bridge and the bridge to the DAW's surface input."""
        self.client.connect(daw_output, self.inport)
        self.client.connect(self.outport, daw_input)

    # The JACK process thread: no file, no wait.
    def _process(self, frames):
        self.outport.clear_buffer()
        while True:
            try:
                message = self.outgoing.get_nowait()
            except queue.Empty:
                break
            self.outport.write_midi_event(0, message)
        now = time.monotonic()
        for _, data in self.inport.incoming_midi_events():
            self.incoming.put((now, bytes(data)))

    def _deliver(self):
        """What the DAW sent, into the simulator's pipe."""
        while not self.stopping.is_set():
            try:
                seen, message = self.incoming.get(timeout=0.1)
            except queue.Empty:
                continue
            with self.lock:
                self.from_daw.append((seen, message))
            try:
                os.write(self.pipe, message)
            except OSError as error:
                self.failure = "writing to %s failed: %s" % (self.pipe_path, error)
                return

    def _follow_sent(self):
        """New whole lines of daw.midi ("<ms> <hex bytes>"), to the DAW."""
        position, pending = 0, b""
        while not self.stopping.wait(self.POLL_SECONDS):
            try:
                with open(self.sent_path, "rb") as log:
                    log.seek(position)
                    chunk = log.read()
            except FileNotFoundError:
                continue
            position += len(chunk)
            pending += chunk
            *lines, pending = pending.split(b"\n")
            now = time.monotonic()
            for line in lines:
                try:
                    message = bytes.fromhex(line.decode().split(" ", 1)[1])
                except (IndexError, ValueError):
                    self.failure = "%s holds a line that is not \"<ms> <hex bytes>\": %r" % (self.sent_path, line)
                    return
                with self.lock:
                    self.to_daw.append((now, message))
                self.outgoing.put(message)

    def received(self):
        """A copy of what the DAW has sent so far."""
        with self.lock:
            return list(self.from_daw)

    def passed_on(self):
        """A copy of what the app has sent to the DAW so far."""
        with self.lock:
            return list(self.to_daw)

    def close(self):
        self.stopping.set()
        for thread in self.threads:
            thread.join()
        self.client.deactivate()
        self.client.close()
        os.close(self.pipe)
