// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/AppProcessor.h"

#include "tests/AllocationCounter.h"
#include "tests/processor/PadPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using glow::AppProcessor;
using glow::MidiMsg;
namespace ids = glow::ids;

namespace
{
// Drives the audio processor as a host would: a prepared fixture sets parameters, runs blocks of
// constant level through processBlock, then looks at the result. Results are read in three places:
// the meter engine's levels and settings, the processor's own picture, and the LED messages
// drained from its output queue and applied to a model of the pads. Tests run a block between
// changing a parameter and reading the engine or the pads. Levels, holds, latches and the queue
// live on from block to block within one fixture, so each independent case builds a new one. Every
// block here is fed at a 48 kHz rate unless a test prepares another.
constexpr double sampleRate = 48000.0;
constexpr int dueBlock = 800; // one 60 Hz frame period at 48 kHz: every block is due

using Picture = glow::test::PadPicture;
using glow::test::apply;
using glow::test::isLit;
using glow::test::litCells;

// A processor already prepared at the test rate with its parameters at their defaults. The MIDI
// buffer is shared by all blocks of a test and must stay empty throughout.
struct Fixture
{
    Fixture()
    {
        // JUCE hosts store the rate and block size in the processor before preparing it;
        // prepareToPlay alone does not update what getSampleRate returns.
        processor.setRateAndBufferSizeDetails (sampleRate, dueBlock);
        processor.prepareToPlay (sampleRate, dueBlock);
    }

    // Takes the plain value, which for a choice is its index. The host call wants 0 to 1, so meter
    // style 3 of the indices 0 to 5 goes in as 0.6 and reads back through raw as 3. The id must
    // exist, since the pointer is used unchecked.
    void set (const char* id, float plainValue)
    {
        auto* parameter = processor.getAPVTS().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float raw (const char* id) { return processor.getAPVTS().getRawParameterValue (id)->load(); }

    // Constant level throughout, so the expected meter reading is simply that level. With one
    // channel the right level is ignored. The clear matters because a new AudioBuffer has
    // undefined contents: channels past the second would otherwise hold noise.
    juce::AudioBuffer<float> block (int channels, float left, float right = 0.0f, int samples = dueBlock)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        buffer.clear();
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, samples);
        if (channels > 1)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, samples);
        return buffer;
    }

    // Works on the caller's buffer, so a test can look at the audio afterwards. The MIDI check
    // holds for every block run this way: pad messages leave through the LED queue, not through
    // the host's MIDI buffer.
    void process (juce::AudioBuffer<float>& buffer)
    {
        processor.processBlock (buffer, midi);
        EXPECT_TRUE (midi.isEmpty());
    }

    // Also checks that the block comes back silent: the input is metered and never passed on to
    // the output.
    void process (int channels, float left, float right = 0.0f)
    {
        auto buffer = block (channels, left, right);
        process (buffer);
        EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
    }

    // Empties the queue, so a second call returns only what later blocks queued.
    std::vector<MidiMsg> drain()
    {
        std::vector<MidiMsg> out;
        processor.getLedOutput().drain (out);
        return out;
    }

    // Starts from a blank picture and replays the queued messages in order. It shows the full pads
    // only while nothing has been drained before; after that, later messages must be applied to
    // the picture already held.
    Picture picture()
    {
        Picture result;
        for (const auto& message : drain())
            apply (result, message);
        return result;
    }

    AppProcessor processor;
    juce::MidiBuffer midi;
};

// Both row bounds are included and row 7 is the bottom, so column (3, 2, 7) is the six cells from
// (2, 3) down to (7, 3).
std::vector<std::pair<int, int>> column (int col, int fromRow, int toRow)
{
    std::vector<std::pair<int, int>> cells;
    for (int row = fromRow; row <= toRow; ++row)
        cells.emplace_back (row, col);
    return cells;
}
} // namespace

