// SPDX-License-Identifier: GPL-3.0-or-later
// glowstack-seq-daw: a DAW's side of a Mackie Control port on the real ALSA sequencer, for tests
// of the shipped app on a real MIDI layer.
//
// Opens a client (--name, "Glowstack Test DAW" by default) with one duplex port, waits for another
// client (--client: only the one of that name) to show a writable and a readable port named NAME,
// and connects its port to the first and the second to its port. Then:
//  - DIR/daw.connected: written once both connections stand, "client:port" of the port it sends
//    to, then of the port it reads from, one a line;
//  - DIR/daw.in: a named pipe; raw MIDI bytes written into it are cut into messages and sent;
//  - DIR/daw.midi: every message received, one line each, as launchpad.midi shows them.
// Exits with 0 on SIGINT or SIGTERM; 2 on a wrong command line, 3 when the port does not appear
// within --wait seconds (10 by default), 1 on any other failure.
#include "emulation/MidiByteParser.h"
#include "tools/common/Usage.h"
#include "tools/seq/SequencerClient.h"
#include "tools/seq/StopSignals.h"
#include "tools/sim/LaunchpadStateFiles.h"
#include "tools/sim/NamedPipeReader.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sys/stat.h>

namespace
{
constexpr int failureStatus = 1;
constexpr int usageError = glow::Usage::wrongArgumentStatus;
constexpr int portMissing = 3;
const glow::Usage usage { "glowstack-seq-daw",
                          "usage: glowstack-seq-daw --state-dir DIR --port NAME [--client NAME] [--wait SECONDS] [--name NAME]\n"
                          "A DAW's side of a Mackie Control port on the ALSA sequencer: connects to the port NAME of\n"
                          "another client, sends the MIDI bytes written into DIR/daw.in, logs what arrives in DIR/daw.midi." };

constexpr unsigned int portCapability = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_SUBS_WRITE | SND_SEQ_PORT_CAP_DUPLEX;
constexpr unsigned int portType = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
constexpr unsigned int writableCapability = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr unsigned int readableCapability = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;

// Taken while the program loads: the zero of the message log.
const double gProcessStartMs = juce::Time::getMillisecondCounterHiRes();

struct Options
{
    juce::File stateDir;
    juce::String portName;
    juce::String clientName;
    juce::String ownName = "Glowstack Test DAW";
    int waitSeconds = 10;
};

struct Failure
{
    juce::String message;
    int status = failureStatus;
};

Options parseOptions (int argc, char* argv[])
{
    Options options;

    for (int i = 1; i < argc; ++i)
    {
        const auto argument = juce::String::fromUTF8 (argv[i]);

        if (i + 1 >= argc)
            throw Failure { "unknown argument \"" + argument + "\"", usageError };

        const auto value = juce::String::fromUTF8 (argv[++i]);

        if (argument == "--state-dir")
            options.stateDir = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (argument == "--port")
            options.portName = value;
        else if (argument == "--client")
            options.clientName = value;
        else if (argument == "--name")
            options.ownName = value;
        else if (argument == "--wait" && value.containsOnly ("0123456789") && value.length() <= 6 && value.isNotEmpty())
            options.waitSeconds = value.getIntValue();
        else if (argument == "--wait")
            throw Failure { "--wait takes a whole number of seconds, not \"" + value + "\"", usageError };
        else
            throw Failure { "unknown argument \"" + argument + "\"", usageError };
    }

    if (options.stateDir == juce::File() || options.portName.isEmpty())
        throw Failure { "--state-dir and --port are required", usageError };

    return options;
}

struct Peer
{
    glow::SequencerClient::Address writable;
    glow::SequencerClient::Address readable;
};

// The first client (of that name, when one is given) with both a writable and a readable port of
// this name; the two may be one duplex port.
std::optional<Peer> findPeer (const glow::SequencerClient& client, const Options& options)
{
    const auto ports = client.listOtherPorts();

    for (const auto& candidate : ports)
    {
        if (options.clientName.isNotEmpty() && candidate.clientName != options.clientName)
            continue;

        std::optional<glow::SequencerClient::Address> writable, readable;

        for (const auto& port : ports)
        {
            if (port.address.client != candidate.address.client || port.portName != options.portName)
                continue;

            if (! writable && (port.capability & writableCapability) == writableCapability)
                writable = port.address;

            if (! readable && (port.capability & readableCapability) == readableCapability)
                readable = port.address;
        }

        if (writable && readable)
            return Peer { *writable, *readable };
    }

    return std::nullopt;
}

bool replaceWithText (const juce::File& file, const juce::String& text)
{
    const auto temporary = file.getSiblingFile ("." + file.getFileName() + ".tmp");
    return temporary.replaceWithText (text, false, false, nullptr) && std::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
}

int run (const Options& options, const sigset_t& stopSignals)
{
    if (! options.stateDir.createDirectory())
        throw Failure { "cannot create " + options.stateDir.getFullPathName() };

    // The pipe exists from the start, so a writer that comes early waits in its open until the
    // connections stand instead of writing into a plain file or into a port nobody listens to.
    const auto pipePath = options.stateDir.getChildFile ("daw.in");
    ::mkfifo (pipePath.getFullPathName().toRawUTF8(), 0600);

    const auto logFile = options.stateDir.getChildFile ("daw.midi");
    logFile.deleteFile();
    options.stateDir.getChildFile ("daw.connected").deleteFile();
    juce::FileOutputStream log (logFile);

    if (! log.openedOk())
        throw Failure { "cannot write " + logFile.getFullPathName() };

    juce::String error;
    glow::SequencerClient client;

    if (! client.open (options.ownName, error))
        throw Failure { error };

    const auto port = client.createPort (options.ownName, portCapability, portType, error);

    // The reader thread is the log's only writer.
    const auto logMessage = [&log] (int, const juce::MidiMessage& message)
    {
        const auto nowMs = juce::Time::getMillisecondCounterHiRes() - gProcessStartMs;
        log.writeText (glow::midiLogLine (nowMs, message.getRawData(), message.getRawDataSize()), false, false, nullptr);
        log.flush();
    };

    if (port < 0 || ! client.start (logMessage, error))
        throw Failure { error };

    std::optional<Peer> peer;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 1000.0 * options.waitSeconds;

    while (! (peer = findPeer (client, options)))
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            throw Failure { "no client" + (options.clientName.isEmpty() ? juce::String() : " \"" + options.clientName + "\"") + " showed a writable and a readable port named \"" + options.portName + "\" within " + juce::String (options.waitSeconds) + " s", portMissing };

        if (glow::stopSignalWithin (stopSignals, 50))
            return 0;
    }

