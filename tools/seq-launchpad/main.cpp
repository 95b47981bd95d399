// SPDX-License-Identifier: GPL-3.0-or-later
// glowstack-seq-launchpad: an emulated Launchpad Mini MK3 on the real ALSA sequencer, as Linux
// shows the USB device, for tests of the shipped app on a real MIDI layer.
//
// Keeps DIR/launchpad.state and DIR/launchpad.midi as glowstack-sim does, DIR/launchpad.client
// and DIR/launchpad.ports (see SequencerLaunchpad.h), and reads commands, one a line, from the
// named pipe DIR/launchpad.in: "unplug", "plug", "plug elsewhere" (another client number), "quit",
// and "press N" / "release N" for the pad or button with programmer-layout number N.
// Exits with 0 on "quit", SIGINT or SIGTERM; 2 on a wrong command line, 1 when the sequencer
// cannot be opened or the files cannot be written.
#include "tools/common/Usage.h"
#include "tools/seq-launchpad/SequencerLaunchpad.h"
#include "tools/seq/StopSignals.h"
#include "tools/sim/LaunchpadStateFiles.h"
#include "tools/sim/NamedPipeReader.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <string>

namespace
{
constexpr int failureStatus = 1;
const glow::Usage usage { "glowstack-seq-launchpad",
                          "usage: glowstack-seq-launchpad --state-dir DIR [--name NAME]\n"
                          "An emulated Launchpad Mini MK3 on the ALSA sequencer, with its state in DIR and its commands\n"
                          "read from the named pipe DIR/launchpad.in." };

// Taken while the program loads: the zero of the message logs.
const double gProcessStartMs = juce::Time::getMillisecondCounterHiRes();

int fail (const juce::String& reason)
{
    std::cerr << "glowstack-seq-launchpad: " << reason << std::endl;
    return failureStatus;
}

void waitForStop (const sigset_t& signals, const std::atomic<bool>& quitRequested)
{
    while (! quitRequested.load())
        if (glow::stopSignalWithin (signals, 50))
            return;
}

// The command pipe's thread.
void runCommand (const juce::String& command, glow::SequencerLaunchpad& launchpad, std::atomic<bool>& quitRequested)
{
    juce::String error;

    if (command == "unplug")
        launchpad.unplug();
    else if (command == "plug" || command == "plug elsewhere")
    {
        if (! launchpad.plug (command == "plug elsewhere", error))
            std::cerr << "glowstack-seq-launchpad: " << error << std::endl;
    }
    else if (command == "quit")
        quitRequested = true;
    else if (command.startsWith ("press ") || command.startsWith ("release "))
    {
        const auto number = command.fromFirstOccurrenceOf (" ", false, false);
        const auto valid = number.containsOnly ("0123456789") && number.length() <= 3;

        if (! launchpad.press (valid ? number.getIntValue() : -1, command.startsWith ("press "), error))
            std::cerr << "glowstack-seq-launchpad: " << error << " in \"" << command << "\", ignored" << std::endl;
    }
    else
        std::cerr << "glowstack-seq-launchpad: unknown command \"" << command << "\" ignored" << std::endl;
}
} // namespace

int main (int argc, char* argv[])
{
    if (usage.answersHelp (argc, argv))
        return glow::Usage::helpStatus;

    juce::File stateDir;
    juce::String name = glow::SequencerLaunchpad::clientName;

    for (int i = 1; i < argc; ++i)
    {
        const auto argument = juce::String::fromUTF8 (argv[i]);

        if (argument == "--state-dir" && i + 1 < argc)
            stateDir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (argument == "--name" && i + 1 < argc)
            name = juce::String::fromUTF8 (argv[++i]);
        else
            return usage.refuse ("unknown argument \"" + argument.toStdString() + "\"");
    }

    if (stateDir == juce::File())
        return usage.refuse ("--state-dir is required");

    if (! stateDir.createDirectory())
        return fail ("cannot create " + stateDir.getFullPathName());

    const auto stopSignals = glow::blockStopSignals();
    std::atomic<bool> quitRequested { false };
    juce::String error;

    glow::LaunchpadEmulator device;
    glow::LaunchpadStateFiles stateFiles (device, stateDir, gProcessStartMs);
    glow::SequencerLaunchpad launchpad (device, stateDir, gProcessStartMs, name);

    if (! stateFiles.start (error) || ! launchpad.start (error))
        return fail (error);

    if (! launchpad.plug (false, error))
        return fail (error);

    std::string pendingLine;
    glow::NamedPipeReader commands;
    const auto onCommandBytes = [&] (const std::uint8_t* bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (bytes[i] != '\n')
            {
                pendingLine.push_back ((char) bytes[i]);
                continue;
            }

            const auto command = juce::String::fromUTF8 (pendingLine.data(), (int) pendingLine.size()).trim();
            pendingLine.clear();

            if (command.isNotEmpty())
                runCommand (command, launchpad, quitRequested);
        }
    };

    if (! commands.start (stateDir.getChildFile ("launchpad.in"), onCommandBytes, error))
        return fail (error);

    waitForStop (stopSignals, quitRequested);

    // No command runs any more once the pipe has stopped; then the client goes, and the files
    // are written one last time with the device as it was.
    commands.stop();
    launchpad.close();
    stateFiles.stop();
    return 0;
}