//==============================================================================
TEST (AppProcessorParameters, LayoutDefaultsAndFirstUpdate)
{
    Fixture f;
    EXPECT_EQ (f.raw (ids::mode), 0.0f);
    EXPECT_EQ (f.raw (ids::meterStyle), 1.0f);
    EXPECT_EQ (f.raw (ids::monoSum), 0.0f);
    EXPECT_EQ (f.raw (ids::orientation), 0.0f);
    EXPECT_EQ (f.raw (ids::boostDb), 0.0f);
    EXPECT_EQ (f.raw (ids::sensitivity), 100.0f);

    EXPECT_EQ (f.raw (ids::peakHold), 0.0f);
    EXPECT_EQ (f.raw (ids::clip), 0.0f);

    // The order counts as well as the names: the choice lists below are looked up by position,
    // such as 1 for the style and 6 for the peak hold.
    const auto& params = f.processor.getParameters();
    ASSERT_EQ (params.size(), 8);
    const char* names[] = { "Mode", "Meter Style", "Mono Sum", "Orientation", "Boost (dB)", "Bounce", "Peak Hold", "Clip" };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (params[i]->getName (100), juce::String (names[i]));
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params[i])->getParameterID().isNotEmpty(), true);
    }
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (params[1])->choices.joinIntoString (","),
               juce::String ("Left,Center,Right,Wide,Butterfly,Strips"));
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (params[3])->choices.joinIntoString (","),
               juce::String ("Bottom to Top,Top to Bottom,Left to Right,Right to Left"));
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (params[6])->choices.joinIntoString (","),
               juce::String ("Off,1 s,3 s,Until cleared"));
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (params[7])->choices.joinIntoString (","),
               juce::String ("Live,Latch"));
    EXPECT_EQ (f.processor.getAPVTS().state.getType().toString(), juce::String ("Parameters"));

    EXPECT_EQ (f.processor.getMode(), glow::Mode::audio);
    EXPECT_EQ (f.processor.getMeterStyle(), glow::MeterStyle::center);
    EXPECT_EQ (f.processor.getOrientation(), glow::Orientation::bottomToTop);
    EXPECT_EQ (f.processor.getPeakHold(), glow::PeakHold::off);
    EXPECT_EQ (f.processor.getClipMode(), glow::ClipMode::live);
    EXPECT_EQ (f.processor.getStyleParameter().getAllValueStrings().joinIntoString (","), juce::String ("Left,Center,Right,Wide,Butterfly,Strips"));

    // The defaults keep the meter as it always was: no peak cell, no clip mark.
    EXPECT_EQ (f.processor.getMeterEngine().getSettings().peakHoldSeconds, 0.0f);
    EXPECT_FALSE (f.processor.getMeterEngine().getSettings().latchClip);

    // With the top at +12 dB this gives a range of 35.4 dB, or 4.425 dB for each of the eight
    // rows. The expected pad rows in the later tests rest on these two numbers.
    EXPECT_NEAR (f.processor.getMeterEngine().getMinDb(), -23.4f, 1.0e-4f);
    EXPECT_EQ (f.processor.getMeterEngine().getMaxDb(), 12.0f);
    EXPECT_EQ (f.processor.getName(), juce::String ("Glowstack: Launchpad Mini MK3"));
}

TEST (AppProcessorParameters, SensitivityMovesOnlyTheFloor)
{
    struct Case
    {
        float sensitivity, floor;
    };
    // The floor moves 0.43 dB per unit around -23.4 dB at 100: for 150 that is -23.4 + 50 x 0.43 =
    // -1.9, and for 80 it is -23.4 - 20 x 0.43 = -32.
    const Case cases[] = { { 80.0f, -32.0f }, { 150.0f, -1.9f }, { 175.0f, 8.85f } };

    for (const auto& c : cases)
    {
        Fixture f;
        f.set (ids::sensitivity, c.sensitivity);
        f.process (2, 0.0f);
        EXPECT_NEAR (f.processor.getMeterEngine().getMinDb(), c.floor, 1.0e-4f) << c.sensitivity;
        EXPECT_EQ (f.processor.getMeterEngine().getMaxDb(), 12.0f);
    }
}

// The fall a user sees from the first start (300 ms to 1/e) holds after every restart of the audio
// device, at any rate, with or without a change of style in between.
TEST (AppProcessorParameters, FallTimeIsTheSameAfterEveryPrepare)
{
    struct Case
    {
        int prepares; // the fixture's own, then more, the last at lastRate
        double lastRate;
        bool styleChangedBetween;
    };
    const Case cases[] = {
        { 1, sampleRate, false },
        { 2, sampleRate, false },
        { 3, sampleRate, false },
        { 2, 44100.0, false },
        { 3, sampleRate, true },
    };

    for (const auto& c : cases)
    {
        Fixture f;

        // Starts at 1 because the fixture's constructor has already prepared once; a case with one
        // prepare skips the loop.
        for (int i = 1; i < c.prepares; ++i)
        {
            // In the case of three prepares this picks style 1, the default, and then style 2, so
            // the last prepare follows a real change.
            if (c.styleChangedBetween)
                f.set (ids::meterStyle, (float) i);

            const auto rate = i == c.prepares - 1 ? c.lastRate : sampleRate;
            f.processor.setRateAndBufferSizeDetails (rate, dueBlock);
            f.processor.prepareToPlay (rate, dueBlock);
        }

        // Full scale, then 300 ms of silence in 10 ms blocks.
        const auto tenMs = (int) (c.lastRate / 100.0);
        auto loud = f.block (2, 1.0f, 1.0f, tenMs);
        f.process (loud);

        for (int i = 0; i < 30; ++i)
        {
            auto quiet = f.block (2, 0.0f, 0.0f, tenMs);
            f.process (quiet);
        }

        const auto& engine = f.processor.getMeterEngine();
        const auto message = ::testing::Message() << c.prepares << " prepares, last at " << c.lastRate << " Hz";
        // The coefficient is per sample. At 48 kHz the time constant is 14400 samples, so after as
        // many silent samples the level is 1/e of full scale, about 0.368. A coefficient scaled
        // again at each prepare, or left over from the old rate, would miss both this value and
        // the level below.
        EXPECT_FLOAT_EQ (engine.getReleaseCoefficient(), 1.0f - std::exp (-1.0f / ((float) c.lastRate * 0.3f))) << message;
        EXPECT_NEAR (engine.getChannelLevels (0).level, std::exp (-1.0f), 0.002f) << message;
        EXPECT_EQ (engine.getSampleRate(), c.lastRate) << message;
    }
}

