// SPDX-License-Identifier: GPL-3.0-or-later
#include "emulation/VirtualMidiPorts.h"

#include <condition_variable>
#include <deque>
#include <thread>

namespace glow
{

//==============================================================================
// An open virtual input: a thread that delivers the queued messages while the port is started.
class VirtualMidiPorts::InputPort : public MidiInputPort
{
public:
    // Simulates a set of MIDI devices in memory, with ports that can be opened, fed, unplugged and
    // closed. A message for an input goes from sendFromInput into the queue of each matching open
    // port, whose own thread passes it to the callback while the port is started. Outputs lead
    // back to the owner, which forwards to the emulated Launchpad, records for the DAW or merely
    // accepts. portsLock guards the lists of open ports and absent devices; it is taken before a
    // port's own locks, and user callbacks for sent messages run after it is released.
    InputPort (VirtualMidiPorts& ownerToUse, const juce::String& id, juce::MidiInputCallback& callbackToUse)
        : owner (ownerToUse)
        , identifier (id)
        , callback (callbackToUse)
        , thread ([this]
                  { run(); })
    {
    }

    ~InputPort() override
    {
        // Leaving the owner's list comes first: sendFromInput posts while holding portsLock, so
        // once this returns no further message can be posted to a port that is being destroyed.
        owner.portClosed (this);
        stop();

        {
            const std::lock_guard<std::mutex> guard (queueLock);
            // Set under queueLock so the thread cannot miss it between testing its wait condition
            // and going to sleep.
            quitting = true;
        }

        wake.notify_all();
        // The thread uses this object's members, so it must have ended before they are destroyed.
        thread.join();
    }

    void start() override
    {
        const std::lock_guard<std::mutex> guard (deliveryLock);
        // A port whose device was unplugged stays dead, and starting it again has no effect.
        started = ! dead;
    }

    // Waits for a delivery in progress, so no callback runs once this returns.
    void stop() override
    {
        const std::lock_guard<std::mutex> guard (deliveryLock);
        started = false;
    }

    void post (const juce::MidiMessage& message)
    {
        {
            const std::lock_guard<std::mutex> guard (queueLock);

            if (unplugged)
                return;

            // Queued whether or not the port is started; that is decided at delivery, so a message
            // reaching a stopped port is dropped there.
            queue.push_back (message);
        }

        wake.notify_all();
    }

    void waitUntilIdle()
    {
        std::unique_lock<std::mutex> guard (queueLock);
        // An empty queue is not enough, because the last message may have been taken out while its
        // callback is still running.
        idle.wait (guard, [this]
                   { return queue.empty() && ! delivering; });
    }

    // The device went away: what is queued is lost and nothing is delivered any more.
    void unplug()
    {
        {
            const std::lock_guard<std::mutex> guard (queueLock);
            unplugged = true;
            queue.clear();
        }

        // The two locks are taken one after the other, never nested. Waiting for deliveryLock lets
        // a running callback finish; a message already taken from the queue but not yet delivered
        // then finds started false and is dropped.
        const std::lock_guard<std::mutex> guard (deliveryLock);
        started = false;
        dead = true;
    }

    const juce::String& getIdentifier() const noexcept { return identifier; }

private:
    void run()
    {
        for (;;)
        {
            juce::MidiMessage message;

            {
                std::unique_lock<std::mutex> guard (queueLock);
                wake.wait (guard, [this]
                           { return quitting || ! queue.empty(); });

                // Quitting wins over waiting messages, so whatever is still queued when the port
                // closes is discarded.
                if (quitting)
                    return;

                message = queue.front();
                queue.pop_front();
                // Set under the same lock as the removal, so waitUntilIdle cannot see an empty
                // queue while this message is still on its way.
                delivering = true;
            }

            // Delivered without queueLock, so a slow callback does not hold up post.
            deliver (message);

            {
                const std::lock_guard<std::mutex> guard (queueLock);
                delivering = false;
            }

            idle.notify_all();
        }
    }

    void deliver (const juce::MidiMessage& message)
    {
        const std::lock_guard<std::mutex> guard (deliveryLock);

        // The lock is held throughout the callback, which is what makes stop wait for it. The
        // callback must therefore not start, stop or close its own port. The source is null
        // because no juce::MidiInput stands behind this port.
        if (started)
            callback.handleIncomingMidiMessage (nullptr, message);
    }

