// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/LedOutput.h"

#include "tests/processor/PadPicture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using glow::Grid8x8;
using glow::LedOutput;
using glow::MidiMsg;
using glow::test::PadPicture;

namespace
{
constexpr int fullFrameBytes = 328; // a message that sets all 64 pads

// A picture that differs from the one of the step before: pad (0, 0) is lit in odd steps only, and
// a bar of `step % 8` pads grows up the last column.
Grid8x8 changingPicture (int step)
{
    Grid8x8 picture {};
    picture[0][0] = step % 2 == 0 ? 0 : 0x7F;

    for (int row = 7; row > 7 - step % 8; --row)
        picture[(size_t) row][7] = 0x3F;

    return picture;
}

Grid8x8 litColumn (int col)
{
    Grid8x8 picture {};
    for (auto& row : picture)
        row[(size_t) col] = 0x7F;
    return picture;
}

std::vector<std::pair<int, int>> litCellsOf (const Grid8x8& picture)
{
    std::vector<std::pair<int, int>> cells;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            if (picture[(size_t) row][(size_t) col] != 0)
                cells.emplace_back (row, col);
    return cells;
}

std::vector<MidiMsg> drain (LedOutput& output)
{
    std::vector<MidiMsg> out;
    output.drain (out);
    return out;
}

PadPicture shownBy (const std::vector<MidiMsg>& messages)
{
    PadPicture picture;
    for (const auto& message : messages)
        glow::test::apply (picture, message);
    return picture;
}
} // namespace

TEST (LedOutput, DueAtSixtyFramesPerSecondWhateverTheBlockSize)
{
    LedOutput output;
    EXPECT_FALSE (output.isFrameDue (48000.0, 512));
    EXPECT_TRUE (output.isFrameDue (48000.0, 512));  // 1024 of the 800-sample period
    EXPECT_FALSE (output.isFrameDue (48000.0, 512)); // 224 carried over, 736 now
    EXPECT_TRUE (output.isFrameDue (48000.0, 64));
}

TEST (LedOutput, FullRefreshResendsEveryPadOnce)
{
    LedOutput output;
    output.showFrame ({});
    drain (output);

    output.showFrame ({});
    EXPECT_TRUE (drain (output).empty()); // nothing changed

    output.forceFullRefresh();
    output.forceFullRefresh();
    output.showFrame ({});
    const auto messages = drain (output);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].size, fullFrameBytes);

    output.showFrame ({});
    EXPECT_TRUE (drain (output).empty());
}

TEST (LedOutput, DrainKeepsProductionOrder)
{
    LedOutput output;
    std::vector<MidiMsg> out (3); // whatever the caller held is discarded
    output.drain (out);
    EXPECT_TRUE (out.empty());

    output.showFrame ({});
    output.showFrame (litColumn (3));
    output.drain (out);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].size, fullFrameBytes);
    EXPECT_LT (out[1].size, fullFrameBytes);
    EXPECT_EQ (out[1].data[out[1].size - 1], 0xF7);
    EXPECT_EQ (out[1].data[out[1].size], 0); // the rest of the record is zero
}

// A full queue keeps every message; the next frame replaces them all with one that repaints every
// pad, whether or not its picture changed.
TEST (LedOutput, OverflowReplacesAFullQueueWithOneWholePicture)
{
    for (const auto frames : { LedOutput::maxQueuedMessages, LedOutput::maxQueuedMessages + 1 })
    {
        LedOutput output;
        output.showFrame ({});
        drain (output);

        for (int step = 1; step <= frames; ++step)
            output.showFrame (changingPicture (step));

        const auto messages = drain (output);
        const auto overflowed = frames > LedOutput::maxQueuedMessages;
        ASSERT_EQ (messages.size(), overflowed ? 1u : (size_t) frames) << frames << " frames";
        EXPECT_EQ (messages.front().size == fullFrameBytes, overflowed) << frames << " frames";
        EXPECT_EQ (glow::test::litCells (shownBy (messages)), litCellsOf (changingPicture (frames))) << frames << " frames";
    }
}

TEST (LedOutput, UndrainedQueueIsBoundedAndStillYieldsTheCurrentPicture)
{
    // The reference is drained after every frame, as by a timer with a device; the other is not
    // drained at all, as without a Launchpad. Both see the same changing pictures.
    LedOutput reference, undrained;
    PadPicture referencePicture;

    for (int i = 0; i < 5 * LedOutput::maxQueuedMessages; ++i)
    {
        reference.showFrame (changingPicture (i));
        undrained.showFrame (changingPicture (i));

        for (const auto& message : drain (reference))
            glow::test::apply (referencePicture, message);
    }

    const auto backlog = drain (undrained);
    ASSERT_LE (backlog.size(), (size_t) LedOutput::maxQueuedMessages);
    ASSERT_FALSE (backlog.empty());
    EXPECT_EQ (backlog.front().size, fullFrameBytes);

    auto resumedPicture = shownBy (backlog);
    EXPECT_EQ (glow::test::litCells (resumedPicture), glow::test::litCells (referencePicture));
    for (const auto& [led, colour] : referencePicture)
        EXPECT_EQ (resumedPicture[led], colour) << led;
}
