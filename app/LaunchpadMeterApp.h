// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The application object: one instance per user session, one window.
class LaunchpadMeterApp : public juce::JUCEApplication
{
public:
    LaunchpadMeterApp() = default;
    ~LaunchpadMeterApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    std::unique_ptr<juce::DocumentWindow> mainWindow;
};