    VirtualMidiPorts& owner;
    const juce::String identifier;
    juce::MidiInputCallback& callback;

    // Guards started and dead, and is held while a callback runs.
    std::mutex deliveryLock;
    bool started = false;
    bool dead = false;

    // Guards the queue and the three flags below it, and is held only briefly.
    std::mutex queueLock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<juce::MidiMessage> queue;
    bool delivering = false;
    bool quitting = false;
    bool unplugged = false;

    // Declared last so that the locks, conditions and flags exist before the constructor starts
    // the thread that uses them.
    std::thread thread;
};

class VirtualMidiPorts::OutputPort : public MidiOutputPort
{
public:
    OutputPort (VirtualMidiPorts& ownerToUse, const juce::String& id)
        : owner (ownerToUse)
        , identifier (id)
    {
    }
    ~OutputPort() override { owner.portClosed (this); }

    // The other outputs accept anything and show nothing.
    bool send (const juce::MidiMessage& message) override
    {
        // The application's own output shares the DAW port's record and its failure switch.
        if (identifier == dawOutputId || identifier == ownOutputId)
            return owner.sendToDaw (message);

        // A second connection to the Launchpad reaches the device as the chosen one does.
        if (identifier == launchpadId)
            return owner.isDevicePresent (identifier) && owner.launchpad.receive (message);

        return owner.isDevicePresent (identifier);
    }

