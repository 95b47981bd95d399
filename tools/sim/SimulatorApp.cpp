// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sim/SimulatorApp.h"

#include <iostream>

namespace
{
constexpr int kUsageError = 2;
const char* const kUsage = "usage: glowstack-sim --state-dir DIR [--choose-launchpad]";
} // namespace

SimulatorApp::SimulatorApp (double startTimeMs)
    : LaunchpadMeterApp (&ports)
    , startMs (startTimeMs)
{
}

SimulatorApp::~SimulatorApp() = default;

void SimulatorApp::initialise (const juce::String& commandLine)
{
    if (! startDevices (getCommandLineParameterArray()))
        return;

    started = true;
    LaunchpadMeterApp::initialise (commandLine);
}

void SimulatorApp::shutdown()
{
    if (! started)
        return;

    // Nothing more from the DAW while the window closes its port; the Launchpad's files get the
    // shutdown reset and are written one last time after the window has gone.
    dawPipe.stop();
    LaunchpadMeterApp::shutdown();
    stateFiles->stop();
}

bool SimulatorApp::startDevices (const juce::StringArray& arguments)
{
    juce::File stateDir;
    auto chooseLaunchpad = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        if (arguments[i] == "--state-dir" && i + 1 < arguments.size())
            stateDir = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[++i]);
        else if (arguments[i] == "--choose-launchpad")
            chooseLaunchpad = true;
        else
            return refuse ("unknown argument \"" + arguments[i] + "\"");
    }

    if (stateDir == juce::File())
        return refuse ("--state-dir is required");

    if (! stateDir.createDirectory())
        return refuse ("cannot create " + stateDir.getFullPathName());

    juce::String error;
    stateFiles = std::make_unique<LaunchpadStateFiles> (ports.getLaunchpad(), stateDir, startMs);

    if (! stateFiles->start (error))
        return refuse (error);

    const auto fromDaw = [this] (const juce::MidiMessage& message)
    { ports.sendFromDaw (message); };

    if (! dawPipe.start (stateDir.getChildFile ("daw.in"), fromDaw, error))
    {
        stateFiles->stop();
        return refuse (error);
    }

    // As if the device had been chosen in an earlier session: the window finds it at start.
    if (chooseLaunchpad)
        ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);

    return true;
}

// Always false, for the caller to return.
bool SimulatorApp::refuse (const juce::String& reason)
{
    std::cerr << "glowstack-sim: " << reason << "\n"
              << kUsage << std::endl;
    setApplicationReturnValue (kUsageError);
    quit();
    return false;
}
