// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/MeterEngine.h"

#include "engines/ChannelReadout.h"
#include "tests/engines/MeterFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace glow;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

using Cells = std::array<std::uint8_t, 8>;
using test::feed;
using test::feedSeconds;

// A channel's column as a bar style (Left unless given) shows it.
ChannelReadout readoutOf (const MeterEngine& engine, int channel, MeterStyle style = MeterStyle::left)
{
    return ChannelReadout::read (engine, channel, style);
}

// The engine as the processor configures it: 48 kHz, 300 ms fall, range -23.4..+12 dB.
void configureLikeTheProcessor (MeterEngine& engine, float holdSeconds)
{
    engine.applySettings ({ 48000.0, -23.4f, 12.0f, holdSeconds, 300.0f });
}

float coefficientFor (float sampleRate, float ms)
{
    return 1.0f - std::exp (-1.0f / (sampleRate * ms * 0.001f));
}
} // namespace

//==============================================================================
TEST (MeterEngine, HalfScaleBlockReadsMinusSixDecibels)
{
    MeterEngine engine;
    feed (engine, 0, 0.5f, 441);

    EXPECT_FLOAT_EQ (engine.getChannelLevels (0).level, 0.5f);
    EXPECT_FLOAT_EQ (engine.getChannelLevels (0).peak, 0.5f);
    EXPECT_FLOAT_EQ (engine.getChannelLevels (0).holdRemaining, 1.0f);

    const auto readout = readoutOf (engine, 0);
    EXPECT_NEAR (readout.levelDb, -6.02f, 0.01f);
    EXPECT_NEAR (readout.peakDb, -6.02f, 0.01f);

    // The other channel is untouched.
    EXPECT_EQ (engine.getChannelLevels (1).level, 0.0f);
}

//==============================================================================
// The fall is derived from the whole of the settings: the same settings give the same fall
// whatever was applied before them, a rate change keeps the fall's length in seconds, and a bad
// rate or time keeps the fall that was there.
TEST (MeterEngine, FallTimeFollowsTheSettingsWhateverCameBefore)
{
    MeterEngine engine;
    EXPECT_FLOAT_EQ (engine.getReleaseCoefficient(), coefficientFor (44100.0f, 300.0f));

    MeterEngine::Settings settings;
    settings.sampleRate = 48000.0;
    engine.applySettings (settings);
    const auto at48k = engine.getReleaseCoefficient();
    EXPECT_FLOAT_EQ (at48k, coefficientFor (48000.0f, 300.0f));

    // Another range, hold or latch, then the same settings again: nothing else moves the fall.
    for (auto minDb : { -40.0f, -10.0f, -72.0f })
    {
        auto other = settings;
        other.minDb = minDb;
        other.peakHoldSeconds = minDb < -50.0f ? 1.0f : 3.0f;
        other.latchClip = minDb > -20.0f;
        engine.applySettings (other);
        EXPECT_FLOAT_EQ (engine.getReleaseCoefficient(), at48k) << minDb;
        EXPECT_EQ (engine.getSettings(), other);
    }

    struct Bad
    {
        double sampleRate;
        float releaseMs;
    };
    const Bad bads[] = { { 48000.0, 0.0f }, { 48000.0, -5.0f }, { 48000.0, notANumber }, { 48000.0, infinity }, { 0.0, 300.0f }, { -1.0, 300.0f }, { (double) notANumber, 300.0f }, { (double) infinity, 300.0f } };

    for (const auto& bad : bads)
    {
        auto badSettings = settings;
        badSettings.sampleRate = bad.sampleRate;
        badSettings.releaseMs = bad.releaseMs;
        engine.applySettings (badSettings);
        EXPECT_FLOAT_EQ (engine.getReleaseCoefficient(), at48k) << bad.sampleRate << " Hz, " << bad.releaseMs << " ms";
        EXPECT_EQ (engine.getSampleRate(), 48000.0);
    }

    settings.releaseMs = 80.0f;
    engine.applySettings (settings);
    EXPECT_FLOAT_EQ (engine.getReleaseCoefficient(), coefficientFor (48000.0f, 80.0f));
}

