// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LaunchpadMeterApp.h"

#include "app/Log.h"
#include "app/MidiRing.h"

#include <cstdlib>

namespace
{
// Stands in for the main window until the real one exists: the window's own look and size
// without an editor.
class PlaceholderWindow : public juce::DocumentWindow
{
public:
    PlaceholderWindow()
        : DocumentWindow ("Glowstack: Launchpad Mini MK3",
                          juce::Colour (0xFF0A0A0F),
                          DocumentWindow::minimiseButton | DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setResizable (false, false);
        setContentOwned (new Content(), true);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override
    {
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
    }

private:
    struct Content : public juce::Component
    {
        Content() { setSize (440, 240); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF0A0A0F));
            g.setColour (juce::Colour (0xFFF5F3EE));
            g.setFont (18.0f);
            g.drawText ("Glowstack", getLocalBounds(), juce::Justification::centred);
        }
    };
};

// Runs on whichever thread faulted. It writes the report without the time prefix and then ends
// the process at once, so that a fault inside the report cannot enter the handler again.
void crashHandler (void*)
{
    juce::Logger::writeToLog ("*** FATAL CRASH ***\n" + juce::SystemStats::getStackBacktrace() + "\n" + midiRingDump (256));
    std::_Exit (EXIT_FAILURE);
}
} // namespace

LaunchpadMeterApp::~LaunchpadMeterApp()
{
    mainWindow.reset();
}

const juce::String LaunchpadMeterApp::getApplicationName()
{
    return "Glowstack: Launchpad Mini MK3";
}

const juce::String LaunchpadMeterApp::getApplicationVersion()
{
    return "0.9.0";
}

bool LaunchpadMeterApp::moreThanOneInstanceAllowed()
{
    return false;
}

void LaunchpadMeterApp::logStartupDiagnostics()
{
    using juce::SystemStats;
    logT ("Version: 0.9.0");
    logT ("OS:      " + SystemStats::getOperatingSystemName() + " (" + SystemStats::getDeviceDescription() + ")");
    logT ("CPU:     " + SystemStats::getCpuModel() + ", " + juce::String (SystemStats::getNumCpus()) + " cores");
    logT ("Memory:  " + juce::String (SystemStats::getMemorySizeInMegabytes()) + " MB");
}

void LaunchpadMeterApp::initialise (const juce::String&)
{
    logger.reset (juce::FileLogger::createDefaultAppLogger (LogFile::folderName,
                                                            LogFile::fileName,
                                                            LogFile::welcomeMessage,
                                                            LogFile::maxInitialSizeBytes));
    juce::Logger::setCurrentLogger (logger.get());
    juce::SystemStats::setApplicationCrashHandler (crashHandler);
    logStartupDiagnostics();

    mainWindow = std::make_unique<PlaceholderWindow>();
    logT ("Window created, MIDI device: ");
}

void LaunchpadMeterApp::shutdown()
{
    logT ("=== Shutdown ===");
    mainWindow.reset();
    juce::Logger::setCurrentLogger (nullptr);
}

void LaunchpadMeterApp::systemRequestedQuit()
{
    quit();
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new LaunchpadMeterApp();
}
