// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace glow
{

// A MIDI device as the platform lists it: the name the user sees and the identifier it opens by.
struct MidiPortInfo
{
    juce::String name;
    juce::String identifier;
};

// An open MIDI input. Messages reach the callback on the input's own thread between start() and
// stop(); none arrives once stop() has returned or the port is destroyed.
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// An open MIDI output. Only the DAW port's output is opened this way; it is written only to answer
// the DAW's handshake requests, on the message thread.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    // Sends one message at once. False when the send failed (a driver that throws counts as one).
    virtual bool send (const juce::MidiMessage& message) = 0;
};

// Everything the application shell asks of the platform's MIDI devices. The application uses
// JuceMidiPorts, which forwards to JUCE (the Launchpad output is the audio device manager's default
// MIDI output, remembered with the audio setup); tests and the simulator use VirtualMidiPorts,
// which emulates the Launchpad and a DAW port. All calls except the input callbacks happen on the
// message thread.
class MidiPorts
{
public:
    virtual ~MidiPorts() = default;

    // The devices in the platform's order.
    virtual juce::Array<MidiPortInfo> getAvailableOutputs() const = 0;
    virtual juce::Array<MidiPortInfo> getAvailableInputs() const = 0;

    // The chosen Launchpad output: its identifier (empty when none), and whether it is open.
    virtual juce::String getLaunchpadIdentifier() const = 0;
    virtual bool hasLaunchpadOutput() const = 0;

    // Opens the output with this identifier as the Launchpad (an empty identifier chooses none),
    // closes the previous one and, when the choice changed, notifies the change listeners
    // synchronously before returning.
    virtual void chooseLaunchpad (const juce::String& identifier) = 0;

    // Opens the output with this identifier as the Launchpad anew, also when it is the one already
    // chosen: after the device went away and came back, the old connection to it is dead. Notifies
    // the change listeners (possibly more than once) as chooseLaunchpad does.
    virtual void reopenLaunchpad (const juce::String& identifier) = 0;

    // Sends one message to the Launchpad output at once. False when there is no output or the send
    // failed; the caller decides what a failure means.
    virtual bool sendToLaunchpad (const juce::MidiMessage& message) = 0;

    // Broadcasts when the Launchpad choice changes (and, in the application, on every other change
    // of the audio device manager).
    virtual juce::ChangeBroadcaster& getChangeBroadcaster() = 0;

    // Null when the device is missing or cannot be opened.
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;

    // How often the device with this identifier went away (its port, or the whole client that
    // held it) since the ports were made, as the platform announces it; -1 where it announces
    // nothing. A device that left and came back under the same identifier between two looks at
    // the list shows only here: its old connection is dead although the list looks the same.
    virtual int getDepartureCount (const juce::String& identifier) = 0;

    // The name of the application's own DAW port, which a DAW connects to as its control
    // surface's input and output.
    static constexpr const char* ownPortName = "Glowstack DAW";

    // Whether the platform lets the application make ports of its own (Linux and macOS do).
    virtual bool canCreatePorts() const = 0;

    // The application's own input or output of that name, which other programs see and connect
    // to; it is listed by neither getAvailableInputs() nor getAvailableOutputs(). Null where the
    // platform cannot make one.
    virtual std::unique_ptr<MidiInputPort> createInput (const juce::String& name, juce::MidiInputCallback& callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> createOutput (const juce::String& name) = 0;
};

} // namespace glow