TEST (MeterEngine, FallAfterFullScaleIsIndependentOfTheBlockSize)
{
    for (auto blockSize : { 1, 64, 441, 512, 4096, 48000 })
    {
        MeterEngine engine;
        configureLikeTheProcessor (engine, 1.0f);
        feed (engine, 0, 1.0f, blockSize);

        feedSeconds (engine, 0.0f, 1.0, blockSize);
        EXPECT_NEAR (engine.getChannelLevels (0).level, 0.036f, 0.001f) << "block size " << blockSize;
        EXPECT_NEAR (readoutOf (engine, 0).levelDb, -29.0f, 0.2f) << "block size " << blockSize;
    }

    MeterEngine engine;
    configureLikeTheProcessor (engine, 1.0f);
    feed (engine, 0, 1.0f, 512);
    feed (engine, 0, 0.0f, 512);
    EXPECT_NEAR (engine.getChannelLevels (0).level, 0.965f, 0.001f);
    EXPECT_NEAR (readoutOf (engine, 0).levelDb, -0.31f, 0.01f);
}

TEST (MeterEngine, FallStopsAtTheBlockPeak)
{
    MeterEngine engine;
    configureLikeTheProcessor (engine, 1.0f);
    feed (engine, 0, 1.0f, 512);

    feedSeconds (engine, 0.9f, 0.02, 512);
    const auto partway = engine.getChannelLevels (0).level;
    EXPECT_LT (partway, 1.0f);
    EXPECT_GT (partway, 0.9f);

    feedSeconds (engine, 0.9f, 10.0, 512);
    EXPECT_GE (engine.getChannelLevels (0).level, 0.9f);
    EXPECT_NEAR (engine.getChannelLevels (0).level, 0.9f, 1.0e-3f); // single precision stalls a hair above

    // Stalled: more of the same leaves the level where it is.
    const auto stalled = engine.getChannelLevels (0).level;
    feedSeconds (engine, 0.9f, 1.0, 512);
    EXPECT_EQ (engine.getChannelLevels (0).level, stalled);
}

TEST (MeterEngine, PeakHoldsThenDecaysAndTheLitCellWins)
{
    MeterEngine engine;
    configureLikeTheProcessor (engine, 1.0f);
    feed (engine, 0, 1.0f, 480);

    // Level and peak on the same row: the lit colour wins over the peak colour.
    EXPECT_EQ (readoutOf (engine, 0).cells[2], 0x3F);

    feedSeconds (engine, 0.0f, 0.1, 480);
    auto readout = readoutOf (engine, 0);
    EXPECT_EQ (readout.cells[2], 0x1F) << "peak cell above the falling bar";
    EXPECT_EQ (readout.cells[1], 0x00);
    EXPECT_EQ (readout.cells[3], 0x4F);

    feedSeconds (engine, 0.0f, 0.88, 480); // 0.98 s after the peak: still held
    EXPECT_EQ (engine.getChannelLevels (0).peak, 1.0f);

    feedSeconds (engine, 0.0f, 0.03, 480); // hold over: the peak starts to fall
    EXPECT_LT (engine.getChannelLevels (0).peak, 1.0f);
    EXPECT_EQ (engine.getChannelLevels (0).holdRemaining, 0.0f);

    feedSeconds (engine, 0.0f, 0.99, 480); // about one second of 0.5 s decay: e^-2
    EXPECT_NEAR (engine.getChannelLevels (0).peak, 0.135f, 0.01f);
    EXPECT_GE (engine.getChannelLevels (0).peak, engine.getChannelLevels (0).level);

    // A new block peak takes over at once, with a fresh hold.
    feed (engine, 0, 0.5f, 480);
    EXPECT_EQ (engine.getChannelLevels (0).peak, 0.5f);
    EXPECT_EQ (engine.getChannelLevels (0).holdRemaining, 1.0f);
}

TEST (MeterEngine, IgnoredCallsChangeNothing)
{
    MeterEngine engine;
    const std::vector<float> loud (512, 0.8f);

    const float* const loudBlocks[] = { loud.data(), loud.data() };
    const float* const noBlocks[] = { nullptr, nullptr };

    engine.processBlock (loudBlocks, 0, 512);
    engine.processBlock (loudBlocks, -1, 512);
    engine.processBlock (loudBlocks, 2, 0);
    engine.processBlock (loudBlocks, 2, -512);
    engine.processBlock (nullptr, 2, 512);
    engine.processBlock (noBlocks, 2, 512);

    for (auto channel : { 0, 1 })
    {
        const auto levels = engine.getChannelLevels (channel);
        EXPECT_EQ (levels.level, 0.0f);
        EXPECT_EQ (levels.peak, 0.0f);
        EXPECT_EQ (levels.holdRemaining, 0.0f);
    }
}

