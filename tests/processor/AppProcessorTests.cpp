// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/AppProcessor.h"

#include "tests/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

using glow::AppProcessor;
using glow::MidiMsg;
namespace ids = glow::ids;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int dueBlock = 800; // one 60 Hz frame period at 48 kHz: every block is due

// The pads a sequence of LED-lighting messages leaves lit, as [row][col] device colours.
using Picture = std::map<int, glow::Color::Rgb>;

void apply (Picture& picture, const MidiMsg& message)
{
    for (int at = 7; at + 5 < message.size; at += 5)
        picture[message.data[at + 1]] = { message.data[at + 2], message.data[at + 3], message.data[at + 4] };
}

bool isLit (const Picture& picture, int row, int col)
{
    const auto found = picture.find (glow::XYLayout::note (row, col));
    return found != picture.end() && found->second != glow::Color::Rgb {};
}

struct Fixture
{
    Fixture()
    {
        processor.setRateAndBufferSizeDetails (sampleRate, dueBlock);
        processor.prepareToPlay (sampleRate, dueBlock);
    }

    void set (const char* id, float plainValue)
    {
        auto* parameter = processor.getAPVTS().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float raw (const char* id) { return processor.getAPVTS().getRawParameterValue (id)->load(); }

    juce::AudioBuffer<float> block (int channels, float left, float right = 0.0f, int samples = dueBlock)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        buffer.clear();
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, samples);
        if (channels > 1)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, samples);
        return buffer;
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        processor.processBlock (buffer, midi);
        EXPECT_TRUE (midi.isEmpty());
    }

    void process (int channels, float left, float right = 0.0f)
    {
        auto buffer = block (channels, left, right);
        process (buffer);
        EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
    }

    std::vector<MidiMsg> drain()
    {
        std::vector<MidiMsg> out;
        processor.drainMidiQueue (out);
        return out;
    }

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

std::vector<std::pair<int, int>> litCells (const Picture& picture)
{
    std::vector<std::pair<int, int>> cells;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            if (isLit (picture, row, col))
                cells.emplace_back (row, col);
    return cells;
}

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

    const auto& params = f.processor.getParameters();
    ASSERT_EQ (params.size(), 6);
    const char* names[] = { "Mode", "Meter Style", "Mono Sum", "Orientation", "Boost (dB)", "Bounce" };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (params[i]->getName (100), juce::String (names[i]));
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params[i])->getParameterID().isNotEmpty(), true);
    }
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (params[1])->choices.joinIntoString (","),
               juce::String ("Left,Center,Right,Wide,Butterfly"));
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (params[3])->choices.joinIntoString (","),
               juce::String ("Bottom to Top,Top to Bottom,Left to Right,Right to Left"));
    EXPECT_EQ (f.processor.getAPVTS().state.getType().toString(), juce::String ("Parameters"));

    EXPECT_EQ (f.processor.getMode(), glow::Mode::audio);
    EXPECT_EQ (f.processor.getMeterStyle(), glow::MeterStyle::center);
    EXPECT_EQ (f.processor.getOrientation(), glow::Orientation::bottomToTop);
    EXPECT_EQ (f.processor.getMeterStyleNames().joinIntoString (","), juce::String ("Left,Center,Right,Wide,Butterfly"));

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

        for (int i = 1; i < c.prepares; ++i)
        {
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
    f.process (2, 1.0f, 1.0f);
    EXPECT_FALSE (hasHistory());
}

TEST (AppProcessorParameters, BusLayouts)
{
    using Set = juce::AudioChannelSet;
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
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::disabled(), false },
    };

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
    source.set (ids::meterStyle, 3.0f);
    source.set (ids::orientation, 2.0f);
    source.set (ids::boostDb, 12.5f);
    source.set (ids::monoSum, 1.0f);
    source.set (ids::sensitivity, 130.0f);

    juce::MemoryBlock state;
    source.processor.getStateInformation (state);

    Fixture target;
    target.processor.setStateInformation (state.getData(), (int) state.getSize());
    for (const char* id : { ids::mode, ids::meterStyle, ids::monoSum, ids::orientation, ids::boostDb, ids::sensitivity })
        EXPECT_EQ (target.raw (id), source.raw (id)) << id;

    EXPECT_EQ (target.processor.getMeterStyle(), glow::MeterStyle::wide);
    EXPECT_EQ (target.processor.getOrientation(), glow::Orientation::leftToRight);
}

