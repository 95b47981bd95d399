// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LaunchpadLink.h"

#include "app/Log.h"
#include "device/LaunchpadDriver.h"

namespace glow
{

namespace
{
// Takes control of the Launchpad in two steps, a reset at once and the remaining messages after a
// countdown, and keeps that control when the choice changes or the device is replugged. Startup, a
// new choice and a reconnection each end in sendTakeover(); continueTakeover() must then be called
// on every tick to deliver the rest. Between calls, lastIdentifier and remembered say which device
// is followed, and gone that it has left the device list.
const juce::String& kArrow = LogText::arrow;
} // namespace

LaunchpadLink::LaunchpadLink (MidiPorts& portsToUse)
    : ports (portsToUse)
{
}

//==============================================================================
bool LaunchpadLink::takeOverRemembered()
{
    if (! ports.hasLaunchpadOutput())
        return false;

    // Set before remember(), which looks this identifier up. It also makes followChoice() ignore a
    // later change message that reports the same device.
    lastIdentifier = ports.getLaunchpadIdentifier();
    remember();
    logT ("Startup: remembered Launchpad found " + kArrow + " takeover (id: " + lastIdentifier + ")");
    sendTakeover();
    return true;
}

// Returns true only when another device was chosen and its output is open, which tells the caller
// to repaint it. Change messages that leave the identifier as it was end at the comparison.
bool LaunchpadLink::followChoice()
{
    // A reconnection reopens the same device; it does its own takeover and logging.
    if (reopening)
        return false;

    const auto id = ports.getLaunchpadIdentifier();

    if (id == lastIdentifier)
        return false;

    lastIdentifier = id;
    // A new choice, even an empty one, ends the search for a device that was lost.
    gone = false;
    remember();

    const auto takenOver = ports.hasLaunchpadOutput();

    if (takenOver)
    {
        logT ("Device change " + kArrow + " takeover triggered (id: " + id + ")");
        sendTakeover();
    }

    logT ("MIDI output changed: " + (id.isEmpty() ? juce::String ("disconnected") : id));
    return takenOver;
}

// Sends the first message of the sequence, the reset, and queues the others for
// continueTakeover(). A takeover begun while another is pending replaces its queue and restarts
// the countdown. If the reset fails, nothing is queued.
void LaunchpadLink::sendTakeover()
{
    if (! ports.hasLaunchpadOutput())
        return;

    LaunchpadDriver takeover;
    takeover.setLayout (LayoutMode::Programmer);
    juce::MidiBuffer sequence;
    takeover.generateFullTakeover (sequence, 0);

    pendingTakeoverBody.clear();
    auto first = true;

    for (const auto metadata : sequence)
    {
        if (first)
        {
            first = false;

            if (! ports.sendToLaunchpad (metadata.getMessage()))
            {
                logT ("WARNING: reset send failed during takeover");
                return;
            }

            continue;
        }

        pendingTakeoverBody.push_back (MidiMsg::fromBytes (metadata.data, metadata.numBytes));
    }

    takeoverCountdown = takeoverTicks;
    logT ("Launchpad takeover: reset sent, body deferred (" + juce::String ((int) pendingTakeoverBody.size()) + " msgs)");
}

// Returns true while a takeover is under way, including the tick that sends the body, so that the
// scheduler sends nothing else in between. With takeoverTicks at 2, the first call leaves 1, the
// second reaches 0 and sends, and the third returns false.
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
    if (! canSend())
        return;

    LaunchpadDriver reset;
    juce::MidiBuffer sequence;
    reset.generateReset (sequence, 0);

    sendAll (sequence, "WARNING: MIDI send failed during shutdown reset");
    logT ("Shutdown: Launchpad blanked and returned to Live mode");
}

//==============================================================================
bool LaunchpadLink::canSend() const
{
    // Both are checked because gone comes from the device list and can be set while the port still
    // counts as open.
    return ports.hasLaunchpadOutput() && ! gone;
}

bool LaunchpadLink::send (const MidiMsg& message)
{
    return ports.sendToLaunchpad (juce::MidiMessage (message.data, message.size, 0.0));
}

void LaunchpadLink::sendAll (const juce::MidiBuffer& messages, const juce::String& failureLine)
{
    // Stops at the first failure, so a lost device costs one log line and not one for each
    // message.
    for (const auto metadata : messages)
    {
        if (! ports.sendToLaunchpad (metadata.getMessage()))
        {
            logT (failureLine);
            return;
        }
    }
}

//==============================================================================
// The chosen Launchpad as the platform lists it now, so that it can be found again by its name
// should it come back under another identifier.
void LaunchpadLink::remember()
{
    // If the device is not listed at this moment, its identifier also serves as its name.
    remembered = { lastIdentifier, lastIdentifier };

    for (const auto& output : ports.getAvailableOutputs())
        if (output.identifier == lastIdentifier)
            remembered = output;
}

// Notices the chosen Launchpad leaving the device list (unplugged, or the computer slept) and
// takes it over again when it is back.
bool LaunchpadLink::checkConnection()
{
    // While a body is pending the check waits, so a reconnection cannot cut into a running
    // takeover.
    if (takeoverCountdown > 0 || (! gone && lastIdentifier.isEmpty()))
        return false;

    const auto outputs = ports.getAvailableOutputs();
    const auto find = [&outputs] (auto matches) -> const MidiPortInfo*
    {
        for (const auto& output : outputs)
            if (matches (output))
                return &output;

        return nullptr;
    };

    if (! gone)
    {
        if (find ([this] (const MidiPortInfo& output)
                  { return output.identifier == lastIdentifier; }))
            return false;

        // This call only records the loss; the search for the device starts with the next one.
        gone = true;
        logT ("Launchpad disconnected: " + remembered.name);
        return false;
    }

    // After a replug the platform may list the device under a new identifier, but not a new name.
    const auto* back = find ([this] (const MidiPortInfo& output)
                             { return output.identifier == remembered.identifier; });

    // The name is the second choice because two devices can share one.
    if (back == nullptr)
        back = find ([this] (const MidiPortInfo& output)
                     { return output.name == remembered.name; });

    if (back == nullptr)
        return false;

    reconnect (*back);
    // reconnect() clears gone only once the output is open, so a failed attempt returns false here
    // and is repeated.
    return ! gone;
}

void LaunchpadLink::reconnect (const MidiPortInfo& device)
{
    {
        // Makes followChoice() ignore changes announced during the reopening, which would
        // otherwise start a second takeover.
        const juce::ScopedValueSetter<bool> quiet (reopening, true);
        ports.reopenLaunchpad (device.identifier);
    }

    // A device that is listed but cannot be opened yet is tried again in the next window.
    if (! ports.hasLaunchpadOutput())
        return;

    gone = false;
    lastIdentifier = ports.getLaunchpadIdentifier();
    remembered = device;
    logT ("Launchpad reconnected: " + device.name);
    sendTakeover();
}

} // namespace glow
