// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/MidiMsg.h"
#include "device/MidiPorts.h"
#include "device/PadPresses.h"

#include <memory>
#include <vector>

namespace glow
{

// The chosen Launchpad as the scheduler sees it: every send to it, the takeover (the reset at
// once, the rest of the sequence two ticks later so that the device has left its boot state), the
// reset at shutdown and when the user chooses another device, and the replug check that notices
// the device going away and takes it over again when it is back. It logs each of these itself.
//
// A device is known by its identifier and its name. The platform may give a freed identifier to
// another device (ALSA numbers clients from the lowest free one), so where the two disagree the
// name decides, and nothing is sent to a device of another name.
//
// The Launchpad's input, the device's own, is open while the device is taken over: its pad presses
// clear meters (see PadPresses). It is opened with each takeover, closed when the device goes or
// another is chosen and at shutdown, and looked for again at each replug check while it is
// missing. Whether it is missing or cannot be opened is logged once, until it opens; clearing from
// the editor does not need it.
//
// Message thread only, except the input's callback, which only records presses.
class LaunchpadLink
{
public:
    static constexpr int takeoverTicks = 2;

    explicit LaunchpadLink (MidiPorts& ports);
    ~LaunchpadLink();

    // At start-up: takes over the Launchpad chosen in an earlier session, if it is there. The
    // platform has reopened it by its saved identifier; when the device there has another name
    // than the saved one, the device of that name is chosen instead, or none (and the replug check
    // takes the saved one over when it shows up). An empty saved name trusts the platform's choice.
    // True when it took a device over, so that the caller repaints everything.
    bool takeOverRemembered (const MidiPortInfo& saved);

    // After the port layer announced a change: releases the previous Launchpad (blank, Live mode)
    // and takes over a newly chosen one. True when it took one over, so that the caller repaints
    // everything.
    bool followChoice();

    // Sends the reset and defers the rest of the takeover by takeoverTicks ticks.
    void sendTakeover();

    // Once a tick: counts the deferred takeover down and sends its body when due. True while a
    // takeover was pending this tick, which then sends nothing else.
    bool continueTakeover();

    // Once a statistics window. True when the Launchpad came back and was taken over again. Where
    // the platform announces departures, a device that went away and came back between two checks
    // counts as gone and is taken over again at once.
    bool checkConnection();

    // Blanks the pads and returns the device to Live mode, if it can be reached.
    void sendShutdownReset();

    // A Launchpad is chosen and has not gone from the device list.
    bool canSend() const;

    bool send (const MidiMsg& message);

    // Sends in order, outside the scheduler's queues and budget; the first failure is logged with
    // the given line and ends the burst.
    void sendAll (const juce::MidiBuffer& messages, const juce::String& failureLine);

    int getTakeoverCountdown() const noexcept { return takeoverCountdown; }

    // The pad presses since the last call.
    PadPresses::Taken takePresses() noexcept { return pressReceiver.presses.take(); }

    // Whether the Launchpad's input is open, and under which name.
    bool hasInput() const noexcept { return input != nullptr; }
    const juce::String& getInputName() const noexcept { return inputName; }

    // The names under which the input of the output of this name may be listed, the likeliest
    // first: the same name (ALSA lists a device's two directions as one port), then the name with
    // "Out" and "In" exchanged as macOS ("LPMiniMK3 MIDI Out" / "LPMiniMK3 MIDI In") and Windows
    // ("MIDIOUT2 (LPMiniMK3 MIDI)" / "MIDIIN2 (LPMiniMK3 MIDI)") name them.
    static juce::StringArray inputNamesFor (const juce::String& outputName);

private:
    // Runs on the input's MIDI thread; records presses and nothing else.
    struct PressReceiver : public juce::MidiInputCallback
    {
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override { presses.process (message); }

        PadPresses presses;
    };

    void openInput();
    void closeInput();
    MidiPortInfo findInput() const;
    void reportInputFailure (const juce::String& line);

    void remember();
    bool hasGoneAway();
    const MidiPortInfo* findBack (const juce::Array<MidiPortInfo>& outputs) const;
    void reconnect (const MidiPortInfo& device);
    void chooseByName (const MidiPortInfo& saved);
    void release (const MidiPortInfo& device);

    MidiPorts& ports;
    juce::String lastIdentifier;
    std::vector<MidiMsg> pendingTakeoverBody;
    int takeoverCountdown = 0;

    // The chosen Launchpad as last seen listed; while it is gone nothing is sent to it, and it is
    // reopened when a device with its identifier, or else its name, is listed again.
    MidiPortInfo remembered;
    int departuresSeen = -1; // the platform's departure count of the device when it was taken over
    bool gone = false;
    bool reopening = false;

    PressReceiver pressReceiver; // before the input, which calls it until it is gone
    std::unique_ptr<MidiInputPort> input;
    juce::String inputName;
    juce::String lastInputFailure; // the failure last logged, until the input opens

    JUCE_DECLARE_NON_COPYABLE (LaunchpadLink)
};

} // namespace glow
