// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/ButterflyEngine.h"

#include "tests/engines/MeterFeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace glow;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// A level that lights exactly `cells` cells over the default range of -72..0 dB.
float levelLighting (int cells)
{
    const auto db = -72.0f + 72.0f * ((float) cells - 0.5f) / 8.0f;
    return std::pow (10.0f, db / 20.0f);
}

// A meter engine whose readout is set by one sample per channel: no peak cells, default range,
// and a fall so fast that every block takes the meter straight to its own peak.
struct Meter
{
    Meter()
    {
        MeterEngine::Settings settings;
        settings.peakHoldSeconds = 0.0f;
        settings.releaseMs = 1.0e-6f;
        engine.applySettings (settings);
    }

    void set (int leftCells, int rightCells)
    {
        const auto left = leftCells > 0 ? levelLighting (leftCells) : 0.0f;
        const auto right = rightCells > 0 ? levelLighting (rightCells) : 0.0f;
        test::meterChannel (engine, 0, &left, 1);
        test::meterChannel (engine, 1, &right, 1);
    }

    MeterEngine engine;
};

int litCells (const Grid8x8& grid, int column)
{
    int lit = 0;

    for (const auto& row : grid)
        lit += row[(size_t) column] != Color::off ? 1 : 0;

    return lit;
}

// How many history ages hold a lit snapshot, with an engine that was reset and then fed a lit
// meter: the number of shifts so far, up to three.
int shiftsSeen (const ButterflyEngine& butterfly, const MeterEngine& meter)
{
    const auto grid = butterfly.buildGrid (meter, Orientation::bottomToTop, false);
    return (litCells (grid, 2) > 0 ? 1 : 0) + (litCells (grid, 1) > 0 ? 1 : 0) + (litCells (grid, 0) > 0 ? 1 : 0);
}
} // namespace

//==============================================================================
TEST (ButterflyEngine, NewEnginesDrawNothing)
{
    MeterEngine meter;
    ButterflyEngine butterfly;

    for (auto mono : { false, true })
        EXPECT_EQ (butterfly.buildGrid (meter, Orientation::bottomToTop, mono), Grid8x8 {});
}

TEST (ButterflyEngine, SettingsAreClamped)
{
    struct Case
    {
        void (ButterflyEngine::*set) (float);
        float (ButterflyEngine::*get)() const;
        float value, stored;
    };
    const Case cases[] = {
        { &ButterflyEngine::setShiftIntervalMs, &ButterflyEngine::getShiftIntervalMs, 10.0f, 20.0f },
        { &ButterflyEngine::setShiftIntervalMs, &ButterflyEngine::getShiftIntervalMs, 1000.0f, 500.0f },
        { &ButterflyEngine::setShiftIntervalMs, &ButterflyEngine::getShiftIntervalMs, 100.0f, 100.0f },
        { &ButterflyEngine::setShiftIntervalMs, &ButterflyEngine::getShiftIntervalMs, notANumber, 20.0f },
        { &ButterflyEngine::setFadeTimeMs, &ButterflyEngine::getFadeTimeMs, 10.0f, 50.0f },
        { &ButterflyEngine::setFadeTimeMs, &ButterflyEngine::getFadeTimeMs, 9000.0f, 2000.0f },
        { &ButterflyEngine::setFadeTimeMs, &ButterflyEngine::getFadeTimeMs, notANumber, 50.0f },
        { &ButterflyEngine::setTailFalloff, &ButterflyEngine::getTailFalloff, 0.5f, 1.0f },
        { &ButterflyEngine::setTailFalloff, &ButterflyEngine::getTailFalloff, 9.0f, 6.0f },
        { &ButterflyEngine::setTailFalloff, &ButterflyEngine::getTailFalloff, 2.5f, 2.5f },
        { &ButterflyEngine::setTailFalloff, &ButterflyEngine::getTailFalloff, notANumber, 1.0f },
    };

    for (const auto& c : cases)
    {
        ButterflyEngine butterfly;
        (butterfly.*c.set) (c.value);
        EXPECT_EQ ((butterfly.*c.get)(), c.stored) << "value " << c.value;
    }
}

