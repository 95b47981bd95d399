// SPDX-License-Identifier: GPL-3.0-or-later
// The three threads of the running system, all at once and as fast as they go, for a couple of
// seconds: the audio thread processing blocks, the DAW port's MIDI thread feeding the receiver and
// the ring, and the message thread doing everything the scheduler and the editor do meanwhile. Run
// under ThreadSanitizer (./scripts/sanitize thread) this proves the hand-offs race-free; in any
// build it checks that every LED message that comes out is whole.
#include "app/AppWindow.h"
#include "daw/McuMeterPicture.h"
#include "daw/McuMeters.h"
#include "daw/MidiRing.h"
#include "device/LedFrame.h"
#include "device/Orientation.h"
#include "emulation/VirtualMidiPorts.h"
#include "engines/ChannelReadout.h"
#include "processor/AppProcessor.h"
#include "processor/ParameterIds.h"
#include "settings/SettingsFolder.h"
#include "tests/PrivateXServer.h"
#include "tests/log/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iterator>
#include <thread>

using namespace glow;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 1024;
constexpr double runMs = 2000.0;
constexpr int blockSizes[] = { 32, 64, 128, 480, 512, 735, 1024 };

bool isLedMessage (const std::uint8_t* data, int size)
{
    static constexpr std::uint8_t header[] = { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x03 };

    if (size < 8 || (size - 8) % 5 != 0 || ! std::equal (std::begin (header), std::end (header), data) || data[size - 1] != 0xF7)
        return false;

    for (int i = 1; i < size - 1; ++i)
        if (data[i] > 0x7F)
            return false;

    return true;
}

// Runs a body again and again on its own thread until stopped.
class Worker
{
public:
    template <typename Body>
    explicit Worker (Body body)
        : thread ([this, body]() mutable
                  {
                      for (int round = 0; ! stopping.load(); ++round)
                      {
                          body (round);
                          rounds.store (round + 1);
                      } })
    {
    }

    ~Worker() { stop(); }

    void stop()
    {
        stopping.store (true);

        if (thread.joinable())
            thread.join();
    }

    int getRounds() const { return rounds.load(); }

private:
    std::atomic<bool> stopping { false };
    std::atomic<int> rounds { 0 };
    std::thread thread;
};

// One block of a tone whose level, block size and channel count (one, two or eight) change from
// round to round, with silence, overload and a left-only stretch among them.
void processOneBlock (glow::AppProcessor& processor, juce::AudioBuffer<float>& storage, int round)
{
    const auto numSamples = blockSizes[(size_t) round % std::size (blockSizes)];
    const float levels[] = { 0.0f, 0.01f, 0.3f, 1.0f, 4.0f };
    const auto level = levels[(size_t) (round / 7) % std::size (levels)];
    const int channelCounts[] = { 2, 8, 2, 1 };
    const auto numChannels = std::min (channelCounts[(size_t) (round / 11) % std::size (channelCounts)], storage.getNumChannels());

    juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = block.getWritePointer (channel);
        const auto channelLevel = (channel == 1 && round % 3 == 0) ? 0.0f : level;

        for (int i = 0; i < numSamples; ++i)
            samples[i] = channelLevel * std::sin ((float) (round * numSamples + i) * 0.05f);
    }

    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
}

// Meter codes, clip marks, arm notes and the odd message the receiver ignores.
juce::MidiMessage dawMessage (int round)
{
    const auto strip = round % 8;

    switch (round % 5)
    {
        case 0:
            return juce::MidiMessage::noteOn (1, strip, (juce::uint8) (round % 2 == 0 ? 127 : 0));
        case 1:
            return juce::MidiMessage::controllerEvent (1, 16 + strip, round % 128);
        default:
            return juce::MidiMessage::channelPressureChange (1 + round % 16, (strip << 4) | (round / 8) % 16);
    }
}

