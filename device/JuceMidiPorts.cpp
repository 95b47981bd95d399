// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/JuceMidiPorts.h"

namespace glow
{

namespace
{
// A platform driver may throw when the device has gone away; that counts as a failed send.
bool sendSafely (juce::MidiOutput& output, const juce::MidiMessage& message)
{
    try
    {
        output.sendMessageNow (message);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

juce::Array<MidiPortInfo> toPortInfos (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::Array<MidiPortInfo> ports;

    for (const auto& device : devices)
        ports.add ({ device.name, device.identifier });

    return ports;
}

class JuceInputPort : public MidiInputPort
{
public:
    explicit JuceInputPort (std::unique_ptr<juce::MidiInput> inputToUse)
        : input (std::move (inputToUse))
    {
    }

    ~JuceInputPort() override { input->stop(); }

    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class JuceOutputPort : public MidiOutputPort
{
public:
    explicit JuceOutputPort (std::unique_ptr<juce::MidiOutput> outputToUse)
        : output (std::move (outputToUse))
    {
    }

    bool send (const juce::MidiMessage& message) override { return sendSafely (*output, message); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};
} // namespace

JuceMidiPorts::JuceMidiPorts (juce::AudioDeviceManager& manager)
    : deviceManager (manager)
{
}

juce::Array<MidiPortInfo> JuceMidiPorts::getAvailableOutputs() const
{
    return toPortInfos (juce::MidiOutput::getAvailableDevices());
}

juce::Array<MidiPortInfo> JuceMidiPorts::getAvailableInputs() const
{
    return toPortInfos (juce::MidiInput::getAvailableDevices());
}

juce::String JuceMidiPorts::getLaunchpadIdentifier() const
{
    return deviceManager.getDefaultMidiOutputIdentifier();
}

bool JuceMidiPorts::hasLaunchpadOutput() const
{
    return deviceManager.getDefaultMidiOutput() != nullptr;
}

void JuceMidiPorts::chooseLaunchpad (const juce::String& identifier)
{
    deviceManager.setDefaultMidiOutputDevice (identifier);
}

void JuceMidiPorts::reopenLaunchpad (const juce::String& identifier)
{
    // The device manager ignores a choice of the output it already has, so it lets go of it first.
    deviceManager.setDefaultMidiOutputDevice ({});
    deviceManager.setDefaultMidiOutputDevice (identifier);
}

bool JuceMidiPorts::sendToLaunchpad (const juce::MidiMessage& message)
{
    auto* output = deviceManager.getDefaultMidiOutput();

    return output != nullptr && sendSafely (*output, message);
}

juce::ChangeBroadcaster& JuceMidiPorts::getChangeBroadcaster()
{
    return deviceManager;
}

std::unique_ptr<MidiInputPort> JuceMidiPorts::openInput (const juce::String& identifier, juce::MidiInputCallback& callback)
{
    if (auto input = juce::MidiInput::openDevice (identifier, &callback))
        return std::make_unique<JuceInputPort> (std::move (input));

    return nullptr;
}

std::unique_ptr<MidiOutputPort> JuceMidiPorts::openOutput (const juce::String& identifier)
{
    if (auto output = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<JuceOutputPort> (std::move (output));

    return nullptr;
}

} // namespace glow