//==============================================================================
TEST (MeterEngine, BadSamplesNeverPoisonTheMeter)
{
    constexpr float denormal = 1.0e-40f;
    const auto boosted = std::pow (10.0f, 48.0f / 20.0f); // full scale boosted by 48 dB

    struct Case
    {
        const char* name;
        std::vector<float> block;
        float expectedPeak;
    };
    const Case cases[] = {
        { "all NaN", std::vector<float> (512, notANumber), 0.0f },
        { "+infinity", std::vector<float> (512, infinity), 0.0f },
        { "-infinity", std::vector<float> (512, -infinity), 0.0f },
        { "NaN among good samples", { 0.1f, notANumber, -0.5f, infinity, 0.25f }, 0.5f },
        { "denormals", std::vector<float> (512, denormal), 0.0f },
        { "boosted full scale", std::vector<float> (512, -boosted), boosted },
        { "largest finite", { std::numeric_limits<float>::max() }, std::numeric_limits<float>::max() },
    };

    for (const auto& c : cases)
    {
        MeterEngine engine;
        test::meterChannel (engine, 0, c.block.data(), (int) c.block.size());

        EXPECT_EQ (engine.getChannelLevels (0).level, c.expectedPeak) << c.name;
        EXPECT_EQ (engine.getChannelLevels (0).peak, c.expectedPeak) << c.name;

        const auto readout = readoutOf (engine, 0);
        EXPECT_FALSE (std::isnan (readout.levelDb)) << c.name;
        EXPECT_FALSE (std::isnan (readout.peakDb)) << c.name;

        // The meter keeps working: a later good block reads normally.
        feed (engine, 0, 0.5f, 64);
        EXPECT_TRUE (std::isfinite (engine.getChannelLevels (0).level)) << c.name;
        EXPECT_GE (engine.getChannelLevels (0).level, 0.5f) << c.name;
    }
}

TEST (MeterEngine, NonFiniteBlockCountsAsSilence)
{
    MeterEngine poisoned;
    MeterEngine silent;

    for (auto* engine : { &poisoned, &silent })
    {
        configureLikeTheProcessor (*engine, 1.0f);
        feed (*engine, 0, 1.0f, 512);
    }

    feed (poisoned, 0, notANumber, 512);
    feed (silent, 0, 0.0f, 512);

    EXPECT_EQ (poisoned.getChannelLevels (0).level, silent.getChannelLevels (0).level);
    EXPECT_EQ (poisoned.getChannelLevels (0).peak, silent.getChannelLevels (0).peak);
}

TEST (MeterEngine, LongSilenceSettlesToExactZero)
{
    MeterEngine engine;
    configureLikeTheProcessor (engine, 1.0f);
    feed (engine, 0, 1.0f, 512);
    feedSeconds (engine, 0.0f, 15.0, 512);

    EXPECT_EQ (engine.getChannelLevels (0).level, 0.0f);
    EXPECT_EQ (engine.getChannelLevels (0).peak, 0.0f);

    const auto readout = readoutOf (engine, 0);
    EXPECT_EQ (readout.levelDb, -100.0f);
    EXPECT_EQ (readout.peakDb, -100.0f);
}

//==============================================================================
namespace
{
constexpr float forever = std::numeric_limits<float>::infinity();

void configure (MeterEngine& engine, float holdSeconds, bool latchClip)
{
    engine.applySettings ({ 48000.0, -23.4f, 12.0f, holdSeconds, 300.0f, latchClip });
}

void feedChannelSeconds (MeterEngine& engine, int channel, float value, double seconds)
{
    for (auto remaining = (int) std::lround (seconds * engine.getSampleRate()); remaining > 0; remaining -= 480)
        feed (engine, channel, value, std::min (remaining, 480));
}
} // namespace

// Full scale, then silence: the peak stays at full scale (its cell on row 2, above the falling
// bar) for exactly the hold time, then falls; an infinite hold never ends and never computes with
// infinity into a number that is not one.
TEST (MeterEngine, EachHoldTimeHoldsThePeakForItsTime)
{
    struct Case
    {
        float holdSeconds;
        double silenceSeconds;
        bool held;
    };
    const Case cases[] = {
        { 0.0f, 0.5, false },
        { 1.0f, 0.95, true },
        { 1.0f, 1.05, false },
        { 3.0f, 2.95, true },
        { 3.0f, 3.05, false },
        { forever, 3.05, true },
        { forever, 600.0, true },
    };

    for (const auto& c : cases)
    {
        MeterEngine engine;
        configureLikeTheProcessor (engine, c.holdSeconds);
        feed (engine, 0, 1.0f, 480);
        feedSeconds (engine, 0.0f, c.silenceSeconds, 480);

        const auto message = ::testing::Message() << "hold " << c.holdSeconds << " s, after " << c.silenceSeconds << " s";
        const auto levels = engine.getChannelLevels (0);
        const auto readout = readoutOf (engine, 0);

        EXPECT_EQ (levels.peak == 1.0f, c.held) << message;
        EXPECT_EQ (levels.holdRemaining > 0.0f, c.held) << message;
        EXPECT_FALSE (std::isnan (levels.holdRemaining)) << message;
        EXPECT_TRUE (std::isfinite (readout.peakDb)) << message;
        EXPECT_LT (readout.levelDb, -3.0f) << message; // the bar has fallen below the peak's row

        const auto peakCells = std::count (readout.cells.begin(), readout.cells.end(), 0x1F);
        EXPECT_EQ (peakCells, c.holdSeconds > 0.0f ? 1 : 0) << message;

        if (c.held)
        {
            EXPECT_EQ (readout.cells[2], 0x1F) << message;
        }
    }
}

