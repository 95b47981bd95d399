// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/DawPort.h"

#include "daw/MidiRing.h"
#include "log/Log.h"

namespace glow
{

namespace
{
    const juce::String& dash = LogText::dash;
} // namespace

DawPort::DawPort (MidiPorts& portsToUse, DawSurface& surfaceToUse)
    : ports (portsToUse)
    , surface (surfaceToUse)
{
}

DawPort::~DawPort()
{
    if (input != nullptr)
        input->stop();
}

//==============================================================================
bool DawPort::open (const juce::String& portName)
{
    if (portName == MidiPorts::ownPortName && ports.canCreatePorts())
        return openOwn (portName);

    // The inputs first: a port that is not there (the usual case while retrying) costs one listing.
    const auto inputId = findInput (portName);

    if (inputId.isEmpty())
        return reportFailure ("WARNING: MCU port not found: " + portName + " " + dash + " retrying every second");

    const auto outputs = ports.getAvailableOutputs();

    if (isLaunchpadDevice (portName, outputs))
        return reportFailure ("BLOCKED: refusing to open \"" + portName + "\" as MCU port " + dash + " it is already the Launchpad output device.");

    surface.beginConnection();
    input = ports.openInput (inputId, *this);

    if (input == nullptr)
        return reportFailure ("WARNING: MCU port could not be opened: " + portName + " " + dash + " retrying every second");

    startInput (portName);
    openOutput (portName, outputs);
    own = false;
    return true;
}

// The application's own port: the DAW finds it under its name and connects to it, so it is always
// there while it is open.
bool DawPort::openOwn (const juce::String& portName)
{
    surface.beginConnection();
    input = ports.createInput (portName, *this);

    if (input == nullptr)
        return reportFailure ("WARNING: MCU port could not be created: " + portName + " " + dash + " retrying every second");

    startInput (portName);
    output = ports.createOutput (portName);

    if (output != nullptr)
        logT ("MCU output opened: " + portName);

    own = true;
    return true;
}

void DawPort::startInput (const juce::String& portName)
{
    input->start();
    probeRemaining.store (probeCount, std::memory_order_relaxed);
    logT ("MCU input opened: " + portName);
    name = portName;
    lastFailure.clear();
}

void DawPort::openOutput (const juce::String& portName, const juce::Array<MidiPortInfo>& outputs)
{
    for (const auto& info : outputs)
    {
        if (info.name != portName)
            continue;

        output = ports.openOutput (info.identifier);

        if (output != nullptr)
            logT ("MCU output opened: " + portName);

        return;
    }
}

// The scheduler retries a port that failed about once a second, for as long as it stays in DAW
// mode: a failure is reported once, until the port opens or another failure comes up, so that a
// port that is missing for hours does not bury the rest of the log.
bool DawPort::reportFailure (const juce::String& line)
{
    if (line != lastFailure)
        logT (line);

    lastFailure = line;
    return false;
}

void DawPort::close()
{
    if (input == nullptr && output == nullptr)
        return;

    if (input != nullptr)
    {
        input->stop();
        input.reset();
    }

    output.reset();
    logT ("MCU port closed: " + (name.isEmpty() ? juce::String ("(none)") : name));
    name.clear();
}

juce::String DawPort::findInput (const juce::String& portName) const
{
    for (const auto& info : ports.getAvailableInputs())
        if (info.name == portName)
            return info.identifier;

    return {};
}

bool DawPort::isLaunchpadDevice (const juce::String& portName, const juce::Array<MidiPortInfo>& outputs) const
{
    const auto launchpadId = ports.getLaunchpadIdentifier();

    for (const auto& info : outputs)
        if (info.identifier == launchpadId && info.name == portName)
            return true;

    return false;
}

bool DawPort::isListed() const
{
    if (own)
        return true;

    for (const auto& info : ports.getAvailableInputs())
        if (info.name == name)
            return true;

    return false;
}

//==============================================================================
// A host that asks for the surface waits for these answers before it sends any meter.
void DawPort::answerHandshake()
{
    surface.takeHandshakeAnswers ([this] (McuHandshake::Pending pending)
                                  { answer (pending); });
}

void DawPort::answer (McuHandshake::Pending pending)
{
    if (output == nullptr)
        return;

    const auto request = McuHandshake::describeRequest (pending.request);

    if (output->send (McuHandshake::answerFor (pending)))
        logT ("MCU handshake: " + request + " answered" + describeIdentity (pending));
    else
        logT ("ERROR: MCU handshake: the answer to the " + request + " could not be sent " + dash + " the DAW port stays open");
}

// The device query's answer says which surface the host now talks to.
juce::String DawPort::describeIdentity (McuHandshake::Pending pending)
{
    if (pending.request != McuHandshake::Request::deviceQuery)
        return {};

    return " as " + McuHandshake::describeModel (pending.model);
}

//==============================================================================
void DawPort::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto nowMs = surface.now();
    midiRingPush (message, nowMs);
    inboundCount.fetch_add (1, std::memory_order_relaxed);

    if (probeRemaining.load (std::memory_order_relaxed) > 0)
    {
        const auto remaining = probeRemaining.fetch_sub (1, std::memory_order_relaxed);

        if (remaining > 0)
            logT ("PROBE[" + juce::String (probeCount + 1 - remaining) + "/" + juce::String (probeCount) + "] " + juce::String::toHexString (message.getRawData(), message.getRawDataSize(), 1));
    }

    surface.receive (message, nowMs);
}

} // namespace glow