TEST (AppProcessorState, GarbageChangesNothing)
{
    Fixture f;
    f.set (ids::meterStyle, 2.0f);

    juce::MemoryBlock otherTag;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Something"), otherTag);
    const char garbage[] = "\x01\x02not xml at all\xff";

    f.processor.setStateInformation (otherTag.getData(), (int) otherTag.getSize());
    f.processor.setStateInformation (garbage, (int) sizeof (garbage));
    f.processor.setStateInformation (nullptr, 0);

    EXPECT_EQ (f.raw (ids::meterStyle), 2.0f);
    EXPECT_EQ (f.raw (ids::sensitivity), 100.0f);
}

// A corrupt ".settings" file can hand back any bytes. JUCE's XML parser reads past the end of text
// whose last UTF-8 sequence is cut short (the address sanitizer build reports the first case), so
// text that is not valid UTF-8 is refused whole.
TEST (AppProcessorState, TextThatIsNotUtf8ChangesNothing)
{
    const char* const texts[] = {
        "<Parameters><PARAM id=\"meterStyle\" value=\"3\"/>\xf4",                      // cut short at the end
        "<Parameters><PARAM id=\"meterStyle\" value=\"3\"/><!--\xc3 --></Parameters>", // a lead byte without its follower
    };

    for (const auto* text : texts)
    {
        Fixture f;
        f.set (ids::meterStyle, 2.0f);

        const auto length = (juce::uint32) std::strlen (text);
        juce::MemoryOutputStream block;
        block.writeInt (0x21324356); // the framework's magic number for a state block
        block.writeInt ((int) length);
        block.write (text, length);
        block.writeByte (0);

        f.processor.setStateInformation (block.getData(), (int) block.getDataSize());
        EXPECT_EQ (f.raw (ids::meterStyle), 2.0f) << text;
    }
}

TEST (AppProcessorState, ValuesOutOfRangeOrNotNumbersLeaveValidParameters)
{
    Fixture f;
    f.set (ids::boostDb, 6.0f);

    auto xml = juce::parseXML (R"(<Parameters>
        <PARAM id="meterStyle" value="17"/>
        <PARAM id="orientation" value="-5"/>
        <PARAM id="boostDb" value="nan"/>
        <PARAM id="sensitivity" value="abc"/>
        <PARAM id="mode" value="inf"/>
        <PARAM id="monoSum" value="1e30"/>
    </Parameters>)");
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    f.processor.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (f.raw (ids::meterStyle), 4.0f);
    EXPECT_EQ (f.raw (ids::orientation), 0.0f);
    EXPECT_EQ (f.raw (ids::boostDb), 6.0f);
    EXPECT_EQ (f.raw (ids::sensitivity), 100.0f);
    EXPECT_EQ (f.raw (ids::mode), 0.0f);
    EXPECT_EQ (f.raw (ids::monoSum), 1.0f);
    EXPECT_EQ (f.processor.getMeterStyle(), glow::MeterStyle::butterfly);
    EXPECT_EQ (f.processor.getOrientation(), glow::Orientation::bottomToTop);
    EXPECT_EQ (f.processor.getMode(), glow::Mode::audio);

    f.process (2, 0.5f, 0.5f);
    EXPECT_NEAR (f.processor.getMeterEngine().getMinDb(), -23.4f, 1.0e-4f);
}

// JUCE's number reader overflows an int on exponents of ten digits or more: such values are not
// numbers, whatever their sign or leading zeros; short exponents still read as before.
TEST (AppProcessorState, OverlongExponentsAreNotNumbers)
{
    Fixture f;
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
    auto expected = column (3, 2, 7);
    for (int row = 2; row <= 7; ++row)
        expected.emplace_back (row, 4);
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (litCells (picture), expected);
    EXPECT_EQ (picture[glow::XYLayout::note (7, 3)], glow::Color::toRGB (0x7F));
    EXPECT_EQ (picture[glow::XYLayout::note (2, 4)], glow::Color::toRGB (0x3F));
}

TEST (AppProcessorBlocks, MonoInputLightsOnlyTheFirstColumn)
{
    Fixture f;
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
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ (isLit (picture, 7, col), col < 4 || channels == 2) << channels << " channels, column " << col;
    }
}