    const juce::String& getIdentifier() const noexcept { return identifier; }

private:
    VirtualMidiPorts& owner;
    const juce::String identifier;
};

//==============================================================================
VirtualMidiPorts::VirtualMidiPorts() = default;

// Each port keeps a reference to this object and calls portClosed on it from its destructor, so a
// port that outlived it would use a destroyed owner.
VirtualMidiPorts::~VirtualMidiPorts()
{
    // Ports must be closed before their devices go.
    jassert (openInputs.isEmpty() && openOutputs.isEmpty());
}

juce::Array<MidiPortInfo> VirtualMidiPorts::getAvailableOutputs() const
{
    // Counted even when called from chooseLaunchpad, so each choice adds a listing.
    ++listings;
    juce::Array<MidiPortInfo> outputs;
    outputs.add ({ launchpadName, launchpadId });
    outputs.add ({ dawPortName, dawOutputId });
    outputs.add ({ otherPortName, otherOutputId });
    return presentOnly (outputs);
}

juce::Array<MidiPortInfo> VirtualMidiPorts::getAvailableInputs() const
{
    ++listings;
    juce::Array<MidiPortInfo> inputs;
    inputs.add ({ dawPortName, dawInputId });
    inputs.add ({ otherPortName, otherInputId });
    inputs.add ({ launchpadName, launchpadInputId }); // last, so that the others keep their places
    return presentOnly (inputs);
}

juce::Array<MidiPortInfo> VirtualMidiPorts::presentOnly (juce::Array<MidiPortInfo> devices) const
{
    const std::lock_guard<std::mutex> guard (portsLock);
    // The list was passed by value, so removing entries leaves the caller's array alone.
    devices.removeIf ([this] (const MidiPortInfo& device)
                      { return absentDevices.contains (deviceOf (device.identifier)); });
    return devices;
}

// The Launchpad's input is part of the Launchpad: it comes and goes with it.
juce::String VirtualMidiPorts::deviceOf (const juce::String& identifier)
{
    return identifier == launchpadInputId ? juce::String (launchpadId) : identifier;
}

juce::String VirtualMidiPorts::getLaunchpadIdentifier() const
{
    return launchpadIdentifier;
}

bool VirtualMidiPorts::hasLaunchpadOutput() const
{
    return launchpadIdentifier.isNotEmpty();
}

void VirtualMidiPorts::chooseLaunchpad (const juce::String& identifier)
{
    auto known = false;

    for (const auto& output : getAvailableOutputs())
        known = known || output.identifier == identifier;

    // An identifier that is not listed, such as that of an unplugged device, becomes the empty
    // string, which means no output is chosen.
    const auto chosen = known ? identifier : juce::String();

    if (chosen == launchpadIdentifier)
        return;

    launchpadIdentifier = chosen;

    {
        const std::lock_guard<std::mutex> guard (portsLock);
        // A changed choice counts as a new connection, so an earlier unplugging no longer blocks
        // sends.
        launchpadConnectionLost = false;
    }

    // Listeners run inside this call, after portsLock is released, so they can call back into this
    // object.
    changeBroadcaster.sendSynchronousChangeMessage();
}

void VirtualMidiPorts::reopenLaunchpad (const juce::String& identifier)
{
    // As JUCE's device manager: let go of the output, then open it anew.
    chooseLaunchpad ({});
    // The empty choice before this makes it a change even for the same identifier. Without it
    // chooseLaunchpad would return early and leave the connection marked as lost.
    chooseLaunchpad (identifier);
}

bool VirtualMidiPorts::sendToLaunchpad (const juce::MidiMessage& message)
{
    {
        const std::lock_guard<std::mutex> guard (portsLock);

        // The lost flag outlasts the absence: a device that was unplugged and plugged back in is
        // present again, yet sends still fail on the old connection.
        if (launchpadConnectionLost || absentDevices.contains (launchpadIdentifier))
            return false;
    }

    // The lock is already released here because receive calls onChange, which may come back to
    // this object.
    if (launchpadIdentifier == launchpadId)
        return launchpad.receive (message);

    // The other outputs accept anything and show nothing.
    return hasLaunchpadOutput();
}

juce::ChangeBroadcaster& VirtualMidiPorts::getChangeBroadcaster()
{
    return changeBroadcaster;
}

std::unique_ptr<MidiInputPort> VirtualMidiPorts::openInput (const juce::String& identifier, juce::MidiInputCallback& callback)
{
    // The application's own input is not accepted here; it comes from createInput.
    if (identifier != dawInputId && identifier != otherInputId && identifier != launchpadInputId)
        return nullptr;

    {
        const std::lock_guard<std::mutex> guard (portsLock);

        if (! inputsCanOpen || absentDevices.contains (deviceOf (identifier)))
            return nullptr;
    }

    auto port = std::make_unique<InputPort> (*this, identifier, callback);

    const std::lock_guard<std::mutex> guard (portsLock);
    // Only registered ports receive messages. The list does not own them: the caller does, and the
    // port's destructor takes it out again.
    openInputs.add (port.get());
    return port;
}

std::unique_ptr<MidiOutputPort> VirtualMidiPorts::openOutput (const juce::String& identifier)
{
    // Any output can be held open a second time, the Launchpad's too.
    if (identifier != launchpadId && identifier != dawOutputId && identifier != otherOutputId)
        return nullptr;

    // isDevicePresent takes portsLock itself, so the lock is taken only afterwards for the
    // registration.
    if (! isDevicePresent (identifier))
        return nullptr;

    auto port = std::make_unique<OutputPort> (*this, identifier);

    const std::lock_guard<std::mutex> guard (portsLock);
    openOutputs.add (port.get());
    return port;
}

int VirtualMidiPorts::getDepartureCount (const juce::String& identifier)
{
    const std::lock_guard<std::mutex> guard (portsLock);
    // Looked up with find so that asking about an unknown identifier adds no entry; it gives 0.
    const auto entry = departures.find (identifier);
    return entry != departures.end() ? entry->second : 0;
}

std::unique_ptr<MidiInputPort> VirtualMidiPorts::createInput (const juce::String&, juce::MidiInputCallback& callback)
{
    if (! canCreate)
        return nullptr;

    // The requested name is ignored: the port is always known by ownInputId, the identifier to
    // pass to sendFromInput.
    auto port = std::make_unique<InputPort> (*this, ownInputId, callback);

    const std::lock_guard<std::mutex> guard (portsLock);
    openInputs.add (port.get());
    return port;
}

std::unique_ptr<MidiOutputPort> VirtualMidiPorts::createOutput (const juce::String&)
{
    if (! canCreate)
        return nullptr;

    auto port = std::make_unique<OutputPort> (*this, ownOutputId);

    const std::lock_guard<std::mutex> guard (portsLock);
    openOutputs.add (port.get());
    return port;
}

void VirtualMidiPorts::sendFromInput (const juce::String& inputIdentifier, const juce::MidiMessage& message)
{
    const std::lock_guard<std::mutex> guard (portsLock);

    // Every open input with this identifier gets its own copy, and with none open the message is
    // lost. Holding portsLock keeps a port from being destroyed during the loop, as its destructor
    // needs the same lock.
    for (auto* input : openInputs)
        if (input->getIdentifier() == inputIdentifier)
            input->post (message);
}

bool VirtualMidiPorts::pressOnLaunchpad (int number, bool pressed)
{
    if (! LaunchpadEmulator::isLed (number))
        return false;

    // In Live mode press returns nothing, so no message is sent, but the result is still true
    // because the number is valid.
    if (const auto message = launchpad.press (number, pressed))
        sendFromInput (launchpadInputId, *message);

    return true;
}

void VirtualMidiPorts::waitUntilDelivered()
{
    const std::lock_guard<std::mutex> guard (portsLock);

    // The list stays locked for the whole wait, so no input can close and sendFromInput can add
    // nothing meanwhile.
    for (auto* input : openInputs)
        input->waitUntilIdle();
}

std::vector<juce::MidiMessage> VirtualMidiPorts::getSentToDaw() const
{
    const std::lock_guard<std::mutex> guard (portsLock);
    return sentToDaw;
}

void VirtualMidiPorts::setDawOutputFails (bool fails)
{
    const std::lock_guard<std::mutex> guard (portsLock);
    dawOutputFails = fails;
}

bool VirtualMidiPorts::sendToDaw (const juce::MidiMessage& message)
{
    {
        const std::lock_guard<std::mutex> guard (portsLock);

        // A refused message is neither recorded nor reported to onSentToDaw.
        if (dawOutputFails || absentDevices.contains (dawOutputId))
            return false;

        sentToDaw.push_back (message);
    }

    // Called after the message is recorded and the lock released, so the callback can read
    // getSentToDaw and find this message in it.
    if (onSentToDaw)
        onSentToDaw (message);

    return true;
}

bool VirtualMidiPorts::isInputOpen (const juce::String& inputIdentifier) const
{
    const std::lock_guard<std::mutex> guard (portsLock);

    for (auto* input : openInputs)
        if (input->getIdentifier() == inputIdentifier)
            return true;

    return false;
}

bool VirtualMidiPorts::isOutputOpen (const juce::String& outputIdentifier) const
{
    const std::lock_guard<std::mutex> guard (portsLock);

    for (auto* output : openOutputs)
        if (output->getIdentifier() == outputIdentifier)
            return true;

    return false;
}

void VirtualMidiPorts::setInputsCanOpen (bool canOpen)
{
    const std::lock_guard<std::mutex> guard (portsLock);
    inputsCanOpen = canOpen;
}

void VirtualMidiPorts::setDevicePresent (const juce::String& identifier, bool present)
{
    {
        const std::lock_guard<std::mutex> guard (portsLock);

        if (present)
        {
            // Plugging back in only makes the device available again; ports that were unplugged
            // stay dead and the lost flag stays set.
            absentDevices.removeString (identifier);
            return;
        }

        // Unplugging a device that is already absent changes nothing and does not count as another
        // departure.
        if (! absentDevices.addIfNotAlreadyThere (identifier))
            return;

        ++departures[identifier];

        for (auto* input : openInputs)
            if (deviceOf (input->getIdentifier()) == identifier)
                input->unplug();

        if (identifier == launchpadIdentifier)
            launchpadConnectionLost = true;
    }

    // Done outside portsLock because powerOff calls the emulator's onChange.
    if (identifier == launchpadId)
        launchpad.powerOff();
}

bool VirtualMidiPorts::isDevicePresent (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> guard (portsLock);
    return ! absentDevices.contains (identifier);
}

void VirtualMidiPorts::portClosed (InputPort* port)
{
    const std::lock_guard<std::mutex> guard (portsLock);
    // Called from the port's destructor before it takes any lock of its own, which keeps to the
    // order of portsLock first.
    openInputs.removeFirstMatchingValue (port);
}

void VirtualMidiPorts::portClosed (OutputPort* port)
{
    const std::lock_guard<std::mutex> guard (portsLock);
    openOutputs.removeFirstMatchingValue (port);
}

} // namespace glow