TEST (AppProcessorParameters, LeavingTheButterflyClearsItsHistory)
{
    Fixture f;
    f.set (ids::meterStyle, 4.0f);

    for (int i = 0; i < 20; ++i) // 20 x 800 samples: several 100 ms shifts
        f.process (2, 1.0f, 1.0f);

    // True as soon as one cell of any channel and age is set, so the final check demands that the
    // whole history is empty.
    const auto hasHistory = [&]
    {
        const auto& butterfly = f.processor.getButterflyEngine();

        for (int channel = 0; channel < glow::ButterflyEngine::numChannels; ++channel)
            for (int age = 0; age < glow::ButterflyEngine::numAges; ++age)
                for (auto cell : butterfly.getHistoryColumn (channel, age))
                    if (cell != 0)
                        return true;
        return false;
    };

    EXPECT_TRUE (hasHistory());
    f.set (ids::meterStyle, 0.0f);
    // The block is as loud as the ones before, so an empty history can only come from the change
    // of style and not from the sound fading.
    f.process (2, 1.0f, 1.0f);
    EXPECT_FALSE (hasHistory());
}

TEST (AppProcessorParameters, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    // For one or two input channels the output must match the input or be disabled, which is why
    // mono to stereo and stereo to mono are refused. The wider inputs follow the looser rules
    // noted in the table.
    struct Case
    {
        Set input, output;
        bool supported;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::disabled(), true },
        { Set::disabled(), Set::disabled(), true },
        { Set::mono(), Set::disabled(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        // Up to eight channels in, whatever their speaker names: each is a meter of its own.
        { Set::createLCR(), Set::disabled(), true },
        { Set::quadraphonic(), Set::disabled(), true },
        { Set::create5point1(), Set::create5point1(), true },
        { Set::create7point1(), Set::disabled(), true },
        { Set::discreteChannels (8), Set::disabled(), true },
        // Wider inputs take any output: it is silent, and the device may have fewer outputs.
        { Set::create7point1(), Set::stereo(), true },
        { Set::discreteChannels (8), Set::stereo(), true },
        { Set::discreteChannels (8), Set::discreteChannels (10), true },
        // More than eight are refused.
        { Set::discreteChannels (9), Set::disabled(), false },
        { Set::discreteChannels (9), Set::discreteChannels (9), false },
        { Set::create7point1point2(), Set::disabled(), false },
    };

    // The support check is a const question that changes no layout, so one processor serves all
    // cases and their order does not matter.
    AppProcessor processor;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

//==============================================================================
TEST (AppProcessorState, RoundTrip)
{
    Fixture source;
    // Each value differs from its default, so a parameter that was not saved or not restored shows
    // up as a difference. Only the mode stays at its default.
    source.set (ids::meterStyle, 3.0f);
    source.set (ids::orientation, 2.0f);
    source.set (ids::boostDb, 12.5f);
    source.set (ids::monoSum, 1.0f);
    source.set (ids::sensitivity, 130.0f);
    source.set (ids::peakHold, 3.0f);
    source.set (ids::clip, 1.0f);

    juce::MemoryBlock state;
    source.processor.getStateInformation (state);

    Fixture target;
    target.processor.setStateInformation (state.getData(), (int) state.getSize());
    for (const char* id : { ids::mode, ids::meterStyle, ids::monoSum, ids::orientation, ids::boostDb, ids::sensitivity, ids::peakHold, ids::clip })
        EXPECT_EQ (target.raw (id), source.raw (id)) << id;

    EXPECT_EQ (target.processor.getMeterStyle(), glow::MeterStyle::wide);
    EXPECT_EQ (target.processor.getOrientation(), glow::Orientation::leftToRight);
    EXPECT_EQ (target.processor.getPeakHold(), glow::PeakHold::untilCleared);
    EXPECT_EQ (target.processor.getClipMode(), glow::ClipMode::latch);

    // A state saved before the two existed leaves them at their defaults.
    auto older = juce::parseXML (R"(<Parameters><PARAM id="meterStyle" value="2"/></Parameters>)");
    juce::MemoryBlock olderState;
    // Wraps the XML in JUCE's binary form, as a host would hand it back.
    juce::AudioProcessor::copyXmlToBinary (*older, olderState);
    // A new fixture, because the target above already holds a peak hold and a latch, and the
    // defaults expected below could not be told from leftovers there.
    Fixture fresh;
    fresh.processor.setStateInformation (olderState.getData(), (int) olderState.getSize());
    EXPECT_EQ (fresh.processor.getMeterStyle(), glow::MeterStyle::right);
    EXPECT_EQ (fresh.processor.getPeakHold(), glow::PeakHold::off);
    EXPECT_EQ (fresh.processor.getClipMode(), glow::ClipMode::live);
}

TEST (AppProcessorState, GarbageChangesNothing)
{
    Fixture f;
    // A value other than the default, so that a reset caused by a rejected state would be noticed.
    f.set (ids::meterStyle, 2.0f);

    juce::MemoryBlock otherTag;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Something"), otherTag);
    const char garbage[] = "\x01\x02not xml at all\xff";

    // Three ways to fail: well-formed state under another root tag, bytes that are not in JUCE's
    // binary form, and no data at all. The size of the garbage includes the string's closing zero.
    f.processor.setStateInformation (otherTag.getData(), (int) otherTag.getSize());
    f.processor.setStateInformation (garbage, (int) sizeof (garbage));
    f.processor.setStateInformation (nullptr, 0);

    EXPECT_EQ (f.raw (ids::meterStyle), 2.0f);
    EXPECT_EQ (f.raw (ids::sensitivity), 100.0f);
}

TEST (AppProcessorState, ValuesOutOfRangeOrNotNumbersLeaveValidParameters)
{
    Fixture f;
    // Away from the default of 0, so that keeping the current value and falling back to the
    // default give different results for the boost.
    f.set (ids::boostDb, 6.0f);

    auto xml = juce::parseXML (R"(<Parameters>
        <PARAM id="meterStyle" value="17"/>
        <PARAM id="orientation" value="-5"/>
        <PARAM id="boostDb" value="nan"/>
        <PARAM id="sensitivity" value="abc"/>
        <PARAM id="mode" value="inf"/>
        <PARAM id="monoSum" value="1e30"/>
        <PARAM id="peakHold" value="99"/>
        <PARAM id="clip" value="nan"/>
    </Parameters>)");
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    f.processor.setStateInformation (state.getData(), (int) state.getSize());

    // Finite numbers go to the nearest end of the range: 17 becomes 5, -5 becomes 0 and 1e30
    // becomes 1. Text that gives no usable number, such as nan or abc, leaves the parameter as it
    // was, so the boost stays at 6.
    EXPECT_EQ (f.raw (ids::meterStyle), 5.0f); // the last style
    EXPECT_EQ (f.raw (ids::orientation), 0.0f);
    EXPECT_EQ (f.raw (ids::boostDb), 6.0f);
    EXPECT_EQ (f.raw (ids::sensitivity), 100.0f);
    EXPECT_EQ (f.raw (ids::mode), 0.0f);
    EXPECT_EQ (f.raw (ids::monoSum), 1.0f);
    EXPECT_EQ (f.processor.getMeterStyle(), glow::MeterStyle::strips);
    EXPECT_EQ (f.processor.getOrientation(), glow::Orientation::bottomToTop);
    EXPECT_EQ (f.processor.getMode(), glow::Mode::audio);
    EXPECT_EQ (f.processor.getPeakHold(), glow::PeakHold::untilCleared);
    EXPECT_EQ (f.processor.getClipMode(), glow::ClipMode::live);

    // A block with sound, since a NaN that got into the settings would spread through the gain and
    // range arithmetic and show up in the floor.
    f.process (2, 0.5f, 0.5f);
    EXPECT_NEAR (f.processor.getMeterEngine().getMinDb(), -23.4f, 1.0e-4f);
}

// JUCE's number reader overflows an int on exponents of ten digits or more: such values are not
// numbers, whatever their sign or leading zeros; short exponents still read as before.
TEST (AppProcessorState, OverlongExponentsAreNotNumbers)
{
    Fixture f;
    // Both values are away from their defaults. The boost's text would be plain zero, a valid
    // boost, if its exponent were read, so the 6 that remains shows it was rejected.
    f.set (ids::boostDb, 6.0f);
    f.set (ids::sensitivity, 120.0f);

    auto xml = juce::parseXML (R"(<Parameters>
        <PARAM id="boostDb" value="0e3922222222222222"/>
        <PARAM id="sensitivity" value="1e-0000000000099999999999"/>
        <PARAM id="orientation" value="2e+0000"/>
    </Parameters>)");
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    f.processor.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (f.raw (ids::boostDb), 6.0f);
    EXPECT_EQ (f.raw (ids::sensitivity), 120.0f);
    // 2 x 10^0 is 2: zeros in a short exponent do no harm.
    EXPECT_EQ (f.raw (ids::orientation), 2.0f);
}

//==============================================================================
TEST (AppProcessorBlocks, FullScaleStereoCenterLightsColumnsThreeAndFour)
{
    Fixture f;
    f.process (2, 1.0f, 1.0f);

    const auto messages = f.drain();
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].size, 328); // the first pass sends all 64 pads

    Picture picture;
    apply (picture, messages[0]);
    // Full scale is 0 dB, which lies 23.4 dB above the floor. 23.4 / 4.425 is about 5.3, so the
    // thresholds of six cells are reached and the bar fills rows 7 up to 2.
    auto expected = column (3, 2, 7);
    for (int row = 2; row <= 7; ++row)
        expected.emplace_back (row, 4);
    // The two columns were added one after the other, while the lit cells are compared in order of
    // row and then column.
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (litCells (picture), expected);
    EXPECT_EQ (picture[glow::XYLayout::note (7, 3)], glow::Color::toRGB (0x7F));
    EXPECT_EQ (picture[glow::XYLayout::note (2, 4)], glow::Color::toRGB (0x3F));
}

