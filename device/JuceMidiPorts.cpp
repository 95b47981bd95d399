// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/JuceMidiPorts.h"

#include <functional>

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

    // onClose runs when the port goes (the ports made by the application leave its list of own ports).
    class JuceInputPort : public MidiInputPort
    {
    public:
        // Ports opened on existing devices pass no onClose; those made by createInput pass the
        // function that takes them off the list of own ports.
        JuceInputPort (std::unique_ptr<juce::MidiInput> inputToUse, std::function<void()> onCloseToUse = {})
            : input (std::move (inputToUse))
            , onClose (std::move (onCloseToUse))
        {
        }

        ~JuceInputPort() override
        {
            // Stopped before onClose runs, so the input is no longer delivering messages while the
            // port is being forgotten.
            input->stop();

            if (onClose)
                onClose();
        }

        void start() override { input->start(); }
        void stop() override { input->stop(); }

    private:
        std::unique_ptr<juce::MidiInput> input;
        std::function<void()> onClose;
    };

    class JuceOutputPort : public MidiOutputPort
    {
    public:
        JuceOutputPort (std::unique_ptr<juce::MidiOutput> outputToUse, std::function<void()> onCloseToUse = {})
            : output (std::move (outputToUse))
            , onClose (std::move (onCloseToUse))
        {
        }

        ~JuceOutputPort() override
        {
            if (onClose)
                onClose();
        }

        bool send (const juce::MidiMessage& message) override { return sendSafely (*output, message); }

    private:
        std::unique_ptr<juce::MidiOutput> output;
        std::function<void()> onClose;
    };
} // namespace

JuceMidiPorts::JuceMidiPorts (juce::AudioDeviceManager& manager)
    : deviceManager (manager)
{
}

juce::Array<MidiPortInfo> JuceMidiPorts::getAvailableOutputs() const
{
    return list (outputs, false);
}

juce::Array<MidiPortInfo> JuceMidiPorts::getAvailableInputs() const
{
    return list (inputs, true);
}

// Serves both directions, each with its own cached Listing; the listings are mutable so that the
// const getters can refresh them. The result never contains the ports this object made itself, so
// the application is not offered its own ports as devices.
juce::Array<MidiPortInfo> JuceMidiPorts::list (Listing& listing, bool listInputs) const
{
    // Taken before the devices are read, so that a change during the reading shows up as a
    // different count afterwards and the listing is not kept as current.
    const auto changeCount = watch.getChangeCount();

    // A negative count from the watch never counts as a match, so the devices are then read on
    // every call. The same test makes a listing marked -1 stale.
    if (changeCount >= 0 && changeCount == listing.changeCount)
        return listing.devices;

    listing.devices = toPortInfos (listInputs ? juce::MidiInput::getAvailableDevices() : juce::MidiOutput::getAvailableDevices());
    listing.devices.removeIf ([this] (const MidiPortInfo& device)
                              { return ownPorts.contains (device.identifier); });

    // Read the count again: the listing itself may have announced something (a port JUCE made).
    listing.changeCount = watch.getChangeCount() == changeCount ? changeCount : -1;
    return listing.devices;
}

juce::String JuceMidiPorts::getLaunchpadIdentifier() const
{
    return deviceManager.getDefaultMidiOutputIdentifier();
}

bool JuceMidiPorts::hasLaunchpadOutput() const
{
    // Asks for the open output itself, not for the chosen identifier.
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
    // This second call opens the device anew even when the identifier is the one that was chosen
    // before.
    deviceManager.setDefaultMidiOutputDevice (identifier);
}

bool JuceMidiPorts::sendToLaunchpad (const juce::MidiMessage& message)
{
    auto* output = deviceManager.getDefaultMidiOutput();

    // The null test comes first: with no output open the result is false and nothing is sent. A
    // send that throws gives false too, so the caller can't tell the two apart.
    return output != nullptr && sendSafely (*output, message);
}

juce::ChangeBroadcaster& JuceMidiPorts::getChangeBroadcaster()
{
    // The device manager is itself the broadcaster, so listeners are also called for its audio
    // device changes.
    return deviceManager;
}

std::unique_ptr<MidiInputPort> JuceMidiPorts::openInput (const juce::String& identifier, juce::MidiInputCallback& callback)
{
    // JUCE returns null when the device can't be opened, and the caller then gets a null port. An
    // opened input delivers nothing until start() is called. JUCE keeps only a pointer to the
    // callback, so the callback must outlive the port.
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

int JuceMidiPorts::getDepartureCount (const juce::String& identifier)
{
    return watch.getDepartureCount (identifier);
}

//==============================================================================
bool JuceMidiPorts::canCreatePorts() const
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // On other platforms createInput and createOutput return null without asking JUCE for a port.
    return true;
#else
    return false;
#endif
}

std::unique_ptr<MidiInputPort> JuceMidiPorts::createInput (const juce::String& name, juce::MidiInputCallback& callback)
{
    auto input = canCreatePorts() ? juce::MidiInput::createNewDevice (name, &callback) : nullptr;

    if (input == nullptr)
        return nullptr;

    // Done before the move below, in a statement of its own: once the input has been moved from,
    // its identifier can't be read any more.
    auto forget = adoptOwnPort (input->getIdentifier());
    return std::make_unique<JuceInputPort> (std::move (input), std::move (forget));
}

std::unique_ptr<MidiOutputPort> JuceMidiPorts::createOutput (const juce::String& name)
{
    auto output = canCreatePorts() ? juce::MidiOutput::createNewDevice (name) : nullptr;

    if (output == nullptr)
        return nullptr;

    // As in createInput, the identifier is read while output still holds the device.
    auto forget = adoptOwnPort (output->getIdentifier());
    return std::make_unique<JuceOutputPort> (std::move (output), std::move (forget));
}

// The lists leave the app's own ports out: they are read again whenever one comes or goes. The
// returned function is run when the port goes.
std::function<void()> JuceMidiPorts::adoptOwnPort (const juce::String& identifier)
{
    ownPorts.add (identifier);
    // Both counts become -1, which list() never takes for current, so the next call for either
    // direction reads the devices again and filters them by the new ownPorts.
    inputs.changeCount = outputs.changeCount = -1;

    // The function keeps a copy of the identifier but only a pointer to this object, so every port
    // made here must be destroyed before the JuceMidiPorts that made it.
    return [this, identifier]
    {
        ownPorts.removeString (identifier);
        inputs.changeCount = outputs.changeCount = -1;
    };
}

} // namespace glow
