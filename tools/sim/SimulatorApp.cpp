// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sim/SimulatorApp.h"

#include "tools/common/Usage.h"

#include <iostream>

namespace glow
{

// Runs the application on virtual MIDI ports and ties them to files in the state folder.
// initialise first brings up the devices through startDevices, and only if that works does the
// base class start. Bytes from daw.in are parsed on that pipe's thread and sent into the ports,
// lines from sim.in are passed to the message thread and run there, and messages to the DAW are
// logged in daw.midi. Both ways of ending stop the pipes first and the Launchpad's files after the
// base class.
SimulatorApp::SimulatorApp (double startTimeMs, const SimulatorOptions& commandLine)
    : LaunchpadMeterApp (&ports)
    , startMs (startTimeMs)
    , options (commandLine)
{
}

SimulatorApp::~SimulatorApp() = default;

void SimulatorApp::initialise (const juce::String& commandLine)
{
    // On refusal quit has been asked for, and with started still false shutdown skips the base
    // class, which never began.
    if (! startDevices())
        return;

    started = true;
    LaunchpadMeterApp::initialise (commandLine);
}

void SimulatorApp::shutdown()
{
    if (! started)
        return;

    // Nothing more from the DAW or the command pipe while the window closes its port; the
    // Launchpad's files get the shutdown reset and are written one last time after the window has
    // gone.
    stopPipes();
    LaunchpadMeterApp::shutdown();
    stateFiles->stop();
    // Cleared last, so messages the application sends to the DAW while shutting down are still
    // logged.
    ports.onSentToDaw = nullptr;
}

// The same order as shutdown, without the window, which the process leaves behind.
void SimulatorApp::endWithoutDisplay()
{
    if (! started)
        return;

    stopPipes();
    LaunchpadMeterApp::endWithoutDisplay();
    stateFiles->stop();
    ports.onSentToDaw = nullptr;
}

bool SimulatorApp::startDevices()
{
    const auto& stateDir = options.stateDir;

    if (! stateDir.createDirectory())
        return refuse ("cannot create " + stateDir.getFullPathName());

    juce::String error;
    stateFiles = std::make_unique<LaunchpadStateFiles> (ports.getLaunchpad(), stateDir, startMs);

    if (! stateFiles->start (error))
        return refuse (error);

    if (! startPipes (stateDir, error))
    {
        // Either pipe may have failed, and stop does nothing on one that never started. The files
        // must be stopped here too, since shutdown returns early while started is false.
        stopPipes();
        stateFiles->stop();
        return refuse (error);
    }

    // As if the device had been chosen in an earlier session: the window finds it at start.
    if (options.chooseLaunchpad)
        ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);

    return true;
}

bool SimulatorApp::startPipes (const juce::File& stateDir, juce::String& error)
{
    const auto dawLogFile = stateDir.getChildFile ("daw.midi");
    dawLog = std::make_unique<juce::FileOutputStream> (dawLogFile);

    // An existing file opens at its end, so it is rewound and cut to make each run start with an
    // empty log.
    if (! dawLog->openedOk() || ! dawLog->setPosition (0) || ! dawLog->truncate().wasOk())
    {
        error = "cannot write " + dawLogFile.getFullPathName();
        return false;
    }

    ports.onSentToDaw = [this] (const juce::MidiMessage& message)
    { logSentToDaw (message); };

    const auto fromDaw = [this] (const std::uint8_t* bytes, size_t count)
    {
        // One parser takes the chunks in turn, since a message may begin in one read and end in
        // the next.
        dawParser.push (bytes, count, [this] (const juce::MidiMessage& message)
                        { ports.sendFromDaw (message); });
    };

    const auto commands = [this] (const std::uint8_t* bytes, size_t count)
    { receiveCommandBytes (bytes, count); };

    return dawPipe.start (stateDir.getChildFile ("daw.in"), fromDaw, error) && commandPipe.start (stateDir.getChildFile ("sim.in"), commands, error);
}

void SimulatorApp::stopPipes()
{
    dawPipe.stop();
    commandPipe.stop();
}

// The command pipe's thread: cuts the bytes into lines and runs each on the message thread, where
// the devices are driven.
void SimulatorApp::receiveCommandBytes (const std::uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (bytes[i] != '\n')
        {
            pendingCommand.push_back ((char) bytes[i]);
            continue;
        }

        // Decoded only once the line is whole: "press 1" in one chunk, then "1" and a newline in
        // the next, gives "press 11". The trim also drops a carriage return.
        const auto command = juce::String::fromUTF8 (pendingCommand.data(), (int) pendingCommand.size()).trim();
        pendingCommand.clear();

        if (command.isNotEmpty())
            juce::MessageManager::callAsync ([this, command]
                                             { runCommand (command); });
    }
}

void SimulatorApp::runCommand (const juce::String& command)
{
    if (! started)
        return;

    // Two spaces in a row make an empty word between them, so such a line has three words and ends
    // up as unknown.
    const auto words = juce::StringArray::fromTokens (command, " ", "");

    if (words.size() == 2 && (words[0] == "unplug" || words[0] == "plug"))
    {
        const auto present = words[0] == "plug";

        if (words[1] == "launchpad")
        {
            ports.setDevicePresent (VirtualMidiPorts::launchpadId, present);
            return;
        }

        if (words[1] == "daw")
        {
            ports.setDevicePresent (VirtualMidiPorts::dawInputId, present);
            ports.setDevicePresent (VirtualMidiPorts::dawOutputId, present);
            return;
        }
    }

    if (words.size() == 2 && (words[0] == "press" || words[0] == "release"))
    {
        // Digits only, since getIntValue would read "11x" as 11, and three at most, so the number
        // can't overflow. Anything else becomes -1.
        const auto number = words[1].containsOnly ("0123456789") && words[1].length() <= 3 ? words[1].getIntValue() : -1;

        if (! ports.pressOnLaunchpad (number, words[0] == "press"))
            std::cerr << "glowstack-sim: no Launchpad pad or button \"" << words[1] << "\" in \"" << command << "\", ignored" << std::endl;

        return;
    }

    std::cerr << "glowstack-sim: unknown command \"" << command << "\" ignored" << std::endl;
}

void SimulatorApp::logSentToDaw (const juce::MidiMessage& message)
{
    const auto nowMs = juce::Time::getMillisecondCounterHiRes() - startMs;
    dawLog->writeText (midiLogLine (nowMs, message.getRawData(), message.getRawDataSize()), false, false, nullptr);
    dawLog->flush();
}

// Always false, for the caller to return.
bool SimulatorApp::refuse (const juce::String& reason)
{
    // Usage supplies the exit code. quit only asks the message loop to end, so callers still have
    // to return by themselves.
    setApplicationReturnValue (Usage ("glowstack-sim", SimulatorOptions::usage).refuse (reason.toStdString()));
    quit();
    return false;
}

} // namespace glow
