// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daw/DawPort.h"
#include "daw/DawSurface.h"
#include "device/MidiPorts.h"
#include "launchpad/LaunchpadLink.h"
#include "processor/AppProcessor.h"
#include "scheduler/Scheduler.h"
#include "settings/AudioDeviceWatch.h"
#include "settings/SettingsFiles.h"
#include "ui/EditorContext.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace juce
{
class StandalonePluginHolder;
}

namespace glow
{

// The application's one window and the owner of every long-lived object: the plug-in holder (with
// the processor, the audio device manager and the ".settings" file), the ".mcu" settings file, the
// Launchpad link, the DAW surface and the DAW port that feeds it, and the output scheduler, whose
// timer the window starts. It follows the port layer's change broadcast (a Launchpad chosen in the
// editor is taken over) and shuts everything down in order.
//
// Message thread only.
class AppWindow : public juce::DocumentWindow,
                  public juce::ChangeListener
{
public:
    // Talks to the platform's MIDI devices through JUCE, or through the given ports (which must
    // outlive the window) where there is no MIDI system.
    explicit AppWindow (MidiPorts* portsToUse = nullptr);
    ~AppWindow() override;

    AppProcessor* getProcessor() const;

    // The Launchpad output's identifier; empty when none is chosen.
    juce::String getMidiDeviceId() const;

    // Stops the scheduler, closes the DAW port, blanks the Launchpad and returns it to Live mode,
    // writes the settings files, closes the audio device. Touches no window, so it also serves a
    // shutdown after the X server has gone. Runs once; later calls do nothing.
    void prepareForShutdown();

    // Logs the audio device the holder opened, or that none could be opened.
    void logAudioDevice();

    void closeButtonPressed() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void showSettings();

    // What tests and the simulator look at.
    Scheduler& getScheduler() noexcept { return *scheduler; }
    DawPort& getDawPort() noexcept { return *dawPort; }
    DawSurface& getDawSurface() noexcept { return dawSurface; }
    const LaunchpadLink& getLaunchpadLink() const noexcept { return *launchpad; }
    juce::PropertiesFile& getDawSettings() const noexcept { return settingsFiles.getDawSettings(); }

private:
    juce::String readDawPortName() const;
    void watchAudioDeviceAndSettings();
    void saveChangedSettings();

    SettingsFiles settingsFiles; // first in, last out: the holder takes one of them in its constructor
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    std::unique_ptr<MidiPorts> ownedPorts;
    MidiPorts* ports = nullptr;
    DawSurface dawSurface; // before the port, which feeds it from its input thread
    std::unique_ptr<DawPort> dawPort;
    std::unique_ptr<LaunchpadLink> launchpad;
    EditorContext editorContext;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<AudioDeviceWatch> audioWatch;
    bool shutdownDone = false;
    bool settingsUnwritable = false; // the last write of a settings file failed, and was logged

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppWindow)
};

} // namespace glow