TEST (ButterflyEngine, HistoryDimsWithAgeDownToTheFloorLevel)
{
    struct Case
    {
        float shiftMs;
        std::array<std::uint8_t, 3> drawn; // the cell 0x3F at ages 0, 1, 2
    };
    const Case cases[] = {
        { 100.0f, { 0x37, 0x33, 0x32 } }, // the processor's settings
        { 150.0f, { 0x35, 0x32, 0x32 } }, // the engine's own defaults
    };

    for (const auto& c : cases)
    {
        Meter meter;
        ButterflyEngine butterfly;
        butterfly.setShiftIntervalMs (c.shiftMs);

        meter.set (8, 8);
        for (int i = 0; i < 3; ++i)
            butterfly.shiftHistory (meter.engine);

        meter.set (0, 0);
        const auto grid = butterfly.buildGrid (meter.engine, Orientation::bottomToTop, false);

        // Cell 2 of the classic scheme is 0x3F.
        for (int age = 0; age < 3; ++age)
        {
            EXPECT_EQ (grid[2][(size_t) (2 - age)], c.drawn[(size_t) age]) << c.shiftMs << " ms, age " << age;
            EXPECT_EQ (grid[2][(size_t) (5 + age)], c.drawn[(size_t) age]) << c.shiftMs << " ms, age " << age;
        }

        EXPECT_EQ (litCells (grid, 3), 0);
        EXPECT_EQ (litCells (grid, 4), 0);
    }
}

TEST (ButterflyEngine, SnapshotsScrollOutwardsFromTheLiveColumns)
{
    Meter meter;
    ButterflyEngine butterfly;

    // Oldest first: after three shifts age 2 holds 8/2 cells, age 1 4/3, age 0 1/5.
    const int snapshots[3][2] = { { 8, 2 }, { 4, 3 }, { 1, 5 } };

    for (const auto& snapshot : snapshots)
    {
        meter.set (snapshot[0], snapshot[1]);
        butterfly.shiftHistory (meter.engine);
    }

    meter.set (6, 7);
    const auto stereo = butterfly.buildGrid (meter.engine, Orientation::bottomToTop, false);
    const int expectedStereo[8] = { 8, 4, 1, 6, 7, 5, 3, 2 };

    for (int column = 0; column < 8; ++column)
        EXPECT_EQ (litCells (stereo, column), expectedStereo[column]) << "column " << column;

    // Mono draws the left channel on both sides, mirrored exactly.
    const auto mono = butterfly.buildGrid (meter.engine, Orientation::bottomToTop, true);

    for (size_t row = 0; row < 8; ++row)
        for (size_t column = 0; column < 4; ++column)
            EXPECT_EQ (mono[row][column], mono[row][7 - column]) << "row " << row << " column " << column;

    EXPECT_EQ (litCells (mono, 3), 6);
    EXPECT_EQ (litCells (mono, 0), 8);
}

TEST (ButterflyEngine, OrientationsTurnThePicture)
{
    struct Case
    {
        int orientation;
        int leftRow, leftCol;       // where the bottom cell of the live left column lands
        int rightRow, rightCol;     // where the bottom cell of the live right column lands
        int historyRow, historyCol; // where the bottom cell of the left age-0 snapshot lands
    };
    const Case cases[] = {
        { 0, 7, 3, 7, 4, 7, 2 },
        { 1, 0, 4, 0, 3, 0, 5 },
        { 2, 3, 0, 4, 0, 2, 0 },
        { 3, 4, 7, 3, 7, 5, 7 },
    };

    for (const auto& c : cases)
    {
        Meter meter;
        ButterflyEngine butterfly;
        meter.set (1, 0);
        butterfly.shiftHistory (meter.engine); // left age 0: one cell
        meter.set (1, 1);

        const auto grid = butterfly.buildGrid (meter.engine, (Orientation) c.orientation, false);
        Grid8x8 expected {};
        expected[(size_t) c.leftRow][(size_t) c.leftCol] = 0x7F;
        expected[(size_t) c.rightRow][(size_t) c.rightCol] = 0x7F;
        expected[(size_t) c.historyRow][(size_t) c.historyCol] = 0x75;
        EXPECT_EQ (grid, expected) << "orientation " << c.orientation;
    }

    Meter meter;
    ButterflyEngine butterfly;
    meter.set (8, 8);
    butterfly.shiftHistory (meter.engine);

    for (auto unknown : { -1, 4, 99 })
        EXPECT_EQ (butterfly.buildGrid (meter.engine, (Orientation) unknown, false), Grid8x8 {}) << unknown;
}

