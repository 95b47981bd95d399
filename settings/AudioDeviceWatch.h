// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/AppProcessor.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdint>
#include <functional>

namespace glow
{

// Watches the audio device the processor meters: logs which device is open (once per opening or
// change of its settings), notices when a device stops delivering blocks (a JACK server that ends,
// an ALSA device unplugged), lets the meter fall as if the input had gone silent, and opens the
// remembered device again once a statistics window until it is back.
//
// A device counts as stopped when it has delivered blocks and then none for a statistics window of
// ticks while the device manager still holds it; a device the user closed (none chosen) is not
// reopened, nor is the remembered device once the user has chosen another one meanwhile.
//
// Message thread only. The device manager and the processor outlive the watch.
class AudioDeviceWatch : private juce::ChangeListener
{
public:
    // Milliseconds on a steady clock; by default JUCE's high-resolution millisecond counter.
    using Clock = std::function<double()>;

    AudioDeviceWatch (juce::AudioDeviceManager& manager, AppProcessor& processor, Clock clock = {});
    ~AudioDeviceWatch() override;

    // Logs the device that is open now, or that none could be opened.
    void logCurrentDevice();

    // One scheduler tick: the check for a stopped device; while it is stopped, silence for the
    // meter as long as the time since the last tick (so the fall keeps the audio's pace however
    // late the ticks come), and at the end of a statistics window the retry.
    // A tick may stand for several ticks' time (elapsedTicks) while the scheduler idles.
    void tick (bool statisticsWindowEnded, int elapsedTicks = 1);

    bool isStopped() const noexcept { return stopped; }

    // "JACK / system, 48000 Hz, 512 samples, inputs: in_1, in_2"
    static juce::String describe (juce::AudioIODevice& device);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void followDelivery (int elapsedTicks);
    void retry();
    void noticeBack();
    void endWait();
    void feedSilence (int elapsedTicks);
    juce::String tryOpeningAgain();

    juce::AudioDeviceManager& manager;
    AppProcessor& processor;
    Clock clock;
    double lastSilenceMs = 0.0;

    std::uint32_t lastBlockCount = 0;
    int ticksWithoutBlocks = 0;
    bool delivering = false; // blocks arrived since the device opened (or came back)
    bool stopped = false;
    const juce::AudioIODevice* stoppedDevice = nullptr; // the manager's device that stopped, until closed

    juce::String lastDescription; // the device line last logged
    juce::String rememberedType;
    juce::AudioDeviceManager::AudioDeviceSetup rememberedSetup;

    JUCE_DECLARE_NON_COPYABLE (AudioDeviceWatch)
};

} // namespace glow