void setParameter (glow::AppProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.getAPVTS().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// What the editor changes between two blocks: style (the butterfly and the strips too),
// orientation, boost, mono sum, bounce, peak hold and clip; and the clears a press or a click asks
// for.
void changeParameters (glow::AppProcessor& processor, int round)
{
    setParameter (processor, ids::meterStyle, (float) (round % 6));
    setParameter (processor, ids::peakHold, (float) ((round / 7) % 4));
    setParameter (processor, ids::clip, (float) ((round / 13) % 2));
    processor.resetMeter (round % 9);

    if (round % 17 == 0)
        processor.resetAllMeters();

    setParameter (processor, ids::orientation, (float) ((round / 5) % 4));
    setParameter (processor, ids::boostDb, (float) ((round * 7) % 49));
    setParameter (processor, ids::monoSum, (float) ((round / 3) % 2));
    setParameter (processor, ids::sensitivity, (float) (80 + (round * 13) % 96));
}

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

//==============================================================================
TEST (ConcurrencyStress, ProcessorReceiverAndRingUnderLoad)
{
    glow::AppProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, maxBlock);
    processor.prepareToPlay (sampleRate, maxBlock);
    glow::McuMeters meters;
    glow::McuMeterPicture meterPicture;
    glow::LedFrame dawFrame;
    midiRingClear();

    juce::AudioBuffer<float> storage (8, maxBlock);
    Worker audio ([&] (int round)
                  { processOneBlock (processor, storage, round); });
    Worker midi ([&] (int round)
                 {
                     const auto message = dawMessage (round);
                     midiRingPush (message);
                     meters.process (message, nowMs()); });

    std::vector<glow::MidiMsg> drained;
    int invalidMessages = 0;
    int largestDrain = 0;
    int round = 0;

    for (const auto end = nowMs() + runMs; nowMs() < end; ++round)
    {
        changeParameters (processor, round);

        processor.getLedOutput().drain (drained);
        largestDrain = std::max (largestDrain, (int) drained.size());
        for (const auto& message : drained)
            invalidMessages += isLedMessage (message.data, message.size) ? 0 : 1;

        if (round % 4 == 0)
            processor.getLedOutput().forceFullRefresh();

        if (round % 50 == 0)
            processor.setDawMode (round % 100 == 0);

        // What the message thread may read of the audio meter: a readout and the butterfly picture.
        const auto left = glow::ChannelReadout::read (processor.getMeterEngine(), 0, processor.getMeterStyle());
        const auto butterfly = processor.getButterflyEngine().buildGrid (processor.getMeterEngine(), glow::Orientation::bottomToTop, round % 2 == 0);
        juce::ignoreUnused (left, butterfly);

        // The scheduler's DAW meter and the preview it hands over.
        const auto dawPicture = meterPicture.paint (meters, nowMs());
        dawFrame.setGrid (glow::turned (dawPicture, (glow::Orientation) (round % 4)));
        juce::MidiBuffer dawOutput;
        dawFrame.generateMidiOutput (dawOutput, 0);
        for (const auto metadata : dawOutput)
            invalidMessages += isLedMessage (metadata.data, metadata.numBytes) ? 0 : 1;

        if (round % 20 == 0)
        {
            EXPECT_TRUE (midiRingDump (256).startsWith ("MIDI ring"));
        }

        std::this_thread::yield();
    }

    audio.stop();
    midi.stop();

    EXPECT_EQ (invalidMessages, 0);
    EXPECT_LE (largestDrain, glow::LedOutput::maxQueuedMessages);
    EXPECT_GT (audio.getRounds(), 100);
    EXPECT_GT (midi.getRounds(), 100);
    EXPECT_GT (round, 100);
}

//==============================================================================
// The same through the real window: its scheduler switching modes and opening and closing the DAW
// port while the port's input thread delivers, the editor painting its preview, the log written
// from two threads.
TEST (ConcurrencyStress, WindowUnderLoad)
{
    GLOWSTACK_REQUIRE_DISPLAY();
    SettingsFolder::folder().deleteRecursively();
    glow::test::LogCapture log;
    juce::Logger::setCurrentLogger (&log);
    midiRingClear();

    VirtualMidiPorts ports;
    ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);
    auto window = std::make_unique<AppWindow> (&ports);
    window->getScheduler().stopTicking();
    window->getDawSettings().setValue (settingsKeys::dawPortName, VirtualMidiPorts::dawPortName);
    auto& processor = *window->getProcessor();
    processor.setRateAndBufferSizeDetails (sampleRate, maxBlock);
    processor.prepareToPlay (sampleRate, maxBlock);
    auto* editor = window->getContentComponent()->getChildComponent (0);
    ASSERT_NE (editor, nullptr);

    juce::AudioBuffer<float> storage (8, maxBlock);
    Worker audio ([&] (int round)
                  { processOneBlock (processor, storage, round); });
    Worker daw ([&] (int round)
                {
                    ports.sendFromDaw (dawMessage (round));
                    if (round % 16 == 0)
                        std::this_thread::sleep_for (std::chrono::microseconds (200)); });

    juce::Image preview (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    int round = 0;

    for (const auto end = nowMs() + runMs; nowMs() < end; ++round)
    {
        if (round % 10 == 0)
            changeParameters (processor, round / 10);

        if (round % 60 == 0)
            setParameter (processor, ids::mode, (float) ((round / 60) % 2));

        window->getScheduler().tick();

        if (round % 25 == 0)
        {
            juce::Graphics g (preview);
            editor->paintEntireComponent (g, true);
            midiRingDump (256);
        }
    }

    audio.stop();
    daw.stop();
    ports.waitUntilDelivered();
    window.reset();
    juce::Logger::setCurrentLogger (nullptr);

    EXPECT_TRUE (ports.getLaunchpad().getErrors().isEmpty()) << ports.getLaunchpad().getErrors().joinIntoString ("\n");
    EXPECT_EQ (ports.getLaunchpad().getMode(), LaunchpadEmulator::Mode::live);
    EXPECT_GT (audio.getRounds(), 100);
    EXPECT_GT (round, 100);
    EXPECT_TRUE (glow::test::hasLineContaining (log.take(), "MCU input opened: Glowstack Virtual DAW"));
}
