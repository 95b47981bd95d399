// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/MidiRing.h"

#include <gtest/gtest.h>

#include <thread>

using namespace glow;

namespace
{
// Checks the text that the MIDI ring dumps after messages are pushed with made-up times. The ring
// is reached through free functions and its contents outlast a test, so the fixture clears it
// before and after each one. Most tests compare exact lines, and the last one dumps while a second
// thread pushes.
class MidiRingTest : public ::testing::Test
{
protected:
    void SetUp() override { midiRingClear(); }
    void TearDown() override { midiRingClear(); }

    static juce::StringArray linesOf (const juce::String& dump)
    {
        auto lines = juce::StringArray::fromLines (dump);
        // Keeps a possible empty string after the final newline out of the line counts.
        lines.removeEmptyStrings (false);
        return lines;
    }
};
} // namespace

TEST_F (MidiRingTest, EmptyRingSaysSo)
{
    EXPECT_EQ (midiRingDump (256), juce::String ("MIDI ring: (no inbound messages)\n"));
}

TEST_F (MidiRingTest, KeepsTheNewest256OldestFirst)
{
    // Message i carries i in its data byte, so each line names its message.
    for (int i = 1; i <= 300; ++i)
        midiRingPush (juce::MidiMessage::channelPressureChange (1, i % 128), (double) i);

    const auto lines = linesOf (midiRingDump (256));
    ASSERT_EQ (lines.size(), 257);
    EXPECT_EQ (lines[0], juce::String ("MIDI ring (last 256 of 300 inbound):"));
    // Of 300 messages the last 256 remain, so the oldest is 300 - 256 + 1 = 45.
    EXPECT_EQ (lines[1], "45.0  d0 " + juce::String::toHexString (45 % 128).paddedLeft ('0', 2));
    EXPECT_EQ (lines[256], "300.0  d0 " + juce::String::toHexString (300 % 128).paddedLeft ('0', 2));
}

TEST_F (MidiRingTest, MaxLinesPicksTheNewest)
{
    for (int i = 1; i <= 5; ++i)
        midiRingPush (juce::MidiMessage::channelPressureChange (1, i), (double) i);

    EXPECT_EQ (linesOf (midiRingDump (256)).size(), 6);
    // The header counts the three lines shown against all five messages received.
    EXPECT_EQ (midiRingDump (3), juce::String ("MIDI ring (last 3 of 5 inbound):\n3.0  d0 03\n4.0  d0 04\n5.0  d0 05\n"));
}

TEST_F (MidiRingTest, LineFormatAndThreeByteLimit)
{
    midiRingPush (juce::MidiMessage::channelPressureChange (1, 0x3C), 812.34);

    // The 18 data bytes plus F0 and F7 make 20, of which the dump shows three.
    std::vector<juce::uint8> sysex (18, 0x11);
    midiRingPush (juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size()), 900.06); // 20 bytes

    EXPECT_EQ (midiRingDump (256),
               juce::String ("MIDI ring (last 2 of 2 inbound):\n812.3  d0 3c\n900.1  f0 11 11\n"));
}

TEST_F (MidiRingTest, DumpWhileRecordingReadsWholeLines)
{
    // Run under ThreadSanitizer this also shows that a dump may overlap recordings.
    for (int i = 0; i < 256; ++i)
        midiRingPush (juce::MidiMessage::channelPressureChange (1, 0), 1.0);

    std::atomic<bool> stop { false };
    std::thread writer ([&]
                        {
        for (int i = 0; ! stop.load(); ++i)
            midiRingPush (juce::MidiMessage::channelPressureChange (1, i % 128), 1.0); });

    // Failures here must not leave the test early, because the writer still has to be stopped and
    // joined.
    for (int i = 0; i < 50; ++i)
        for (const auto& line : linesOf (midiRingDump (256)))
            EXPECT_TRUE (line.startsWith ("MIDI ring") || line.startsWith ("1.0  d0 ")) << line;

    // Has to come before join, as the writer loops until it sees the flag.
    stop = true;
    writer.join();
}
