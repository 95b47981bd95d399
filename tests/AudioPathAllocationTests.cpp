// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the audio thread runs for the meter must be free of heap allocation.
#include "tests/AllocationCounter.h"
#include "device/LaunchpadDriver.h"
#include "engines/ButterflyEngine.h"
#include "engines/MeterEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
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
    LaunchpadDriver driver;
    driver.setUpdateRateHz (60.0f);

    const std::vector<float> loud (512, 0.9f);
    const std::vector<float> quiet (512, 0.01f);
    const LaunchpadDriver::Line line { 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F };

    // A preallocated buffer: then not even the output pass allocates.
    juce::MidiBuffer buffer;
    buffer.ensureSize (4096);

    ScopedAllocationCounter counter;

    for (int block = 0; block < 200; ++block)
    {
        const auto& samples = (block / 20) % 2 == 0 ? loud : quiet;
        meter.processBlock (0, samples.data(), 512);
        meter.processBlock (1, quiet.data(), 512);
        butterfly.processBlock (meter, 48000.0, 512);

        if (! driver.shouldUpdate (48000.0, 512))
            continue;

        driver.clearAll();

        if (block % 3 == 0)
        {
            const auto grid = butterfly.buildGrid (meter, (Orientation) (block % 4), block % 2 == 0);

            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col)
                    driver.setCell (row, col, grid[(size_t) row][(size_t) col]);
        }
        else
        {
            meter.setOrientation ((Orientation) (block % 4));
            driver.applyMeterState (meter, 0, 3);
            driver.applyMeterState (meter, 1, 4);
            driver.setColumn (0, line);
            driver.setRow (7, line);
        }

        if (block % 50 == 0)
            driver.invalidateSentState();

        buffer.clear();
        driver.generateMidiOutput (buffer, 0);
    }

    butterfly.shiftHistory (meter);
    butterfly.reset();

    EXPECT_EQ (counter.getCount(), 0);
}