TEST (AppProcessorBlocks, BoostAndMonoSumComeBeforeMetering)
{
    Fixture boosted;
    boosted.set (ids::boostDb, 6.0f);
    boosted.process (2, 0.5f, 0.5f);
    EXPECT_NEAR (boosted.processor.getMeterEngine().getChannelLevels (0).level, 0.998f, 0.001f);

    Fixture summed;
    summed.set (ids::monoSum, 1.0f);
    summed.process (2, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ (summed.processor.getMeterEngine().getChannelLevels (0).level, 0.5f);
    EXPECT_FLOAT_EQ (summed.processor.getMeterEngine().getChannelLevels (1).level, 0.5f);
}

TEST (AppProcessorBlocks, DawModeLeavesEverythingUntouched)
{
    Fixture f;
    f.processor.setDawMode (true);
    f.process (2, 1.0f, 1.0f);

    EXPECT_EQ (f.processor.getMeterEngine().getChannelLevels (0).level, 0.0f);
    EXPECT_TRUE (f.drain().empty());

    f.processor.setDawMode (false);
    f.process (2, 1.0f, 1.0f);
    EXPECT_EQ (f.drain().size(), 1u);
}

TEST (AppProcessorBlocks, OnlyDueBlocksQueue)
{
    Fixture f;
    auto first = f.block (2, 1.0f, 1.0f, 512); // 512 of the 800-sample period
    f.process (first);
    EXPECT_TRUE (f.drain().empty());
    EXPECT_EQ (first.getMagnitude (0, 512), 0.0f);

    auto second = f.block (2, 1.0f, 1.0f, 512);
    f.process (second);
    EXPECT_EQ (f.drain().size(), 1u);
}

TEST (AppProcessorBlocks, FullRefreshResendsEveryPadOnce)
{
    Fixture f;
    f.process (2, 0.0f);
    f.drain();

    f.process (2, 0.0f);
    EXPECT_TRUE (f.drain().empty()); // nothing changed

    f.processor.forceFullRefresh();
    f.processor.forceFullRefresh();
    f.process (2, 0.0f);
    const auto messages = f.drain();
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].size, 328);

    f.process (2, 0.0f);
    EXPECT_TRUE (f.drain().empty());
}

TEST (AppProcessorQueue, DrainKeepsProductionOrder)
{
    Fixture f;
    std::vector<MidiMsg> out (3); // whatever the caller held is discarded
    f.processor.drainMidiQueue (out);
    EXPECT_TRUE (out.empty());

    f.process (2, 0.0f, 0.0f);
    f.process (2, 1.0f, 1.0f);
    f.processor.drainMidiQueue (out);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].size, 328);
    EXPECT_LT (out[1].size, 328);
    EXPECT_EQ (out[1].data[out[1].size - 1], 0xF7);
    EXPECT_EQ (out[1].data[out[1].size], 0); // the rest of the record is zero
}

TEST (AppProcessorQueue, UndrainedQueueIsBoundedAndStillYieldsTheCurrentPicture)
{
    // The reference is drained after every block, as by a timer with a device; the other is not
    // drained at all, as without a Launchpad. Both see the same changing signal.
    Fixture reference, undrained;
    Picture referencePicture;

    for (int i = 0; i < 5 * AppProcessor::maxQueuedMessages; ++i)
    {
        const auto level = (float) ((i * 7) % 10) / 10.0f;
        reference.process (2, level, 1.0f - level);
        undrained.process (2, level, 1.0f - level);

        for (const auto& message : reference.drain())
            apply (referencePicture, message);
    }

    const auto backlog = undrained.drain();
    ASSERT_LE (backlog.size(), (size_t) AppProcessor::maxQueuedMessages);
    ASSERT_FALSE (backlog.empty());
    EXPECT_EQ (backlog.front().size, 328);

    Picture resumedPicture;
    for (const auto& message : backlog)
        apply (resumedPicture, message);

    EXPECT_EQ (litCells (resumedPicture), litCells (referencePicture));
    for (const auto& [led, colour] : referencePicture)
        EXPECT_EQ (resumedPicture[led], colour) << led;
}

TEST (AppProcessorQueue, AudioThreadNeverAllocatesInSteadyState)
{
    // Due and non-due blocks, changing pictures, every style, the queue filling up to its bound and
    // being replaced, and drains in between: none of it may allocate on the audio thread.
    Fixture f;
    auto buffer = f.block (2, 0.0f);
    std::vector<MidiMsg> drained;
    f.processor.drainMidiQueue (drained); // the timer's array gets its storage once, up front

    for (int style = 0; style <= 4; ++style)
    {
        f.set (ids::meterStyle, (float) style);

        for (int i = 0; i < 3 * AppProcessor::maxQueuedMessages; ++i)
        {
            const auto level = (float) ((i * 7) % 10) / 10.0f;
            juce::FloatVectorOperations::fill (buffer.getWritePointer (0), level, buffer.getNumSamples());
            juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 1.0f - level, buffer.getNumSamples());

            glow::test::ScopedAllocationCounter allocations;
            f.processor.processBlock (buffer, f.midi);
            ASSERT_EQ (allocations.getCount(), 0) << "style " << style << ", block " << i;

            if (i % 50 == 49)
            {
                f.processor.drainMidiQueue (drained);
                drained.clear();
            }
        }
    }
}
