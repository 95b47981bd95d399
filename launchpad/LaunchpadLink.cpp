// SPDX-License-Identifier: GPL-3.0-or-later
#include "launchpad/LaunchpadLink.h"

#include "device/LaunchpadProtocol.h"
#include "log/Log.h"

namespace glow
{

namespace
{
    const juce::String& arrow = LogText::arrow;
    const juce::String& dash = LogText::dash;

    // Sends in order; false at the first failure, which ends the burst.
    template <typename Send>
    bool sendInOrder (const juce::MidiBuffer& messages, Send&& send)
    {
        for (const auto metadata : messages)
            if (! send (metadata.getMessage()))
                return false;

        return true;
    }
} // namespace

LaunchpadLink::LaunchpadLink (MidiPorts& portsToUse)
    : ports (portsToUse)
{
}

LaunchpadLink::~LaunchpadLink()
{
    closeInput();
}

//==============================================================================
bool LaunchpadLink::takeOverRemembered (const MidiPortInfo& saved)
{
    if (saved.name.isNotEmpty())
        chooseByName (saved);

    if (! ports.hasLaunchpadOutput())
        return false;

    lastIdentifier = ports.getLaunchpadIdentifier();
    remember();
    logT ("Startup: remembered Launchpad found " + arrow + " takeover (id: " + lastIdentifier + ")");
    sendTakeover();
    openInput();
    return true;
}

// The platform reopened the saved identifier, or else the saved name. Where the device it opened
// has another name, it is let go with nothing sent to it, and the device of the saved name is
// chosen when it is listed.
void LaunchpadLink::chooseByName (const MidiPortInfo& saved)
{
    const auto opened = ports.getLaunchpadIdentifier();
    const auto outputs = ports.getAvailableOutputs();
    const MidiPortInfo* named = nullptr;

    for (const auto& output : outputs)
    {
        if (output.name != saved.name)
            continue;

        if (output.identifier == opened)
            return;

        if (named == nullptr)
            named = &output;
    }

    if (opened.isNotEmpty())
        logT ("NOTE: the remembered Launchpad's id " + opened + " belongs to another device now " + dash + " looking for " + saved.name + " by its name");

    {
        const juce::ScopedValueSetter<bool> quiet (reopening, true);
        ports.chooseLaunchpad (named != nullptr ? named->identifier : juce::String());
    }

    if (ports.hasLaunchpadOutput())
        return;

    // Not there yet: the replug check takes it over once it is listed.
    remembered = saved;
    gone = true;
    logT ("Launchpad not found: " + saved.name + " " + dash + " it is taken over when it is plugged in");
}

bool LaunchpadLink::followChoice()
{
    // A reconnection reopens the same device; it does its own takeover and logging.
    if (reopening)
        return false;

    const auto id = ports.getLaunchpadIdentifier();

    if (id == lastIdentifier)
        return false;

    closeInput();

    if (lastIdentifier.isNotEmpty() && ! gone)
        release (remembered);

    lastIdentifier = id;
    gone = false;
    remember();

    const auto takenOver = ports.hasLaunchpadOutput();

    if (takenOver)
    {
        logT ("Device change " + arrow + " takeover triggered (id: " + id + ")");
        sendTakeover();
    }

    logT ("MIDI output changed: " + (id.isEmpty() ? juce::String ("disconnected") : id));

    if (takenOver)
        openInput();

    return takenOver;
}

void LaunchpadLink::sendTakeover()
{
    if (! ports.hasLaunchpadOutput())
        return;

    // The mode switch goes now; the blanking waits until the device has left its boot state.
    std::vector<MidiMsg> sequence;
    appendMidiMsgs (sequence, takeoverSequence());
    pendingTakeoverBody.clear();

    if (! send (sequence.front()))
    {
        logT ("WARNING: reset send failed during takeover");
        return;
    }

    pendingTakeoverBody.assign (sequence.begin() + 1, sequence.end());
    takeoverCountdown = takeoverTicks;
    logT ("Launchpad takeover: reset sent, body deferred (" + juce::String ((int) pendingTakeoverBody.size()) + " msgs)");
}

bool LaunchpadLink::continueTakeover()
{
    if (takeoverCountdown <= 0)
        return false;

    if (--takeoverCountdown == 0 && ! pendingTakeoverBody.empty())
    {
        if (canSend())
        {
            for (const auto& message : pendingTakeoverBody)
            {
                if (! send (message))
                {
                    logT ("WARNING: MIDI send failed in deferred takeover body");
                    break;
                }
            }
        }

        logT ("Launchpad takeover: body sent (" + juce::String ((int) pendingTakeoverBody.size()) + " msgs)");
        pendingTakeoverBody.clear();
    }

    return true;
}

void LaunchpadLink::sendShutdownReset()
{
    closeInput();

    if (! canSend())
        return;

    sendAll (resetSequence(), "WARNING: MIDI send failed during shutdown reset");
    logT ("Shutdown: Launchpad blanked and returned to Live mode");
}

// The device the user chose away from would keep its last picture in programmer mode: it gets the
// shutdown reset through a connection of its own, if it is still the device of that name.
void LaunchpadLink::release (const MidiPortInfo& device)
{
    auto listed = false;

    for (const auto& output : ports.getAvailableOutputs())
        listed = listed || (output.identifier == device.identifier && output.name == device.name);

    if (! listed)
        return;

    auto output = ports.openOutput (device.identifier);

    if (output == nullptr)
        return;

    if (! sendInOrder (resetSequence(), [&output] (const juce::MidiMessage& message)
                       { return output->send (message); }))
    {
        logT ("WARNING: MIDI send failed while releasing " + device.name);
        return;
    }

    logT ("Launchpad released: " + device.name + " blanked and returned to Live mode");
}

//==============================================================================
bool LaunchpadLink::canSend() const
{
    return ports.hasLaunchpadOutput() && ! gone;
}

bool LaunchpadLink::send (const MidiMsg& message)
{
    return ports.sendToLaunchpad (juce::MidiMessage (message.data, message.size, 0.0));
}

void LaunchpadLink::sendAll (const juce::MidiBuffer& messages, const juce::String& failureLine)
{
    if (! sendInOrder (messages, [this] (const juce::MidiMessage& message)
                       { return ports.sendToLaunchpad (message); }))
        logT (failureLine);
}

//==============================================================================
// The chosen Launchpad as the platform lists it now, so that it can be found again by its name
// should it come back under another identifier.
void LaunchpadLink::remember()
{
    remembered = { lastIdentifier, lastIdentifier };

    for (const auto& output : ports.getAvailableOutputs())
        if (output.identifier == lastIdentifier)
            remembered = output;

    departuresSeen = ports.getDepartureCount (lastIdentifier);
}

// Notices the chosen Launchpad going away (unplugged, or the computer slept), however briefly,
// and takes it over again when it is back.
bool LaunchpadLink::checkConnection()
{
    if (takeoverCountdown > 0 || (! gone && lastIdentifier.isEmpty()))
        return false;

    if (! gone)
    {
        if (! hasGoneAway())
        {
            if (input == nullptr && ports.hasLaunchpadOutput())
                openInput();

            return false;
        }

        gone = true;
        closeInput();
        logT ("Launchpad disconnected: " + remembered.name);
    }

    const auto outputs = ports.getAvailableOutputs();

    if (const auto* back = findBack (outputs))
    {
        reconnect (*back);
        return ! gone;
    }

    return false;
}

// A departure the platform announced counts even when the device is listed again: the connection
// to it died with it.
bool LaunchpadLink::hasGoneAway()
{
    const auto departures = ports.getDepartureCount (lastIdentifier);

    if (departures >= 0 && departures != departuresSeen)
        return true;

    for (const auto& output : ports.getAvailableOutputs())
        if (output.identifier == lastIdentifier)
            return output.name != remembered.name;

    return true;
}

// After a replug the platform may list the device under a new identifier, but not a new name; a
// device of another name that now holds the old identifier is not it.
const MidiPortInfo* LaunchpadLink::findBack (const juce::Array<MidiPortInfo>& outputs) const
{
    const MidiPortInfo* sameName = nullptr;

    for (const auto& output : outputs)
    {
        if (output.name != remembered.name)
            continue;

        if (output.identifier == remembered.identifier)
            return &output;

        if (sameName == nullptr)
            sameName = &output;
    }

    return sameName;
}

void LaunchpadLink::reconnect (const MidiPortInfo& device)
{
    closeInput();

    {
        const juce::ScopedValueSetter<bool> quiet (reopening, true);
        ports.reopenLaunchpad (device.identifier);
    }

    // A device that is listed but cannot be opened yet is tried again in the next window.
    if (! ports.hasLaunchpadOutput())
        return;

    gone = false;
    lastIdentifier = ports.getLaunchpadIdentifier();
    remembered = device;
    departuresSeen = ports.getDepartureCount (lastIdentifier);
    logT ("Launchpad reconnected: " + device.name);
    sendTakeover();
    openInput();
}

//==============================================================================
void LaunchpadLink::openInput()
{
    closeInput();
    const auto found = findInput();

    if (found.identifier.isEmpty())
    {
        reportInputFailure ("WARNING: Launchpad input not found for " + remembered.name + " " + dash + " its pads cannot clear meters; the editor's preview still can");
        return;
    }

    input = ports.openInput (found.identifier, pressReceiver);

    if (input == nullptr)
    {
        reportInputFailure ("WARNING: Launchpad input could not be opened: " + remembered.name + " " + dash + " its pads cannot clear meters; the editor's preview still can");
        return;
    }

    // Presses from before this opening belong to another connection.
    pressReceiver.presses.take();
    input->start();
    lastInputFailure.clear();
    inputName = found.name;
}

void LaunchpadLink::closeInput()
{
    if (input == nullptr)
        return;

    input->stop();
    input.reset();
    inputName.clear();
}

// The input of the chosen output's device: by name, and of two inputs of one name the one that
// shares the output's identifier.
MidiPortInfo LaunchpadLink::findInput() const
{
    const auto inputs = ports.getAvailableInputs();

    for (const auto& candidate : inputNamesFor (remembered.name))
    {
        const MidiPortInfo* named = nullptr;

        for (const auto& info : inputs)
        {
            if (info.name != candidate)
                continue;

            if (info.identifier == lastIdentifier)
                return info;

            if (named == nullptr)
                named = &info;
        }

        if (named != nullptr)
            return *named;
    }

    return {};
}

juce::StringArray LaunchpadLink::inputNamesFor (const juce::String& outputName)
{
    juce::StringArray names;

    if (outputName.isEmpty())
        return names;

    names.add (outputName);

    auto words = juce::StringArray::fromTokens (outputName, " ", "");

    for (auto& word : words)
    {
        if (word == "Out" || word == "OUT" || word == "out")
            word = word == "Out" ? "In" : (word == "OUT" ? "IN" : "in");
        else if (word.startsWith ("MIDIOUT"))
            word = "MIDIIN" + word.substring (7);
    }

    names.addIfNotAlreadyThere (words.joinIntoString (" "));
    return names;
}

// Looked for again at each replug check: a failure is logged once, until the input opens or
// another failure comes up.
void LaunchpadLink::reportInputFailure (const juce::String& line)
{
    if (line != lastInputFailure)
        logT (line);

    lastInputFailure = line;
}

} // namespace glow
