// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/seq-launchpad/SequencerLaunchpad.h"

#include "tools/sim/LaunchpadStateFiles.h"

#include <cstdio>
#include <iostream>

namespace glow
{

namespace
{
// The USB jack names, cut to 31 characters by the kernel as it names the ports.
const char* const portNames[] { "Launchpad Mini MK3 LPMiniMK3 DA", "Launchpad Mini MK3 LPMiniMK3 MI" };

// The plain READ and WRITE bits allow the transfers themselves, and the SUBS bits let other
// clients set up lasting connections in each direction.
constexpr unsigned int portCapability = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_SUBS_WRITE | SND_SEQ_PORT_CAP_DUPLEX;
constexpr unsigned int portType = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_PORT;

// Written to a temporary file and renamed over the old one, so a reader never sees half of it.
bool replaceWithText (const juce::File& file, const juce::String& text)
{
    // The temporary file sits in the same folder because a rename replaces its target in one step
    // only within one file system.
    const auto temporary = file.getSiblingFile ("." + file.getFileName() + ".tmp");

    if (! temporary.replaceWithText (text, false, false, nullptr))
        return false;

    return std::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
}
} // namespace

SequencerLaunchpad::SequencerLaunchpad (LaunchpadEmulator& deviceToShow, const juce::File& folderToUse, double startTimeMs, const juce::String& nameToUse)
    : device (deviceToShow)
    , folder (folderToUse)
    , startMs (startTimeMs)
    , name (nameToUse)
{
}

// Closing here matters for member order: portLog is declared after client and so is destroyed
// first, while a running reader thread would still write to it.
SequencerLaunchpad::~SequencerLaunchpad()
{
    close();
}

bool SequencerLaunchpad::start (juce::String& error)
{
    const auto portFile = folder.getChildFile ("launchpad.ports");
    // A FileOutputStream appends to a file that exists, so the old log has to go first.
    portFile.deleteFile();
    portLog = std::make_unique<juce::FileOutputStream> (portFile);

    if (! portLog->openedOk() || ! writeClientFile (-1))
    {
        error = "cannot write in " + folder.getFullPathName();
        return false;
    }

    return true;
}

// Does nothing and succeeds when already plugged in, even if elsewhere is set; a new number needs
// an unplug first.
bool SequencerLaunchpad::plug (bool elsewhere, juce::String& error)
{
    if (client != nullptr)
        return true;

    if (! elsewhere)
        return openClient (error);

    // The sequencer numbers a new client with the lowest free number: while this one holds it,
    // the device gets the next.
    SequencerClient placeholder;

    if (! placeholder.open ("Launchpad placeholder", error))
        return false;

    // The placeholder is destroyed only after openClient has returned, so it still holds its
    // number while the device gets one: with 128 and 129 free, it takes 128 and the device 129.
    return openClient (error);
}

void SequencerLaunchpad::unplug()
{
    // The client goes first, so no arriving message reaches the emulator after its power is off.
    close();
    device.powerOff();
}

// May be called repeatedly: with no client it returns at once and leaves launchpad.client alone.
void SequencerLaunchpad::close()
{
    if (client == nullptr)
        return;

    client->close();
    client.reset();
    writeClientFile (-1);
}

bool SequencerLaunchpad::press (int number, bool pressed, juce::String& error)
{
    if (! LaunchpadEmulator::isLed (number))
    {
        error = "no Launchpad pad or button " + juce::String (number);
        return false;
    }

    // The emulator gets the press even while unplugged; only the sending depends on a client.
    const auto message = device.press (number, pressed);

    if (client == nullptr || ! message)
        return true;

    constexpr int midiPort = 1;
    return client->send (midiPort, *message, error);
}

bool SequencerLaunchpad::openClient (juce::String& error)
{
    // Held locally until everything has succeeded, so a failure on the way destroys the half-built
    // client and leaves the device unplugged, ready for another try.
    auto opened = std::make_unique<SequencerClient>();

    if (! opened->open (name, error))
        return false;

    for (int expected = 0; expected < 2; ++expected)
    {
        const auto portName = name == clientName ? juce::String (portNames[expected]) : name + (expected == 0 ? " DA" : " MI");
        const auto port = opened->createPort (portName, portCapability, portType, error);

        if (port < 0)
            return false;

        // press sends from port 1 by number and the log records the raw number, so the ports must
        // be exactly 0 and 1.
        if (port != expected)
        {
            error = "the sequencer gave the port \"" + portName + "\" the number " + juce::String (port);
            return false;
        }
    }

    // Answers come from the emulator only here, on the reader thread, the only one that sends to
    // the device while the client runs.
    auto& sender = *opened;

    // The callback can run before client is assigned below, so it gets the sender by reference;
    // moving the unique_ptr does not move the object it points to.
    if (! opened->start ([this, &sender] (int port, const juce::MidiMessage& message)
                         { receive (sender, port, message); },
                         error))
        return false;

    client = std::move (opened);

    // The client already runs at this point, so a failed write is only reported and the plug still
    // counts as done.
    if (! writeClientFile (client->getClientId()))
        std::cerr << "glowstack-seq-launchpad: cannot write " << folder.getChildFile ("launchpad.client").getFullPathName() << std::endl;

    return true;
}

// The reader thread.
void SequencerLaunchpad::receive (SequencerClient& sender, int port, const juce::MidiMessage& message)
{
    const auto nowMs = juce::Time::getMillisecondCounterHiRes() - startMs;
    portLog->writeText (juce::String (port) + ' ' + midiLogLine (nowMs, message.getRawData(), message.getRawDataSize()), false, false, nullptr);
    // Flushed per message, so that another process can follow the log as it grows.
    portLog->flush();

    device.receive (message);

    for (const auto& answer : device.takeAnswers())
    {
        juce::String error;

        // A failed send is reported and the remaining answers are still tried.
        if (! sender.send (port, juce::MidiMessage (answer.data(), (int) answer.size()), error))
            std::cerr << "glowstack-seq-launchpad: " << error << std::endl;
    }
}

bool SequencerLaunchpad::writeClientFile (int clientId)
{
    return replaceWithText (folder.getChildFile ("launchpad.client"), juce::String (clientId) + "\n");
}

} // namespace glow
