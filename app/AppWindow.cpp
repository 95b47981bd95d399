// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppWindow.h"

#include "app/ContentComponent.h"
#include "app/QueuedXEvents.h"
#include "device/JuceMidiPorts.h"
#include "log/Log.h"
#include "settings/SettingsFiles.h"
#include "settings/SettingsFolder.h"
#include "settings/SettingsPanel.h"
#include "theme/Theme.h"

// The standalone holder's header expects these modules to be included first. It declares the
// plug-in factory itself, from wherever the JUCE version at hand keeps it.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace glow
{

//==============================================================================
AppWindow::AppWindow (MidiPorts* portsToUse)
    : DocumentWindow ("Glowstack: Launchpad Mini MK3", theme::c (theme::windowBackground), DocumentWindow::minimiseButton | DocumentWindow::closeButton, false)
{
    const auto savedLaunchpad = settingsFiles.getSavedLaunchpad();
    pluginHolder = std::make_unique<juce::StandalonePluginHolder> (settingsFiles.takeAudioSettings().release(), true, juce::String(), nullptr, juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), false);

    if (portsToUse == nullptr)
        ownedPorts = std::make_unique<JuceMidiPorts> (pluginHolder->deviceManager);

    ports = portsToUse != nullptr ? portsToUse : ownedPorts.get();
    dawPort = std::make_unique<DawPort> (*ports, dawSurface);
    launchpad = std::make_unique<LaunchpadLink> (*ports);

    editorContext.midiPorts = ports;
    editorContext.dawSettings = &settingsFiles.getDawSettings();
    editorContext.logFile = standaloneLogFile();
    editorContext.showAudioSettings = [this]
    { showSettings(); };
    editorContext.dawPicture = [this]
    { return scheduler != nullptr ? scheduler->getDawPicture() : Grid8x8 {}; };
    editorContext.resetMeter = [this] (int uprightColumn)
    {
        if (scheduler != nullptr)
            scheduler->resetMeter (uprightColumn);
    };

    auto& processor = *getProcessor();
    processor.setEditorContext (&editorContext);

    scheduler = std::make_unique<Scheduler> (*launchpad, *dawPort, dawSurface, processor, [this]
                                             { return readDawPortName(); });
    scheduler->setEventPump ([]
                             { QueuedXEvents::dispatch(); });

    // The holder mutes the input by default; the meter always needs the live input.
    pluginHolder->getMuteInputValue().setValue (false);
    watchAudioDeviceAndSettings();

    ports->getChangeBroadcaster().addChangeListener (this);

    // The native title bar first: a window sized to its content with JUCE's own title bar keeps
    // that taller size when it switches to the native one, and stretches the editor.
    // The window goes on the desktop only once it is set up, as one native window. On a window that
    // is already there, a change of title bar makes JUCE replace the native window, and JUCE 8
    // brings it to the front, which shows it, at each change of title bar or resizability: a first
    // window would flash and be replaced by a second.
    setUsingNativeTitleBar (true);
    setContentOwned (new ContentComponent (pluginHolder->processor.get()), true);
    setResizable (false, false);
    setAlwaysOnTop (false);
    centreWithSize (getWidth(), getHeight());
    addToDesktop();
    setVisible (true);

    if (launchpad->takeOverRemembered (savedLaunchpad))
        scheduler->repaintLaunchpad();

    scheduler->start();
}

AppWindow::~AppWindow()
{
    prepareForShutdown();
    ports->getChangeBroadcaster().removeChangeListener (this);

    // The editor holds attachments into the processor: it goes while the processor still exists.
    clearContentComponent();
    scheduler.reset();

    if (auto* processor = getProcessor())
        processor->setEditorContext (nullptr);
}

AppProcessor* AppWindow::getProcessor() const
{
    return dynamic_cast<AppProcessor*> (pluginHolder->processor.get());
}

juce::String AppWindow::getMidiDeviceId() const
{
    return ports->getLaunchpadIdentifier();
}

//==============================================================================
void AppWindow::prepareForShutdown()
{
    if (shutdownDone)
        return;

    shutdownDone = true;
    scheduler->shutDown();
    dawPort->close();
    launchpad->sendShutdownReset();

    saveChangedSettings();
    pluginHolder->deviceManager.closeAudioDevice();
}

void AppWindow::logAudioDevice()
{
    audioWatch->logCurrentDevice();
}

void AppWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

void AppWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (launchpad->followChoice())
        scheduler->repaintLaunchpad();
}

void AppWindow::showSettings()
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Audio Settings";
    options.content.setOwned (new SettingsPanel (pluginHolder->deviceManager, maxMeteredChannels (getProcessor()->getMeterStyle())));
    options.dialogBackgroundColour = theme::c (theme::paper);
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.escapeKeyTriggersCloseButton = true;
    options.componentToCentreAround = nullptr;
    options.launchAsync();
}

// The audio device watch follows the scheduler's ticks, and so does the writing of the settings
// files: a choice the user made is on disk within a statistics window, so that a session that
// ends without a shutdown (a killed process) loses none. A file is written only when a value in
// it changed.
void AppWindow::watchAudioDeviceAndSettings()
{
    audioWatch = std::make_unique<AudioDeviceWatch> (pluginHolder->deviceManager, *getProcessor());

    scheduler->setTickListener ([this] (int elapsedTicks, bool statisticsWindowEnded)
                                {
                                    audioWatch->tick (statisticsWindowEnded, elapsedTicks);

                                    if (statisticsWindowEnded)
                                        saveChangedSettings(); });
}

// A file that cannot be written stays marked as changed and is tried again at each window; the
// failure is logged once until a write succeeds.
void AppWindow::saveChangedSettings()
{
    pluginHolder->saveAudioDeviceState();
    pluginHolder->savePluginState();

    auto written = settingsFiles.getDawSettings().saveIfNeeded();

    if (auto* audioSettings = dynamic_cast<juce::PropertiesFile*> (pluginHolder->settings.get()))
        written = audioSettings->saveIfNeeded() && written;

    if (! written && ! settingsUnwritable)
        logT ("WARNING: cannot write the settings files in " + SettingsFolder::folder().getFullPathName());

    settingsUnwritable = ! written;
}

juce::String AppWindow::readDawPortName() const
{
    return settingsFiles.getDawSettings().getValue (settingsKeys::dawPortName, {});
}

} // namespace glow
