// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "emulation/LaunchpadEmulator.h"
#include "tools/seq/SequencerClient.h"

namespace glow
{

// The emulated Launchpad as a client of the ALSA sequencer, named and shaped as Linux shows the
// USB device: client "Launchpad Mini MK3" with the ports 0 "... LPMiniMK3 DA" and 1 "...
// LPMiniMK3 MI", each duplex. What arrives on a port goes to the emulator, and its answers go back
// out of that port. Plugging creates the client, unplugging closes it and the device loses power.
//
// Keeps two files in the folder besides the emulator's own:
//  - launchpad.client: the client number while plugged in, "-1" otherwise (replaced whole);
//  - launchpad.ports: a line per message received, in the order of launchpad.midi: the port it
//    came in on (0 or 1), then the message as launchpad.midi shows it.
//
// Threads: plug and unplug on one controlling thread; messages arrive on the client's reader
// thread, which is then the only one that sends to the device.
class SequencerLaunchpad
{
public:
    static constexpr const char* clientName = "Launchpad Mini MK3";

    // Another name makes another device of the same shape (client NAME, ports "NAME DA" and
    // "NAME MI"): one that may take a freed client number the app still remembers.
    SequencerLaunchpad (LaunchpadEmulator& device, const juce::File& folder, double startMs, const juce::String& name = clientName);
    ~SequencerLaunchpad();

    // Writes "-1" into launchpad.client and starts launchpad.ports afresh.
    bool start (juce::String& error);

    // Comes into being as a new client. Elsewhere: under another client number than the lowest
    // free one (a throw-away client takes that one for the moment). False, with the reason in error,
    // when the sequencer cannot be opened; the device then stays unplugged.
    bool plug (bool elsewhere, juce::String& error);

    // Goes away, and the device loses power: it comes back in Live mode, dark.
    void unplug();

    // The client goes away; the device keeps its state, for whoever reads the files last.
    void close();

    // The user presses or releases the pad or button with this number: what the device sends for
    // it (LaunchpadEmulator::press) goes out of the MIDI port (1), as the device sends its presses.
    // False, with the reason in error, for a number that is no pad or button or a failed send;
    // true with nothing sent while unplugged or in Live mode.
    bool press (int number, bool pressed, juce::String& error);

    bool isPlugged() const { return client != nullptr; }

private:
    bool openClient (juce::String& error);
    void receive (SequencerClient& sender, int port, const juce::MidiMessage& message);
    bool writeClientFile (int clientId);

    LaunchpadEmulator& device;
    const juce::File folder;
    const double startMs;
    const juce::String name;

    std::unique_ptr<SequencerClient> client;

    // Written by the reader thread only, while a client runs.
    std::unique_ptr<juce::FileOutputStream> portLog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerLaunchpad)
};

} // namespace glow