TEST (AppProcessorBlocks, MonoInputLightsOnlyTheFirstColumn)
{
    Fixture f;
    // Centre style puts the second meter in column 4, which must stay dark and not repeat the only
    // channel.
    f.process (1, 1.0f);
    EXPECT_EQ (litCells (f.picture()), column (3, 2, 7));
}

TEST (AppProcessorBlocks, WideUsesFourColumnsPerChannel)
{
    for (int channels : { 2, 1 })
    {
        Fixture f;
        f.set (ids::meterStyle, 3.0f);
        f.process (channels, 1.0f, 1.0f);

        const auto picture = f.picture();
        // The bottom row is enough to tell which columns belong to a meter. Columns 0 to 3 show
        // the first channel, and 4 to 7 light only when there is a second.
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ (isLit (picture, 7, col), col < 4 || channels == 2) << channels << " channels, column " << col;
    }
}

TEST (AppProcessorBlocks, BoostAndMonoSumComeBeforeMetering)
{
    Fixture boosted;
    boosted.set (ids::boostDb, 6.0f);
    boosted.process (2, 0.5f, 0.5f);
    // 6 dB is a factor of about 1.995, so 0.5 comes out at about 0.998, just short of full scale.
    EXPECT_NEAR (boosted.processor.getMeterEngine().getChannelLevels (0).level, 0.998f, 0.001f);

    Fixture summed;
    summed.set (ids::monoSum, 1.0f);
    summed.process (2, 1.0f, 0.0f);
    // The sum is the average of both channels, (1 + 0) / 2, and both meters show it.
    EXPECT_FLOAT_EQ (summed.processor.getMeterEngine().getChannelLevels (0).level, 0.5f);
    EXPECT_FLOAT_EQ (summed.processor.getMeterEngine().getChannelLevels (1).level, 0.5f);
}