    if (! client.connectTo (port, peer->writable, error) || ! client.connectFrom (port, peer->readable, error))
        throw Failure { error };

    glow::MidiByteParser parser;
    glow::NamedPipeReader pipe;
    const auto sendBytes = [&] (const std::uint8_t* bytes, size_t count)
    {
        parser.push (bytes, count, [&] (const juce::MidiMessage& message)
                     {
                     juce::String sendError;

                     if (! client.send (port, message, sendError))
                         std::cerr << "glowstack-seq-daw: " << sendError << std::endl; });
    };

    if (! pipe.start (pipePath, sendBytes, error))
        throw Failure { error };

    if (! replaceWithText (options.stateDir.getChildFile ("daw.connected"), peer->writable.toString() + "\n" + peer->readable.toString() + "\n"))
        throw Failure { "cannot write in " + options.stateDir.getFullPathName() };

    while (! glow::stopSignalWithin (stopSignals, 1000))
    {
    }

    // Nothing is sent once the pipe has stopped; the client closes (and stops logging) before the
    // log it writes to goes.
    pipe.stop();
    client.close();
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (usage.answersHelp (argc, argv))
        return glow::Usage::helpStatus;

    const auto stopSignals = glow::blockStopSignals();

    try
    {
        return run (parseOptions (argc, argv), stopSignals);
    }
    catch (const Failure& failure)
    {
        if (failure.status == usageError)
            return usage.refuse (failure.message.toStdString());

        std::cerr << "glowstack-seq-daw: " << failure.message << std::endl;
        return failure.status;
    }
}
