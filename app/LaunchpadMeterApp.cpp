// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LaunchpadMeterApp.h"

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

void LaunchpadMeterApp::initialise (const juce::String&)
{
    mainWindow = std::make_unique<PlaceholderWindow>();
}

void LaunchpadMeterApp::shutdown()
{
    mainWindow.reset();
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