TEST (AppProcessorBlocks, DawModeLeavesEverythingUntouched)
{
    Fixture f;
    // In this mode the block is neither metered nor turned into pad messages, yet the fixture
    // still expects the audio to come back silent.
    f.processor.setDawMode (true);
    f.process (2, 1.0f, 1.0f);

    EXPECT_EQ (f.processor.getMeterEngine().getChannelLevels (0).level, 0.0f);
    EXPECT_TRUE (f.drain().empty());

    // Metering resumes with the next block, without preparing again.
    f.processor.setDawMode (false);
    f.process (2, 1.0f, 1.0f);
    EXPECT_EQ (f.drain().size(), 1u);
}

TEST (AppProcessorBlocks, OnlyDueBlocksQueue)
{
    Fixture f;
    // Too short for a frame, so nothing is queued, but the audio must be silenced all the same.
    // The samples add up: with the second block 1024 have passed, which is more than 800, and one
    // message follows.
    auto first = f.block (2, 1.0f, 1.0f, 512); // 512 of the 800-sample period
    f.process (first);
    EXPECT_TRUE (f.drain().empty());
    EXPECT_EQ (first.getMagnitude (0, 512), 0.0f);

    auto second = f.block (2, 1.0f, 1.0f, 512);
    f.process (second);
    EXPECT_EQ (f.drain().size(), 1u);
}

TEST (AppProcessorQueue, AudioThreadNeverAllocatesInSteadyState)
{
    // Due and non-due blocks, changing pictures, every style, the queue filling up to its bound and
    // being replaced, and drains in between: none of it may allocate on the audio thread.
    Fixture f;
    auto buffer = f.block (2, 0.0f);
    std::vector<MidiMsg> drained;
    f.processor.getLedOutput().drain (drained); // the timer's array gets its storage once, up front

    for (int style = 0; style <= 4; ++style)
    {
        f.set (ids::meterStyle, (float) style);

        for (int i = 0; i < 3 * glow::LedOutput::maxQueuedMessages; ++i)
        {
            // 7 and 10 share no factor, so ten blocks in a row visit every tenth from 0 to 0.9
            // once: 0, 0.7, 0.4, 0.1 and so on. The picture keeps changing, and the right channel
            // runs the opposite way.
            const auto level = (float) ((i * 7) % 10) / 10.0f;
            juce::FloatVectorOperations::fill (buffer.getWritePointer (0), level, buffer.getNumSamples());
            juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 1.0f - level, buffer.getNumSamples());

            // Created after the parameter change and the fills, and read straight after
            // processBlock, so only the audio call is counted. That is also why the block is not
            // run through the fixture's helper, whose own checks would fall within the count.
            glow::test::ScopedAllocationCounter allocations;
            f.processor.processBlock (buffer, f.midi);
            ASSERT_EQ (allocations.getCount(), 0) << "style " << style << ", block " << i;

            if (i % 50 == 49)
            {
                f.processor.getLedOutput().drain (drained);
                // Clearing keeps the vector's storage for the next drain.
                drained.clear();
            }
        }
    }
}