// After its hold, the peak falls back to the current level, where the lit colour wins.
TEST (MeterEngine, HeldPeakFallsBackToTheCurrentLevel)
{
    MeterEngine engine;
    configureLikeTheProcessor (engine, 1.0f);
    feed (engine, 0, 1.0f, 480);
    feedSeconds (engine, 0.3f, 4.0, 480); // the hold, then six decay time constants

    const auto levels = engine.getChannelLevels (0);
    EXPECT_NEAR (levels.peak, levels.level, 0.01f);
    EXPECT_GE (levels.peak, levels.level);
    EXPECT_EQ (readoutOf (engine, 0).cells, (Cells { 0, 0, 0, 0, 0, 0x6F, 0x7F, 0x7F }));
}

TEST (MeterEngine, InfiniteHoldKeepsTheHighestPeakUntilItIsGivenUp)
{
    MeterEngine engine;
    configureLikeTheProcessor (engine, forever);
    feed (engine, 0, 0.5f, 480);
    feedSeconds (engine, 0.0f, 10.0, 480);
    EXPECT_EQ (engine.getChannelLevels (0).peak, 0.5f);

    // A higher peak takes over, a lower one does not.
    feed (engine, 0, 0.8f, 480);
    feed (engine, 0, 0.6f, 480);
    feedSeconds (engine, 0.0f, 10.0, 480);
    EXPECT_EQ (engine.getChannelLevels (0).peak, 0.8f);

    // A finite hold chosen later ends the hold under way within its own time.
    configureLikeTheProcessor (engine, 1.0f);
    feedSeconds (engine, 0.0f, 0.95, 480);
    EXPECT_EQ (engine.getChannelLevels (0).peak, 0.8f);
    feedSeconds (engine, 0.0f, 0.1, 480);
    EXPECT_LT (engine.getChannelLevels (0).peak, 0.8f);
    EXPECT_EQ (engine.getChannelLevels (0).holdRemaining, 0.0f);
}

// A clear sets the held peak back to the current level, ends its hold and drops the latched clip,
// of the channels asked for and no other, once the audio thread takes the requests.
TEST (MeterEngine, ClearResetsPeakAndClipOfTheChannelsAskedFor)
{
    MeterEngine engine;
    configure (engine, forever, true);

    for (int channel = 0; channel < MeterEngine::maxChannels; ++channel)
    {
        feed (engine, channel, 1.0f, 480);
        feedChannelSeconds (engine, channel, 0.25f, 1.0);
    }

    const auto isUntouched = [&] (int channel)
    {
        const auto levels = engine.getChannelLevels (channel);
        return levels.peak == 1.0f && levels.clipLatched && readoutOf (engine, channel, MeterStyle::strips).cells[0] == 0x1F;
    };
    const auto isCleared = [&] (int channel)
    {
        const auto levels = engine.getChannelLevels (channel);
        const auto cells = readoutOf (engine, channel, MeterStyle::strips).cells;
        return levels.peak == levels.level && levels.holdRemaining == 0.0f && ! levels.clipLatched && std::count (cells.begin(), cells.end(), 0x1F) == 0;
    };

    engine.resetMeter (3);
    engine.resetMeter (3);
    engine.resetMeter (-1);
    engine.resetMeter (MeterEngine::maxChannels);
    EXPECT_TRUE (isUntouched (3)) << "a request waits for the audio thread";

    engine.applyResetRequests();
    for (int channel = 0; channel < MeterEngine::maxChannels; ++channel)
        EXPECT_EQ (isCleared (channel), channel == 3) << channel;
    for (int channel = 0; channel < MeterEngine::maxChannels; ++channel)
        EXPECT_EQ (isUntouched (channel), channel != 3) << channel;

    // Taken once: the next block clears nothing more, and a clip after the clear latches again.
    engine.applyResetRequests();
    EXPECT_TRUE (isUntouched (0));
    feed (engine, 3, 1.0f, 480);
    EXPECT_TRUE (isUntouched (3));

    engine.resetAllMeters();
    engine.applyResetRequests();
    for (int channel = 0; channel < MeterEngine::maxChannels; ++channel)
        EXPECT_TRUE (isCleared (channel)) << channel;
}

