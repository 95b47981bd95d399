// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/MidiDeviceWatch.h"
#include "device/MidiPorts.h"

#include <functional>

namespace glow
{

// The platform's MIDI devices through JUCE. The Launchpad output is the audio device manager's
// default MIDI output, so the device manager opens, owns and remembers it. Where the platform
// announces devices coming and going, the lists are read again only after a change: on Linux every
// listing otherwise opens and closes a sequencer client of its own.
class JuceMidiPorts : public MidiPorts
{
public:
    explicit JuceMidiPorts (juce::AudioDeviceManager& deviceManager);

    juce::Array<MidiPortInfo> getAvailableOutputs() const override;
    juce::Array<MidiPortInfo> getAvailableInputs() const override;

    juce::String getLaunchpadIdentifier() const override;
    bool hasLaunchpadOutput() const override;
    void chooseLaunchpad (const juce::String& identifier) override;
    void reopenLaunchpad (const juce::String& identifier) override;
    bool sendToLaunchpad (const juce::MidiMessage& message) override;
    juce::ChangeBroadcaster& getChangeBroadcaster() override;

    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

    int getDepartureCount (const juce::String& identifier) override;

    bool canCreatePorts() const override;
    std::unique_ptr<MidiInputPort> createInput (const juce::String& name, juce::MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> createOutput (const juce::String& name) override;

private:
    struct Listing
    {
        juce::Array<MidiPortInfo> devices;
        int changeCount = -1; // the watch's count when read; -1: read it again
    };

    juce::Array<MidiPortInfo> list (Listing& listing, bool inputs) const;
    std::function<void()> adoptOwnPort (const juce::String& identifier);

    juce::AudioDeviceManager& deviceManager;
    MidiDeviceWatch watch;
    mutable Listing outputs, inputs;
    juce::StringArray ownPorts; // the identifiers of the ports made by createInput and createOutput
};

} // namespace glow