//==============================================================================
namespace
{
// The hold time of "Until cleared": no elapsed time ever reaches it, and infinity compares equal
// to itself, so it can be checked like any other value.
constexpr float forever = std::numeric_limits<float>::infinity();

// A due block of as many channels as there are levels, channel c at levels[c] throughout.
juce::AudioBuffer<float> channelsAt (const std::vector<float>& levels, int samples = dueBlock)
{
    juce::AudioBuffer<float> buffer ((int) levels.size(), samples);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), levels[(size_t) channel], samples);
    return buffer;
}

// A level that lights `cells` cells over the processor's default range (-23.4..+12 dB, 4.425 dB a
// cell): half a cell above the last one's threshold.
float levelLighting (int cells)
{
    // One cell gives -23.4 + 2.21, about -21.2 dB. Five give about -3.5 dB and six about +0.9 dB,
    // so from six cells on the level is above full scale. Staying half a cell from any threshold
    // keeps rounding from changing the count.
    return std::pow (10.0f, (-23.4f + 4.425f * ((float) cells - 0.5f)) / 20.0f);
}

// Feeds whole blocks only and drops the rest: 0.02 s is 960 samples and gives one block, 0.1 s
// gives six and 2 s gives 120. Less than 800 samples would feed nothing.
void feedSilence (Fixture& f, int channels, double seconds)
{
    for (int i = 0; i < (int) (seconds * sampleRate) / dueBlock; ++i)
    {
        auto quiet = channelsAt (std::vector<float> ((size_t) channels, 0.0f));
        f.process (quiet);
    }
}
} // namespace

TEST (AppProcessorParameters, PeakHoldAndClipDriveTheMeter)
{
    struct Case
    {
        float peakHold, clip;
        float holdSeconds;
        bool latch;
    };
    // The first two numbers are choice indices, not seconds: peak hold 2 is the entry "3 s" and
    // must arrive as 3 seconds.
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f, false },
        { 1.0f, 0.0f, 1.0f, false },
        { 2.0f, 1.0f, 3.0f, true },
        { 3.0f, 1.0f, forever, true },
    };

    for (const auto& c : cases)
    {
        Fixture f;
        f.set (ids::peakHold, c.peakHold);
        f.set (ids::clip, c.clip);
        f.process (2, 0.0f);

        const auto settings = f.processor.getMeterEngine().getSettings();
        EXPECT_EQ (settings.peakHoldSeconds, c.holdSeconds) << "peak hold " << c.peakHold;
        EXPECT_EQ (settings.latchClip, c.latch) << "clip " << c.clip;
    }
}

// On the pads: with a hold, the peak's pad stays above the falling bar; with latching, the top
// pads of a clipped meter stay red after the level has gone.
TEST (AppProcessorBlocks, HeldPeakAndLatchedClipReachThePads)
{
    Fixture f;
    f.set (ids::peakHold, 3.0f);
    f.set (ids::clip, 1.0f);
    f.process (2, 1.0f, 0.5f); // left clips, right does not
    // Two seconds are more than six time constants. The bars fall to about -58 dB, far below the
    // floor, and only the marks that are held remain.
    feedSilence (f, 2, 2.0);

    auto picture = f.picture();
    const auto red = glow::Color::toRGB (0x1F);
    EXPECT_EQ (picture[glow::XYLayout::note (0, 3)], red); // the left meter's clip
    EXPECT_EQ (picture[glow::XYLayout::note (2, 3)], red); // and its peak at full scale
    EXPECT_FALSE (isLit (picture, 0, 4));                  // the right meter never clipped
    EXPECT_EQ (picture[glow::XYLayout::note (4, 4)], red); // its peak at -6 dB
    EXPECT_EQ (litCells (picture), (std::vector<std::pair<int, int>> { { 0, 3 }, { 2, 3 }, { 4, 4 } }));

    // A press on the right meter's column clears its peak only; clear-all clears the rest.
    const auto update = [&]
    {
        for (const auto& message : f.drain())
            apply (picture, message);
    };

    f.processor.resetMeter (4);
    // One due block, enough to bring the cleared marks to the pads.
    feedSilence (f, 2, 0.02);
    update();
    EXPECT_EQ (litCells (picture), (std::vector<std::pair<int, int>> { { 0, 3 }, { 2, 3 } }));

    f.processor.resetAllMeters();
    feedSilence (f, 2, 0.02);
    update();
    EXPECT_TRUE (litCells (picture).empty());
}