TEST (ButterflyEngine, ShiftsFollowTheSampleCount)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        std::vector<int> blocks;
        int shifts;
        double accumulator;
    };
    const Case cases[] = {
        { "one full interval", 48000.0, { 4800 }, 1, 0.0 },
        { "one sample short", 48000.0, { 4799 }, 0, 4799.0 },
        { "ten blocks of 512", 48000.0, std::vector<int> (10, 512), 1, 320.0 },
        { "long block: one shift, surplus carried", 48000.0, { 12000 }, 1, 7200.0 },
        { "the surplus catches up, one shift per block", 48000.0, { 12000, 1, 1 }, 2, 2402.0 },
        { "no sample rate", 0.0, { 4800 }, 0, 0.0 },
        { "sample rate not a number", std::numeric_limits<double>::quiet_NaN(), { 4800 }, 0, 0.0 },
        { "empty blocks", 48000.0, { 0, -512 }, 0, 0.0 },
    };

    for (const auto& c : cases)
    {
        Meter meter;
        meter.set (8, 8);
        ButterflyEngine butterfly;
        butterfly.setShiftIntervalMs (100.0f);

        for (auto n : c.blocks)
            butterfly.processBlock (meter.engine, c.sampleRate, n);

        EXPECT_EQ (shiftsSeen (butterfly, meter.engine), c.shifts) << c.name;
        EXPECT_DOUBLE_EQ (butterfly.getSamplesSinceShift(), c.accumulator) << c.name;
    }
}

TEST (ButterflyEngine, ResetDarkensTheHistory)
{
    Meter meter;
    meter.set (8, 8);
    ButterflyEngine butterfly;
    butterfly.processBlock (meter.engine, 48000.0, 9000);
    butterfly.shiftHistory (meter.engine);

    butterfly.reset();
    meter.set (0, 0);
    EXPECT_EQ (butterfly.buildGrid (meter.engine, Orientation::bottomToTop, false), Grid8x8 {});
    EXPECT_EQ (butterfly.getSamplesSinceShift(), 0.0);
}

// A reader on another thread builds pictures while the audio thread shifts. Every snapshot is
// either dark or "all eight cells lit", so a column torn between two snapshots would show up as a
// column that is neither. Run under ThreadSanitizer this also proves the read race-free.
TEST (ButterflyEngine, PreviewSeesWholeColumnsWhileTheHistoryShifts)
{
    // Full scale lights all eight cells; the butterfly shows no held peak, so a meter whose level
    // has fallen away is dark.
    MeterEngine full;
    MeterEngine fallen;
    MeterEngine::Settings fallenSettings;
    fallenSettings.peakHoldSeconds = 1000.0f;
    fallenSettings.releaseMs = 1.0e-6f;
    fallen.applySettings (fallenSettings);

    for (auto* meter : { &full, &fallen })
    {
        const auto fullScale = 1.0f;
        test::meterChannel (*meter, 0, &fullScale, 1);
        test::meterChannel (*meter, 1, &fullScale, 1);
    }

    const auto silence = 0.0f;
    test::meterChannel (fallen, 0, &silence, 1);
    test::meterChannel (fallen, 1, &silence, 1);

    ButterflyEngine butterfly;
    std::atomic<bool> done { false };

    std::thread audio ([&]
                       {
                           for (int i = 0; i < 200000; ++i)
                               butterfly.shiftHistory ((i % 2) == 0 ? full : fallen);
                           done.store (true); });

    int torn = 0;
    int pictures = 0;

    while (! done.load() || pictures == 0)
    {
        const auto grid = butterfly.buildGrid (full, Orientation::bottomToTop, false);
        ++pictures;

        for (auto column : { 0, 1, 2, 5, 6, 7 })
        {
            const auto lit = litCells (grid, column);
            const auto onlyTop = lit == 1 && grid[0][(size_t) column] != Color::off;

            if (lit != 0 && lit != 8 && ! onlyTop)
                ++torn;
        }
    }

    audio.join();
    EXPECT_EQ (torn, 0) << "over " << pictures << " pictures";
}
