// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/MidiPorts.h"
#include "emulation/LaunchpadEmulator.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace glow
{

// MIDI devices for machines without a MIDI system: an emulated Launchpad (its output, and its input
// of the same name, which carries its pad and button presses), a DAW port (an
// input whose messages the owner supplies and an output of the same name, which records what it
// is sent) and one other ordinary input and output. Messages supplied for an input arrive on that
// input's own thread, as from a real MIDI driver.
class VirtualMidiPorts : public MidiPorts
{
public:
    static constexpr const char* launchpadName = "Launchpad Mini MK3 (virtual)";
    static constexpr const char* dawPortName = "Glowstack Virtual DAW";
    static constexpr const char* otherPortName = "Other MIDI (virtual)";

    static constexpr const char* launchpadId = "virtual-launchpad";
    static constexpr const char* launchpadInputId = "virtual-launchpad-in";
    static constexpr const char* dawInputId = "virtual-daw-in";
    static constexpr const char* dawOutputId = "virtual-daw-out";
    static constexpr const char* otherInputId = "virtual-other-in";
    static constexpr const char* otherOutputId = "virtual-other-out";
    static constexpr const char* ownInputId = "virtual-own-in";
    static constexpr const char* ownOutputId = "virtual-own-out";

    VirtualMidiPorts();
    ~VirtualMidiPorts() override;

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

    // Off by default. When on, the application's own input is fed by sendFromInput (ownInputId)
    // and its own output records into getSentToDaw(), as the DAW port's do.
    void setCanCreatePorts (bool can) noexcept { canCreate = can; }
    bool canCreatePorts() const override { return canCreate; }
    std::unique_ptr<MidiInputPort> createInput (const juce::String& name, juce::MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> createOutput (const juce::String& name) override;

    LaunchpadEmulator& getLaunchpad() noexcept { return launchpad; }

    // Hands a message to the input with this identifier; it reaches the callback on the input's
    // thread if the input is open and started, and is lost otherwise, as on a real port.
    void sendFromInput (const juce::String& inputIdentifier, const juce::MidiMessage& message);
    void sendFromDaw (const juce::MidiMessage& message) { sendFromInput (dawInputId, message); }

    // The user presses or releases the Launchpad's pad or button with this number (an LED index,
    // see LaunchpadEmulator::isLed): the Launchpad's input delivers what the device sends for it
    // (LaunchpadEmulator::press). False, with nothing sent, for a number that is no pad or button.
    bool pressOnLaunchpad (int number, bool pressed);

    // Blocks until every message handed to the open inputs so far has been delivered or dropped.
    void waitUntilDelivered();

    // Every message sent to the DAW port's output so far, in order.
    std::vector<juce::MidiMessage> getSentToDaw() const;

    // Called with every message the DAW port's output accepts, on the sending thread.
    std::function<void (const juce::MidiMessage&)> onSentToDaw;

    // Makes sends to the DAW port's output fail, as from a driver that throws.
    void setDawOutputFails (bool fails);

    bool isInputOpen (const juce::String& inputIdentifier) const;
    bool isOutputOpen (const juce::String& outputIdentifier) const;

    // Makes openInput fail, as for a device the driver cannot open.
    void setInputsCanOpen (bool canOpen);

    // Unplugs the device with this identifier, or plugs it back in. An absent device is not
    // listed and cannot be opened; an input that was open when it went away never delivers again,
    // not even once the device is back (it must be opened anew). The Launchpad loses power when
    // unplugged (it comes back in Live mode, dark), and sends to it fail from then on until it is
    // chosen or reopened while present. Each unplugging counts as a departure.
    void setDevicePresent (const juce::String& identifier, bool present);
    bool isDevicePresent (const juce::String& identifier) const;

    // How often the inputs or the outputs were listed so far: what a caller that looks for a
    // device costs the platform's MIDI service.
    int getListingCount() const noexcept { return listings.load(); }

    class InputPort;
    class OutputPort;

private:
    friend class InputPort;
    friend class OutputPort;

    void portClosed (InputPort* port);
    void portClosed (OutputPort* port);
    bool sendToDaw (const juce::MidiMessage& message);
    juce::Array<MidiPortInfo> presentOnly (juce::Array<MidiPortInfo> devices) const;
    static juce::String deviceOf (const juce::String& identifier);

    LaunchpadEmulator launchpad;
    juce::ChangeBroadcaster changeBroadcaster;
    juce::String launchpadIdentifier;

    mutable std::mutex portsLock;
    juce::Array<InputPort*> openInputs;
    juce::Array<OutputPort*> openOutputs;
    juce::StringArray absentDevices;
    bool inputsCanOpen = true;
    bool launchpadConnectionLost = false;
    bool dawOutputFails = false;
    bool canCreate = false;
    std::map<juce::String, int> departures;
    std::vector<juce::MidiMessage> sentToDaw;
    mutable std::atomic<int> listings { 0 };
};

} // namespace glow