// Strips: channel c in column c at its own level, the top pad red while the level is at or above
// full scale; the mono sum does not apply.
TEST (AppProcessorBlocks, StripsShowEightChannelsAtTheirOwnLevels)
{
    Fixture f;
    f.set (ids::meterStyle, 5.0f);
    // Switched on to show that it has no effect here: an average would give the strips one common
    // level.
    f.set (ids::monoSum, 1.0f);

    std::vector<float> levels;
    for (int cells = 1; cells <= 8; ++cells)
        levels.push_back (levelLighting (cells));

    auto buffer = channelsAt (levels);
    f.process (buffer);

    const auto& colours = glow::ColorScheme::classic().rowColors;
    glow::Grid8x8 expected {};
    // Column c has c + 1 lit cells, rows 7 - c to 7. Column 5 fills rows 2 to 7 and, being above
    // full scale, also gets the red top pad with row 1 dark between. In column 7 the bar itself
    // reaches row 0, so that cell takes the row's own colour.
    for (int column = 0; column < 8; ++column)
        for (int row = 0; row < 8; ++row)
            if (row >= 7 - column)
                expected[(size_t) row][(size_t) column] = colours[(size_t) row];
            else if (row == 0 && levels[(size_t) column] >= 1.0f)
                expected[(size_t) row][(size_t) column] = 0x1F;

    EXPECT_EQ (f.processor.getPicture(), expected);
    EXPECT_GE (levels[5], 1.0f); // the live clip mark is exercised
    EXPECT_LT (levels[4], 1.0f);

    // One block is enough to reach the input level exactly: the meter rises at once and only its
    // fall takes time.
    for (int channel = 0; channel < 8; ++channel)
        EXPECT_FLOAT_EQ (f.processor.getMeterEngine().getChannelLevels (channel).level, levels[(size_t) channel]) << channel;
}

// Channels the device does not deliver stay dark, and one that comes back starts from silence.
TEST (AppProcessorBlocks, ChannelsNotDeliveredStayDark)
{
    Fixture f;
    f.set (ids::meterStyle, 5.0f);
    f.set (ids::clip, 1.0f);

    auto eight = channelsAt (std::vector<float> (8, 1.0f));
    f.process (eight);

    auto three = channelsAt (std::vector<float> (3, 1.0f));
    f.process (three);
    const auto picture = f.processor.getPicture();
    // The three delivered columns show rows 2 to 7 for full scale plus the clip mark in row 0. The
    // other five were just as loud one block earlier, so a bar or latch left over from then would
    // be seen.
    for (int column = 0; column < 8; ++column)
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ (picture[(size_t) row][(size_t) column] != 0, column < 3 && (row == 0 || row >= 2)) << row << ", " << column;

    auto quietEight = channelsAt (std::vector<float> (8, 0.0f));
    f.process (quietEight);
    // One silent block would only bring full scale down to about 0.95, so a level of exactly 0
    // means the channel was reset while it was away. Its latch is gone too.
    for (int channel = 3; channel < 8; ++channel)
    {
        const auto levels = f.processor.getMeterEngine().getChannelLevels (channel);
        EXPECT_EQ (levels.level, 0.0f) << channel;
        EXPECT_FALSE (levels.clipLatched) << channel;
    }
    // This channel was delivered in every block, so its latch survives the silence.
    EXPECT_TRUE (f.processor.getMeterEngine().getChannelLevels (0).clipLatched);
}

