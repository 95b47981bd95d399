// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/AudioDeviceWatch.h"

#include "device/TickRate.h"
#include "log/Log.h"

#include <algorithm>

namespace glow
{

namespace
{
    // A device manager's error may run over several lines; the log keeps one entry on one line.
    juce::String oneLine (const juce::String& text)
    {
        return text.replace ("\r", " ").replace ("\n\n", " ").replace ("\n", " ").trim();
    }

    juce::String typeAndName (juce::AudioIODevice& device)
    {
        return device.getTypeName() + " / " + device.getName();
    }

    // "JACK / system, 48000 Hz, 512 samples"
    juce::String typeNameAndFormat (juce::AudioIODevice& device)
    {
        return typeAndName (device) + ", " + juce::String (juce::roundToInt (device.getCurrentSampleRate())) + " Hz, " + juce::String (device.getCurrentBufferSizeSamples()) + " samples";
    }
} // namespace

AudioDeviceWatch::AudioDeviceWatch (juce::AudioDeviceManager& managerToWatch, AppProcessor& processorToFeed, Clock clockToUse)
    : manager (managerToWatch)
    , processor (processorToFeed)
    , clock (clockToUse ? std::move (clockToUse) : Clock ([]
                                                          { return juce::Time::getMillisecondCounterHiRes(); }))
    , lastBlockCount (processorToFeed.getDeliveredBlockCount())
{
    manager.addChangeListener (this);
}

AudioDeviceWatch::~AudioDeviceWatch()
{
    manager.removeChangeListener (this);
}

juce::String AudioDeviceWatch::describe (juce::AudioIODevice& device)
{
    juce::StringArray inputs;
    const auto names = device.getInputChannelNames();
    const auto active = device.getActiveInputChannels();

    for (int i = 0; i < names.size(); ++i)
        if (active[i])
            inputs.add (names[i]);

    return typeNameAndFormat (device) + ", inputs: " + (inputs.isEmpty() ? juce::String ("none") : inputs.joinIntoString (", "));
}

//==============================================================================
void AudioDeviceWatch::logCurrentDevice()
{
    auto* device = manager.getCurrentAudioDevice();

    if (device == nullptr || ! device->isOpen())
    {
        // The holder opened the remembered device and kept its error to itself: one more attempt
        // tells the user why.
        auto setup = manager.getAudioDeviceSetup();
        juce::String error = "none available";

        if (setup.inputDeviceName.isNotEmpty() || setup.outputDeviceName.isNotEmpty())
            error = oneLine (manager.setAudioDeviceSetup (setup, false));

        device = manager.getCurrentAudioDevice();

        if (device == nullptr || ! device->isOpen())
        {
            logT ("WARNING: no audio device could be opened " + LogText::dash + " " + (error.isEmpty() ? "none available" : error));
            return;
        }
    }

    changeListenerCallback (nullptr);
}

void AudioDeviceWatch::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* device = manager.getCurrentAudioDevice();

    if (device == nullptr || ! device->isOpen())
        return;

    // While the watch waits, the stopped device may still be the manager's (until the first
    // retry closes it) and is no news. Another one opened meanwhile is the user's choice (the retry
    // that succeeds says so itself, before this message arrives): the wait ends.
    if (stopped && device == stoppedDevice)
        return;

    if (stopped)
        endWait();

    const auto description = describe (*device);

    if (description == lastDescription)
        return;

    lastDescription = description;
    logT ("Audio device: " + description);
}

//==============================================================================
void AudioDeviceWatch::tick (bool statisticsWindowEnded, int elapsedTicks)
{
    followDelivery (std::max (1, elapsedTicks));

    if (! stopped)
        return;

    feedSilence (std::max (1, elapsedTicks));

    if (statisticsWindowEnded)
        retry();
}

// A tick that comes very late (a message thread held up) feeds no more than a few ticks' worth.
void AudioDeviceWatch::feedSilence (int elapsedTicks)
{
    const auto maxMs = 4000.0 * elapsedTicks / TickRate::tickHz;
    const auto now = clock();
    const auto elapsedMs = std::clamp (now - lastSilenceMs, 0.0, maxMs);
    lastSilenceMs = now;
    processor.processSilence (juce::roundToInt (processor.getSampleRate() * elapsedMs / 1000.0));
}

// A device counts as stopped once a statistics window of ticks has passed without a block since
// the last one; the longest blocks a device delivers last a fraction of that.
void AudioDeviceWatch::followDelivery (int elapsedTicks)
{
    const auto count = processor.getDeliveredBlockCount();

    if (count != lastBlockCount)
    {
        lastBlockCount = count;
        ticksWithoutBlocks = 0;
        delivering = true;

        // The stopped device resumed by itself before a retry closed it; another device that
        // delivers is the user's choice, which the device line names.
        if (stopped && manager.getCurrentAudioDevice() == stoppedDevice)
            noticeBack();
        else if (stopped)
            endWait();

        return;
    }

    if (! delivering || stopped)
        return;

    ticksWithoutBlocks += elapsedTicks;

    if (ticksWithoutBlocks < TickRate::statisticsTicks)
        return;

    delivering = false;
    auto* device = manager.getCurrentAudioDevice();

    if (device == nullptr) // closed on purpose (none chosen): nothing to wait for
        return;

    stopped = true;
    stoppedDevice = device;
    lastSilenceMs = clock();
    rememberedType = manager.getCurrentAudioDeviceType();
    rememberedSetup = manager.getAudioDeviceSetup();
    logT ("WARNING: audio device stopped " + LogText::dash + " " + typeAndName (*device));
}

void AudioDeviceWatch::retry()
{
    // Another device, or another type, chosen meanwhile is left alone.
    auto* current = manager.getCurrentAudioDevice();

    if (manager.getCurrentAudioDeviceType() != rememberedType || (current != nullptr && current != stoppedDevice))
    {
        endWait();
        return;
    }

    const auto error = tryOpeningAgain();
    auto* device = manager.getCurrentAudioDevice();

    if (error.isEmpty() && device != nullptr && device->isOpen())
        noticeBack();
}

void AudioDeviceWatch::noticeBack()
{
    auto* device = manager.getCurrentAudioDevice();

    if (device == nullptr)
        return;

    endWait();
    lastDescription = describe (*device);
    logT ("Audio device back: " + typeNameAndFormat (*device));
}

void AudioDeviceWatch::endWait()
{
    stopped = false;
    stoppedDevice = nullptr;
    delivering = false;
    ticksWithoutBlocks = 0;
    lastBlockCount = processor.getDeliveredBlockCount();
}

// A device that stopped stays in the manager as it was (a JACK client whose server has gone, an
// ALSA device whose thread ended): it is closed, the device list read again and the remembered
// set-up opened as if the user had chosen it.
juce::String AudioDeviceWatch::tryOpeningAgain()
{
    manager.closeAudioDevice();
    stoppedDevice = nullptr; // gone; compared, never used

    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == rememberedType)
            type->scanForDevices();

    auto setup = rememberedSetup;
    return manager.setAudioDeviceSetup (setup, true);
}

} // namespace glow
