// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/OutputQueue.h"

#include "tests/log/LogCapture.h"

#include <gtest/gtest.h>

using namespace glow;

namespace
{
// Checks OutputQueue on its own, with a lambda in place of the device. Each message carries its
// number in its second byte, so the list of sent numbers shows both order and loss. The tests
// append 45 messages, send them in ticks of at most 20, and compare the count returned, what is
// left and what was logged.
MidiMsg messageNumber (int n)
{
    const std::uint8_t bytes[] = { 0x90, (std::uint8_t) n, 0x7F };
    return MidiMsg::fromBytes (bytes, 3);
}

struct Fixture
{
    Fixture() { juce::Logger::setCurrentLogger (&log); }
    // Runs before the members are destroyed, so the logger never points at a dead log.
    ~Fixture() { juce::Logger::setCurrentLogger (nullptr); }

    // A device whose sends fail from the given one on (-1: never).
    OutputQueue::Send device (int failFrom)
    {
        return [this, failFrom] (const MidiMsg& message)
        {
            // The count in sent spans ticks and device() calls: with 25, messages 0 to 24 pass and
            // the next one fails.
            if (failFrom >= 0 && (int) sent.size() >= failFrom)
                return false;
            sent.push_back (message.data[1]);
            return true;
        };
    }

    glow::test::LogCapture log;
    std::vector<int> sent;
};
} // namespace

TEST (OutputQueue, SendsABacklogInOrderAtMostABudgetPerTick)
{
    Fixture f;
    OutputQueue queue ("audio");
    for (int n = 0; n < 45; ++n)
        queue.append (std::vector<MidiMsg> { messageNumber (n) });

    const int expected[][2] = { { 20, 25 }, { 20, 5 }, { 5, 0 }, { 0, 0 } }; // sent, left
    for (const auto& tick : expected)
    {
        EXPECT_EQ (queue.sendFromFront (20, f.device (-1)), tick[0]);
        EXPECT_EQ (queue.size(), tick[1]);
    }

    ASSERT_EQ (f.sent.size(), 45u);
    for (int n = 0; n < 45; ++n)
        EXPECT_EQ (f.sent[(size_t) n], n);
    EXPECT_TRUE (f.log.take().isEmpty());
}

TEST (OutputQueue, AFailureMidBacklogDropsTheQueueWithItsDepth)
{
    const auto dash = juce::String::fromUTF8 ("\xe2\x80\x94");

    for (const auto* mode : { "audio", "MCU" })
    {
        Fixture f;
        OutputQueue queue (mode);
        for (int n = 0; n < 45; ++n)
            queue.append (std::vector<MidiMsg> { messageNumber (n) });

        EXPECT_EQ (queue.sendFromFront (20, f.device (25)), 20);
        EXPECT_TRUE (f.log.take().isEmpty());

        // Five more go out, the sixth fails with 25 waiting: the tick counts nothing.
        EXPECT_EQ (queue.sendFromFront (20, f.device (25)), 0);
        EXPECT_EQ (f.sent.size(), 25u);
        EXPECT_TRUE (queue.empty());
        // The depth is 45 - 20 = 25, the queue as this tick found it: the five messages sent
        // before the failure are not taken off.
        EXPECT_EQ (f.log.take(), juce::StringArray ("ERROR: MIDI send failed in " + juce::String (mode) + " mode " + dash + " device may have disconnected (queue depth: 25)"));
    }
}
