// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace glow
{

class AppWindow;
class MidiPorts;
class SessionEnd;

// The application object: one instance per user session, one window. JUCE creates it, runs
// initialise, the message loop, systemRequestedQuit and shutdown, all on the message thread.
class LaunchpadMeterApp : public juce::JUCEApplication
{
public:
    // The window talks to MIDI devices through JUCE, or through the given ports (which must
    // outlive the application object) where there is no MIDI system.
    explicit LaunchpadMeterApp (MidiPorts* portsToUse = nullptr);
    ~LaunchpadMeterApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    // Message thread, once the X server's connection is gone: the shutdown that needs no window
    // (the Launchpad reset, the settings files, the log's last line). The process ends right after
    // it, without the rest of the usual shutdown, which would touch X.
    virtual void endWithoutDisplay();

    // Version, OS, CPU and memory, one log entry each, values aligned.
    static void logStartupDiagnostics();

private:
    MidiPorts* midiPorts = nullptr;
    std::unique_ptr<juce::FileLogger> logger;
    std::unique_ptr<AppWindow> mainWindow;
    std::unique_ptr<SessionEnd> sessionEnd;
};

} // namespace glow