// Nine channels are more than the meter has: the layout is refused and the input keeps the one it
// had. A host that still hands over nine channels gets the first eight metered, the ninth ignored.
TEST (AppProcessorBlocks, NineChannelsMeterTheFirstEight)
{
    Fixture f;
    // Eight inputs and no outputs, so the refused call that follows has a known layout to fall
    // back to.
    f.processor.setPlayConfigDetails (8, 0, sampleRate, dueBlock);
    EXPECT_EQ (f.processor.getTotalNumInputChannels(), 8);
    f.processor.setPlayConfigDetails (9, 0, sampleRate, dueBlock);
    EXPECT_EQ (f.processor.getTotalNumInputChannels(), 8);

    f.set (ids::meterStyle, 5.0f);
    auto nine = channelsAt (std::vector<float> (9, 0.5f));
    f.process (nine);
    EXPECT_EQ (nine.getMagnitude (0, dueBlock), 0.0f);

    const auto picture = f.processor.getPicture();
    // Half of full scale is about -6 dB and lights four cells, so the bottom row must be lit in
    // every column.
    for (int column = 0; column < 8; ++column)
        EXPECT_NE (picture[7][(size_t) column], 0) << column;

    // The same in a two-channel style: two meters.
    f.set (ids::meterStyle, 1.0f);
    auto again = channelsAt (std::vector<float> (9, 0.5f));
    f.process (again);
    // Nothing was drained before, so the replay contains the strips as well and must end with the
    // other six columns dark.
    auto expected = column (3, 4, 7);
    const auto right = column (4, 4, 7);
    expected.insert (expected.end(), right.begin(), right.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (litCells (f.picture()), expected);
}

// While the device delivers nothing, every channel it delivered falls, up to eight.
TEST (AppProcessorBlocks, SilenceFallsOnEveryDeliveredChannel)
{
    Fixture f;
    f.processor.setPlayConfigDetails (8, 0, sampleRate, dueBlock);
    f.set (ids::meterStyle, 5.0f);
    auto loud = channelsAt (std::vector<float> (8, 1.0f));
    f.process (loud);

    // One second given only as a number of samples, with no buffer. Full scale falls to exp (-1 /
    // 0.3), about 0.036 or -29 dB, which is below the floor of -23.4 dB and leaves the picture
    // empty.
    f.processor.processSilence ((int) sampleRate);

    for (int channel = 0; channel < 8; ++channel)
        EXPECT_LT (f.processor.getMeterEngine().getChannelLevels (channel).level, 0.05f) << channel;
    EXPECT_EQ (f.processor.getPicture(), glow::Grid8x8 {});
}

// A press on a column clears the meter shown there in the current style, and only that one.
TEST (AppProcessorBlocks, ClearMeterColumnClearsTheMeterShownThere)
{
    struct Case
    {
        float style;
        int column;
        int channel; // -1: none
    };
    // The left, centre and right styles put their two meters in columns 0 and 1, 3 and 4, or 6 and
    // 7. Wide gives each meter four columns, and strips one column per channel. A column without a
    // meter, one outside the pads, or a press in the butterfly clears nothing.
    const Case cases[] = {
        { 0.0f, 0, 0 },
        { 0.0f, 1, 1 },
        { 0.0f, 2, -1 },
        { 1.0f, 3, 0 },
        { 1.0f, 4, 1 },
        { 1.0f, 7, -1 },
        { 2.0f, 6, 0 },
        { 2.0f, 7, 1 },
        { 3.0f, 3, 0 },
        { 3.0f, 4, 1 },
        { 4.0f, 3, -1 },
        { 5.0f, 0, 0 },
        { 5.0f, 6, 6 },
        { 5.0f, -1, -1 },
        { 5.0f, 8, -1 },
    };

    for (const auto& c : cases)
    {
        Fixture f;
        f.set (ids::meterStyle, c.style);
        f.set (ids::clip, 1.0f);
        f.set (ids::peakHold, 3.0f);
        auto loud = channelsAt (std::vector<float> (8, 1.0f));
        f.process (loud);
        // Six blocks bring the level down to about 0.72, so a peak cleared afterwards cannot come
        // back as 1.0.
        feedSilence (f, 8, 0.1);

        f.processor.resetMeter (c.column);
        feedSilence (f, 8, 0.02);

        const auto& engine = f.processor.getMeterEngine();
        // Only the channels the style meters are checked, although all eight are fed.
        for (int channel = 0; channel < glow::maxMeteredChannels ((glow::MeterStyle) (int) c.style); ++channel)
        {
            const auto levels = engine.getChannelLevels (channel);
            const auto cleared = channel == c.channel;
            const auto message = ::testing::Message() << "style " << c.style << ", column " << c.column << ", channel " << channel;
            EXPECT_EQ (levels.clipLatched, ! cleared) << message;
            // A held peak keeps the exact full-scale value, so comparing for equality is sound.
            EXPECT_EQ (levels.peak == 1.0f, ! cleared) << message;
        }
    }
}

TEST (AppProcessorQueue, EightChannelsPeakHoldLatchAndClearsNeverAllocate)
{
    Fixture f;
    juce::AudioBuffer<float> storage (8, dueBlock);
    std::vector<MidiMsg> drained;
    // As in the earlier allocation test, the drain target gets its storage before the counting
    // starts.
    f.processor.getLedOutput().drain (drained);

    for (int style = 0; style <= 5; ++style)
    {
        f.set (ids::meterStyle, (float) style);
        // The remainders run through all four hold choices and both clip choices as the style
        // changes.
        f.set (ids::peakHold, (float) (style % 4));
        f.set (ids::clip, (float) (style % 2));

        for (int i = 0; i < 2 * glow::LedOutput::maxQueuedMessages; ++i)
        {
            // The channel count jumps up and down between blocks, so channels keep dropping out
            // and coming back while allocations are counted.
            const int channelCounts[] = { 8, 1, 2, 8, 3 };
            const auto channels = channelCounts[i % 5];
            // Levels run from 0 to 1.1, so some blocks clip and set latches. The storage is filled
            // anew each time because processing silences it.
            for (int channel = 0; channel < 8; ++channel)
                juce::FloatVectorOperations::fill (storage.getWritePointer (channel), (float) ((i * 7 + channel * 3) % 12) / 10.0f, dueBlock);
            // Refers to the first channels of the storage instead of copying them, and is built
            // before the counter starts.
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), channels, dueBlock);

            // The clears are requested before counting, so the counted block is the one that
            // follows a clear.
            f.processor.resetMeter (i % 8);
            if (i % 9 == 0)
                f.processor.resetAllMeters();

            glow::test::ScopedAllocationCounter allocations;
            f.processor.processBlock (block, f.midi);
            ASSERT_EQ (allocations.getCount(), 0) << "style " << style << ", block " << i;

            if (i % 50 == 49)
            {
                f.processor.getLedOutput().drain (drained);
                drained.clear();
            }
        }
    }
}
