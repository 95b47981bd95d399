// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the audio thread runs for the meter must be free of heap allocation.
#include "device/FrameThrottle.h"
#include "device/LedFrame.h"
#include "engines/AudioPicture.h"
#include "engines/ButterflyEngine.h"
#include "engines/MeterEngine.h"
#include "tests/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

using namespace glow;
using glow::test::ScopedAllocationCounter;

namespace
{
// Pointers escape through here, so that the compiler cannot elide a new/delete pair.
void* volatile gEscaped = nullptr;

template <typename T>
T* escape (T* pointer)
{
    gEscaped = pointer;
    return pointer;
}
} // namespace

// The counter must see every form of allocation, or the tests below would pass for nothing.
TEST (AllocationCounter, CountsEveryFormOfNew)
{
    struct alignas (64) OverAligned
    {
        char bytes[64];
    };

    ScopedAllocationCounter counter;
    delete escape (new int (1));
    delete[] escape (new int[4]);
    delete escape (new (std::nothrow) int (2));
    delete escape (new OverAligned);
    delete[] escape (new OverAligned[2]);
    std::vector<float> grown;
    grown.push_back (1.0f);
    escape (grown.data());

    EXPECT_EQ (counter.getCount(), 6);
}

TEST (AllocationCounter, OverAlignedBlocksAreAligned)
{
    struct alignas (256) Page
    {
        char bytes[256];
    };

    for (int i = 0; i < 8; ++i)
    {
        const auto page = std::make_unique<Page>();
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (page.get()) % 256, 0u);
    }
}

TEST (AudioPathAllocation, MeteringAndFrameBufferNeverAllocate)
{
    MeterEngine meter;
    ButterflyEngine butterfly;
    LedFrame driver;
    FrameThrottle throttle;
    throttle.setRateHz (60.0f);

    const std::vector<float> loud (512, 0.9f);
    const std::vector<float> quiet (512, 0.01f);
    const std::vector<float> clipping (512, 1.5f);
    MeterEngine::Settings settings;
    settings.peakHoldSeconds = std::numeric_limits<float>::infinity();
    settings.latchClip = true;

    // A preallocated buffer: then not even the output pass allocates.
    juce::MidiBuffer buffer;
    buffer.ensureSize (4096);

    ScopedAllocationCounter counter;

    for (int block = 0; block < 200; ++block)
    {
        const auto& samples = (block / 20) % 2 == 0 ? loud : quiet;
        const float* two[] = { samples.data(), quiet.data() };
        meter.processBlock (two, 2, 512);

        // All eight channels in one call, as the Strips style meters them, with clears between.
        const float* eight[] = { loud.data(), quiet.data(), clipping.data(), samples.data(), nullptr, quiet.data(), samples.data(), clipping.data() };
        settings.latchClip = block % 5 != 0;
        meter.applySettings (settings);
        meter.resetMeter (block % 8);
        if (block % 13 == 0)
            meter.resetAllMeters();
        meter.applyResetRequests();
        meter.processBlock (eight, 1 + block % 8, 512);
        butterfly.processBlock (meter, 48000.0, 512);

        if (! throttle.shouldUpdate (48000.0, 512))
            continue;

        if (block % 7 == 0)
            driver.darkenAll();

        const auto style = (MeterStyle) (block % 6);
        auto picture = buildAudioPicture (meter, butterfly, { style, (Orientation) (block % 4), 1 + block % 8, block % 3 == 0 });
        picture[(size_t) (block % 8)][0] = 0x1F;
        driver.setGrid (picture);

        if (block % 50 == 0)
            driver.invalidateSentState();

        buffer.clear();
        driver.generateMidiOutput (buffer, 0);
    }

    butterfly.shiftHistory (meter);
    butterfly.reset();

    EXPECT_EQ (counter.getCount(), 0);
}
