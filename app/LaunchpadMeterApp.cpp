// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LaunchpadMeterApp.h"

#include "app/AppWindow.h"
#include "app/SessionEnd.h"
#include "daw/MidiRing.h"
#include "log/AppLogger.h"
#include "log/Log.h"
#include "settings/SettingsFolder.h"

#include <cstdlib>
#include <iostream>

namespace glow
{

namespace
{
    // Runs on whichever thread faulted. It writes the report without the time prefix and then ends
    // the process at once, so that a fault inside the report cannot enter the handler again.
    void crashHandler (void*)
    {
        juce::Logger::writeToLog ("*** FATAL CRASH ***\n" + juce::SystemStats::getStackBacktrace() + "\n" + midiRingDump (256));
        std::_Exit (EXIT_FAILURE);
    }

    // Without a screen there is no window to show: the app says so and ends, instead of failing inside
    // the window it cannot create.
    bool hasDisplay()
    {
        return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
    }

    juce::String describeMissingDisplay()
    {
        const auto name = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
        return name.isEmpty() ? "DISPLAY is not set" : "DISPLAY is " + name;
    }
} // namespace

LaunchpadMeterApp::LaunchpadMeterApp (MidiPorts* portsToUse)
    : midiPorts (portsToUse)
{
}

LaunchpadMeterApp::~LaunchpadMeterApp()
{
    mainWindow.reset();
    sessionEnd.reset();
}

const juce::String LaunchpadMeterApp::getApplicationName()
{
    return "Glowstack: Launchpad Mini MK3";
}

const juce::String LaunchpadMeterApp::getApplicationVersion()
{
    return JucePlugin_VersionString; // the project's version, from CMake
}

bool LaunchpadMeterApp::moreThanOneInstanceAllowed()
{
    return false;
}

void LaunchpadMeterApp::logStartupDiagnostics()
{
    using juce::SystemStats;
    logT (juce::String ("Version: ") + JucePlugin_VersionString);
    logT ("OS:      " + SystemStats::getOperatingSystemName() + " (" + SystemStats::getDeviceDescription() + ")");
    logT ("CPU:     " + SystemStats::getCpuModel() + ", " + juce::String (SystemStats::getNumCpus()) + " cores");
    logT ("Memory:  " + juce::String (SystemStats::getMemorySizeInMegabytes()) + " MB");
}

void LaunchpadMeterApp::initialise (const juce::String&)
{
    if (! hasDisplay())
    {
        std::cerr << "Glowstack: cannot open the X display (" << describeMissingDisplay() << ")" << std::endl;
        setApplicationReturnValue (EXIT_FAILURE);
        quit();
        return;
    }

    logger = std::make_unique<AppLogger> (standaloneLogFile());
    juce::Logger::setCurrentLogger (logger.get());
    juce::SystemStats::setApplicationCrashHandler (crashHandler);
    logStartupDiagnostics();

    // A session that ends (SIGTERM, SIGHUP, the X server gone) ends the app as its close button does.
    sessionEnd = std::make_unique<SessionEnd> ([this]
                                               { systemRequestedQuit(); },
                                               [this]
                                               { endWithoutDisplay(); });

    mainWindow = std::make_unique<AppWindow> (midiPorts);
    mainWindow->logAudioDevice();
    logT ("Window created, MIDI device: " + mainWindow->getMidiDeviceId());
}

void LaunchpadMeterApp::shutdown()
{
    if (logger == nullptr) // it never started
        return;

    logT ("=== Shutdown ===");
    mainWindow.reset();
    sessionEnd.reset();
    juce::Logger::setCurrentLogger (nullptr);
}

void LaunchpadMeterApp::endWithoutDisplay()
{
    if (logger == nullptr)
        return;

    logT ("WARNING: the connection to the X server was lost " + LogText::dash + " shutting down");

    if (mainWindow != nullptr)
        mainWindow->prepareForShutdown();

    logT ("=== Shutdown ===");
    juce::Logger::setCurrentLogger (nullptr);
}

void LaunchpadMeterApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->prepareForShutdown();

    quit();
}

} // namespace glow
