// SPDX-License-Identifier: GPL-3.0-or-later
// glowstack-minimal-window: the framework's floor, for scripts/measure. A window of the app's size
// that paints one colour and does nothing else, built from the same JUCE modules with the same
// settings as the app; with --jack it also runs a JACK audio device like the app's (two inputs,
// two outputs, 48 kHz, 512 frames) whose callback only writes silence. It runs until its window is
// closed. The command line is read before JUCE starts, so that --help and a wrong argument need no
// display.
#include "app/QueuedXEvents.h"
#include "tools/common/Usage.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{
const glow::Usage usage { "glowstack-minimal-window",
                          "usage: glowstack-minimal-window [--jack]\n"
                          "A window of the app's size that does nothing, the framework's floor for scripts/measure;\n"
                          "with --jack it also runs a JACK audio device that plays silence." };

// Read in main, before JUCE creates the application.
bool gRunJack = false;

constexpr int width = 640; // the app's panel
constexpr int height = 445;

class Panel : public juce::Component
{
public:
    Panel()
    {
        setOpaque (true);
        setSize (width, height);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xfff4f1ea)); }
};

class Silence : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int channel = 0; channel < numOutputs; ++channel)
            if (outputs[channel] != nullptr)
                juce::FloatVectorOperations::clear (outputs[channel], numSamples);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
};

class Window : public juce::DocumentWindow
{
public:
    Window()
        : DocumentWindow ("glowstack-minimal-window", juce::Colours::black, DocumentWindow::closeButton, false)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (new Panel(), true);
        setResizable (false, false);
        centreWithSize (getWidth(), getHeight());
        addToDesktop();
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }

private:
    // JUCE 7 can leave a close request waiting in Xlib's queue (see QueuedXEvents), as the app
    // does; it is handled on the frames JUCE runs for every window anyway, so the window wakes no
    // more often than before.
    juce::VBlankAttachment frames { this, []
                                    { glow::QueuedXEvents::dispatch(); } };
};

class MinimalWindowApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "glowstack-minimal-window"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        if (gRunJack && ! openJack())
        {
            setApplicationReturnValue (1);
            quit();
            return;
        }

        window = std::make_unique<Window>();
    }

    void shutdown() override
    {
        window.reset();
        deviceManager.removeAudioCallback (&silence);
        deviceManager.closeAudioDevice();
    }

private:
    // The device type is named in the set-up the manager initialises from. Without it, initialise()
    // keeps the current type only when that lists devices and otherwise takes the first type that
    // does: ALSA on any machine where ALSA lists one (a sound card, a PipeWire plugin), where
    // "system" is no device. Named there, JACK opens wherever a JACK server runs.
    bool openJack()
    {
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "JACK");
        setup.setAttribute ("audioInputDeviceName", "system");
        setup.setAttribute ("audioOutputDeviceName", "system");
        setup.setAttribute ("audioDeviceRate", 48000.0);
        setup.setAttribute ("audioDeviceBufferSize", 512);
        auto error = deviceManager.initialise (2, 2, &setup, false);

        // Without a JACK device type (no libjack) the manager falls back to another type.
        if (deviceManager.getCurrentAudioDeviceType() != "JACK")
            error = "this build has no JACK device type";

        if (error.isNotEmpty() || deviceManager.getCurrentAudioDevice() == nullptr)
        {
            std::fprintf (stderr, "glowstack-minimal-window: no JACK device: %s\n", error.toRawUTF8());
            return false;
        }

        deviceManager.addAudioCallback (&silence);
        return true;
    }

    juce::AudioDeviceManager deviceManager;
    Silence silence;
    std::unique_ptr<Window> window;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new MinimalWindowApp();
}

int main (int argc, char* argv[])
{
    if (usage.answersHelp (argc, argv))
        return glow::Usage::helpStatus;

    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--jack") != 0)
            return usage.refuse (std::string ("unknown argument \"") + argv[i] + "\"");

        if (gRunJack)
            return usage.refuse ("--jack is given twice");

        gRunJack = true;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;

#if JUCE_WINDOWS && ! defined(_CONSOLE)
    // JUCE reads a Windows application's command line from the system.
    return juce::JUCEApplicationBase::main();
#else
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
#endif
}
