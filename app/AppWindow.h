// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DawPort.h"
#include "app/LaunchpadLink.h"
#include "app/OutputQueue.h"
#include "app/SettingsFiles.h"
#include "device/LaunchpadDriver.h"
#include "device/MidiPorts.h"
#include "processor/AppProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <memory>
#include <vector>

namespace juce
{
class StandalonePluginHolder;
}

// The application's one window and the owner of every long-lived object: the plugin holder (with
// the processor, the audio device manager and the ".settings" file), the ".mcu" settings file, the
// DAW port (with the Mackie Control receiver), the DAW frame buffer and the output scheduler, whose
// 120 Hz timer is the only place LED messages leave for the Launchpad. The same timer refreshes the
// editor 60 times a second: one timer wakes the app instead of two.
//
// Everything runs on the message thread except handleIncomingMidiMessage, which runs on the DAW
// port's input thread and hands the message straight to the DAW port (see DawPort).
class AppWindow : public juce::DocumentWindow,
                  public juce::ChangeListener,
                  public juce::Timer,
                  public juce::MidiInputCallback
{
public:
    using MidiMsg = glow::AppProcessor::MidiMsg;

    // Talks to the platform's MIDI devices through JUCE, or through the given ports (which must
    // outlive the window) where there is no MIDI system.
    explicit AppWindow (MidiPorts* portsToUse = nullptr);
    ~AppWindow() override;

    glow::AppProcessor* getProcessor() const;

    // The Launchpad output's identifier; empty when none is chosen.
    juce::String getMidiDeviceId() const;

    // Stops the scheduler, closes the DAW port, blanks the Launchpad and returns it to Live mode,
    // closes the audio device. Runs once; later calls do nothing.
    void prepareForShutdown();

    void closeButtonPressed() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void showSettings();

    // DAW port.
    void openMcuPort (const juce::String& name);
    void closeMcuPort();
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    // Output scheduler: one tick every 8 ms.
    void timerCallback() override;
    void timerCallbackAudio();
    void timerCallbackMCU();

    // What tests and the simulator look at.
    bool isMcuActive() const noexcept { return mcuActive; }
    bool isMcuPortOpen() const noexcept { return dawPort->isOpen(); }
    const juce::String& getCurrentMcuPortName() const noexcept { return dawPort->getName(); }
    juce::PropertiesFile& getMcuSettings() const noexcept { return settingsFiles.getMcuSettings(); }
    const std::vector<MidiMsg>& getAudioQueue() const noexcept { return audioQueue.getMessages(); }
    int getTakeoverCountdown() const noexcept { return launchpad->getTakeoverCountdown(); }
    const glow::MCUReceiver& getMcuReceiver() const noexcept { return dawPort->getReceiver(); }
    DawPort& getDawPort() noexcept { return *dawPort; }

    static constexpr int timerHz = 120;
    static constexpr int takeoverTicks = LaunchpadLink::takeoverTicks;
    static constexpr int statisticsTicks = 120;
    static constexpr int trimWindows = 60;
    static constexpr juce::int64 trimmedLogBytes = 524288;
    static constexpr int sendBudget = 20;

private:
    void switchToDaw();
    void switchToAudio();
    void retryMcuPort (bool statisticsWindowEnded);
    // True on the tick that ends a statistics window.
    bool keepStatistics();
    void trimLogWhenDue();
    // The editor's 60 Hz refresh rides on this timer: every second tick.
    void refreshEditorWhenDue();
    void repaintLaunchpad();
    int sendFromFront (OutputQueue& queue);
    juce::String readMcuPortName() const;

    SettingsFiles settingsFiles; // first in, last out: the holder takes one of them in its constructor
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    std::unique_ptr<MidiPorts> ownedPorts;
    MidiPorts* ports = nullptr;
    OutputQueue audioQueue { "audio" };
    std::vector<MidiMsg> drainBuffer;
    std::unique_ptr<DawPort> dawPort;
    std::unique_ptr<LaunchpadLink> launchpad;
    glow::LaunchpadDriver dawDriver;
    OutputQueue mcuQueue { "MCU" };
    int tickCounter = 0;
    int ticksUntilEditorRefresh = 0;
    int audioSentCount = 0;
    int mcuSentCount = 0;
    int secondsSinceTrim = 0;
    bool shutdownDone = false;
    bool mcuActive = false;
    juce::String triedMcuPortName; // the DAW port name of the last opening, whether it opened or not

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppWindow)
};
