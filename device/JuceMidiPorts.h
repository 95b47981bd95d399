// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/MidiPorts.h"

namespace glow
{

// The platform's MIDI devices through JUCE. The Launchpad output is the audio device manager's
// default MIDI output, so the device manager opens, owns and remembers it.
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

private:
    juce::AudioDeviceManager& deviceManager;
};

} // namespace glow
