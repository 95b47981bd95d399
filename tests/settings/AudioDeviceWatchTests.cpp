// SPDX-License-Identifier: GPL-3.0-or-later
// The audio device watch on a device manager whose only device type is a fake one: its device
// delivers no block by itself (a test runs the processor as the audio thread would) and can be
// taken off the device list, as an unplugged device or a stopped server is. Ticks are direct
// calls on a manual clock that each tick moves on by one tick's time.
#include "engines/AudioPicture.h"
#include "scheduler/Scheduler.h"
#include "settings/AudioDeviceWatch.h"
#include "tests/log/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
using namespace glow;
using namespace glow::test;

const juce::String dash = juce::String::fromUTF8 ("\xe2\x80\x94");
constexpr double rate = 44100.0;
constexpr int blockSize = 735;

class FakeDevice : public juce::AudioIODevice
{
public:
    explicit FakeDevice (const juce::String& name)
        : AudioIODevice (name, "Fake")
    {
    }

    juce::StringArray getOutputChannelNames() override { return {}; }
    juce::StringArray getInputChannelNames() override { return { "left in", "right in", "third in" }; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger&, double, int) override
    {
        activeInputs = inputs;
        opened = true;
        return {};
    }

    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback*) override { playing = true; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return {}; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger activeInputs;
    bool opened = false;
    bool playing = false;
};

class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    explicit FakeDeviceType (const bool& presentFlag)
        : AudioIODeviceType ("Fake")
        , present (presentFlag)
    {
    }

    void scanForDevices() override { listed = present; }

    // "fake" while it is listed; "other" always.
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        if (! wantInputNames)
            return {};

        return listed ? juce::StringArray { "fake", "other" } : juce::StringArray { "other" };
    }

    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override { return device != nullptr && asInput ? getDeviceNames (true).indexOf (device->getName()) : -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String&, const juce::String& inputName) override
    {
        return getDeviceNames (true).contains (inputName) ? new FakeDevice (inputName) : nullptr;
    }

private:
    const bool& present;
    bool listed = true;
};

class AudioDeviceWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::Logger::setCurrentLogger (&log);
        manager.addAudioDeviceType (std::make_unique<FakeDeviceType> (present));
        ASSERT_EQ (manager.initialise (2, 0, nullptr, false), juce::String());
        processor.setRateAndBufferSizeDetails (rate, blockSize); // as the device's player does
        processor.prepareToPlay (rate, blockSize);
        watch = std::make_unique<AudioDeviceWatch> (manager, processor, [this]
                                                    { return clockMs; });
    }

    void TearDown() override
    {
        watch.reset();
        manager.closeAudioDevice();
        juce::Logger::setCurrentLogger (nullptr);
    }

    // One statistics window of ticks, the last of which ends the window; with blocks, one loud
    // block per tick.
    void window (bool withBlocks) { ticks (Scheduler::statisticsTicks, withBlocks, true); }

    void ticks (int count, bool withBlocks, bool lastEndsWindow = false)
    {
        for (int i = 1; i <= count; ++i)
        {
            if (withBlocks)
                loudBlock();

            clockMs += 1000.0 / Scheduler::tickHz;
            watch->tick (lastEndsWindow && i == count);
        }
    }

    void loudBlock()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, blockSize);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // The LED messages the processor queued since the last call.
    std::vector<MidiMsg> drained()
    {
        std::vector<MidiMsg> messages;
        processor.getLedOutput().drain (messages);
        return messages;
    }

    bool present = true;
    double clockMs = 1000.0; // moves one tick on at each tick
    juce::AudioDeviceManager manager;
    AppProcessor processor;
    LogCapture log;
    std::unique_ptr<AudioDeviceWatch> watch;
};
} // namespace

TEST_F (AudioDeviceWatchTest, TheOpenDeviceIsLoggedOnceUntilItChanges)
{
    watch->logCurrentDevice();
    watch->logCurrentDevice();
    EXPECT_EQ (log.take(), juce::StringArray ("Audio device: Fake / fake, 44100 Hz, 735 samples, inputs: left in, right in"));
}

TEST_F (AudioDeviceWatchTest, NoDeviceIsAWarningWithTheReason)
{
    manager.closeAudioDevice();
    present = false;
    manager.getCurrentDeviceTypeObject()->scanForDevices();
    watch->logCurrentDevice();
    EXPECT_EQ (log.take(), juce::StringArray ("WARNING: no audio device could be opened " + dash + " No such device: fake"));

    auto setup = manager.getAudioDeviceSetup();
    setup.inputDeviceName = {};
    manager.setAudioDeviceSetup (setup, true);
    watch->logCurrentDevice();
    EXPECT_TRUE (hasLineContaining (log.take(), "could be opened " + dash + " none available"));
}