// Turning latching off drops the marks held, so turning it on again shows no stale clip.
TEST (MeterEngine, LatchTurnedOffForgetsTheClips)
{
    MeterEngine engine;
    configure (engine, 0.0f, true);
    feed (engine, 1, 1.0f, 480);
    EXPECT_TRUE (engine.getChannelLevels (1).clipLatched);

    configure (engine, 0.0f, false);
    EXPECT_FALSE (engine.getChannelLevels (1).clipLatched);
    feed (engine, 1, 1.0f, 480); // clips while not latching are not kept
    configure (engine, 0.0f, true);
    EXPECT_FALSE (engine.getChannelLevels (1).clipLatched);
    EXPECT_NE (readoutOf (engine, 1, MeterStyle::center).cells[0], 0x1F);
}

TEST (MeterEngine, EightChannelsAreMeteredApart)
{
    MeterEngine engine;
    configure (engine, 1.0f, true);

    for (int channel = 0; channel < MeterEngine::maxChannels; ++channel)
        feed (engine, channel, 0.1f * (float) (channel + 1), 480);

    for (int channel = 0; channel < MeterEngine::maxChannels; ++channel)
    {
        EXPECT_FLOAT_EQ (engine.getChannelLevels (channel).level, 0.1f * (float) (channel + 1)) << channel;
        EXPECT_NEAR (readoutOf (engine, channel, MeterStyle::strips).levelDb, 20.0f * std::log10 (0.1f * (float) (channel + 1)), 0.01f) << channel;
    }

    // A reset channel starts from silence; the others keep their state.
    feed (engine, 5, 1.0f, 480);
    engine.resetChannel (5);
    engine.resetChannel (MeterEngine::maxChannels);
    const auto reset = engine.getChannelLevels (5);
    EXPECT_EQ (reset.level, 0.0f);
    EXPECT_EQ (reset.peak, 0.0f);
    EXPECT_FALSE (reset.clipLatched);
    EXPECT_EQ (readoutOf (engine, 5, MeterStyle::strips).cells, Cells {});
    EXPECT_FLOAT_EQ (engine.getChannelLevels (4).level, 0.5f);
    feed (engine, 5, 0.0f, 480);
    EXPECT_EQ (engine.getChannelLevels (5).level, 0.0f); // no fall from the level it had
}

// Eight channels metered in one call fall side by side; each must read exactly, to the bit, what
// the meter's rule gives it alone: a rise taken at once, otherwise one fall step per sample
// towards the block peak. Blocks rise, fall, stall and fall silent, and some channels are left
// out of some blocks.
TEST (MeterEngine, ChannelsMeteredTogetherFallExactlyAsAlone)
{
    MeterEngine engine;
    configure (engine, 1.0f, false);
    const auto coeff = engine.getReleaseCoefficient();

    std::array<float, MeterEngine::maxChannels> expected {};
    std::vector<std::vector<float>> blocks (MeterEngine::maxChannels);
    std::mt19937 random (7);
    const auto below = [&] (int limit)
    { return (int) (random() % (unsigned) limit); };

    for (int round = 0; round < 400; ++round)
    {
        const auto numSamples = 1 + below (700);
        const auto numChannels = 1 + below (MeterEngine::maxChannels);
        std::array<const float*, MeterEngine::maxChannels> pointers {};

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto kind = below (4);
            const auto peak = kind == 0 ? 0.0f : kind == 1 ? expected[(size_t) channel]
                                                           : (float) below (1500) / 1000.0f;
            auto& block = blocks[(size_t) channel];
            block.assign ((size_t) numSamples, 0.0f);
            block[(size_t) below (numSamples)] = peak;

            if (below (5) == 0)
                continue; // this channel sits the block out

            pointers[(size_t) channel] = block.data();

            auto& level = expected[(size_t) channel];
            if (peak > level)
                level = peak;
            else
                for (int i = 0; i < numSamples; ++i)
                    level = coeff * (peak - level) + level;
            level = level > MeterEngine::silenceFloor ? level : 0.0f;
        }

        engine.processBlock (pointers.data(), numChannels, numSamples);

        for (int channel = 0; channel < MeterEngine::maxChannels; ++channel)
            ASSERT_EQ (engine.getChannelLevels (channel).level, expected[(size_t) channel]) << "round " << round << ", channel " << channel;
    }
}