// Blocks stop: one warning, the meter falls dark on silence the watch feeds it, the retries find
// nothing until the device is listed again, then one line says it is back and the meter runs again.
TEST_F (AudioDeviceWatchTest, AStoppedDeviceFallsDarkIsRetriedAndComesBack)
{
    window (true);
    window (true);
    drained();
    EXPECT_TRUE (log.take().isEmpty());
    EXPECT_NE (buildAudioPicture (processor.getMeterEngine(), processor.getButterflyEngine(), {}), Grid8x8 {});

    present = false;
    window (false);
    EXPECT_EQ (log.take(), juce::StringArray ("WARNING: audio device stopped " + dash + " Fake / fake"));
    EXPECT_TRUE (watch->isStopped());

    window (false); // one second of silence and a retry that finds no device
    EXPECT_FALSE (drained().empty()) << "the meter fell frame by frame";
    EXPECT_EQ (buildAudioPicture (processor.getMeterEngine(), processor.getButterflyEngine(), {}), Grid8x8 {});
    EXPECT_TRUE (log.take().isEmpty());
    EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr);

    present = true;
    window (false);
    EXPECT_EQ (log.take(), juce::StringArray ("Audio device back: Fake / fake, 44100 Hz, 735 samples"));
    EXPECT_FALSE (watch->isStopped());
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);

    // Delivering again, and stopping again, is noticed again; the device still listed is opened
    // again by the retry at the end of that window.
    window (true);
    window (false);
    EXPECT_TRUE (hasLinesInOrder (log.take(), { "audio device stopped", "Audio device back:" }));
}

TEST_F (AudioDeviceWatchTest, ADeviceThatResumesBeforeARetryIsBackAsItIs)
{
    window (true);
    ticks (Scheduler::statisticsTicks - 1, false);
    EXPECT_TRUE (log.take().isEmpty()) << "a second without blocks has not passed yet";
    ticks (1, false);
    EXPECT_TRUE (hasLineContaining (log.take(), "audio device stopped"));

    auto* device = manager.getCurrentAudioDevice();
    ticks (1, true);
    EXPECT_TRUE (hasLineContaining (log.take(), "Audio device back:"));
    EXPECT_EQ (manager.getCurrentAudioDevice(), device);
    EXPECT_FALSE (watch->isStopped());
}

TEST_F (AudioDeviceWatchTest, AnotherDeviceChosenWhileWaitingIsLeftAlone)
{
    window (true);
    present = false;
    window (false); // the stop, and a retry that finds nothing
    log.take();

    auto setup = manager.getAudioDeviceSetup();
    setup.inputDeviceName = "other";
    ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), juce::String());

    present = true;
    window (false);
    window (false);
    EXPECT_FALSE (watch->isStopped());
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager.getCurrentAudioDevice()->getName(), "other");
    EXPECT_TRUE (log.take().isEmpty());
}

TEST_F (AudioDeviceWatchTest, ADeviceClosedOnPurposeIsNotReopened)
{
    window (true);
    manager.closeAudioDevice();
    window (false);
    window (false);
    EXPECT_TRUE (log.take().isEmpty());
    EXPECT_FALSE (watch->isStopped());
    EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr);
}

TEST_F (AudioDeviceWatchTest, ADeviceThatNeverDeliveredIsNotCalledStopped)
{
    window (false);
    window (false);
    EXPECT_TRUE (log.take().isEmpty());
    EXPECT_FALSE (watch->isStopped());
}

// While the scheduler idles, each tick stands for several: a stopped device is noticed after the
// same time, and the silence fed for it keeps the audio's pace.
TEST_F (AudioDeviceWatchTest, IdleTicksNoticeAStoppedDeviceAfterTheSameTime)
{
    window (true);
    drained();
    present = false;

    constexpr int ticksPerIdleTick = Scheduler::tickHz / Scheduler::idleTickHz;
    for (int i = 1; i < Scheduler::statisticsTicks / ticksPerIdleTick; ++i)
    {
        clockMs += 1000.0 / Scheduler::idleTickHz;
        watch->tick (false, ticksPerIdleTick);
    }
    EXPECT_FALSE (watch->isStopped()) << "noticed before a second had passed";

    clockMs += 1000.0 / Scheduler::idleTickHz;
    watch->tick (false, ticksPerIdleTick);
    EXPECT_TRUE (watch->isStopped());

    // A second of idle ticks feeds a second of silence: the meter falls as far as it does at the
    // full rate.
    for (int i = 0; i < Scheduler::idleTickHz; ++i)
    {
        clockMs += 1000.0 / Scheduler::idleTickHz;
        watch->tick (false, ticksPerIdleTick);
    }
    EXPECT_EQ (buildAudioPicture (processor.getMeterEngine(), processor.getButterflyEngine(), {}), Grid8x8 {});
}
