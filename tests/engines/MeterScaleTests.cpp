// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/MeterScale.h"

#include <gtest/gtest.h>

#include <limits>

using namespace glow;

namespace
{
// Checks the meter's two conversions: decibels to a 0..1 position within a range, and such a
// position to the topmost lit row, where 8 means nothing is lit. Both tables include out-of-range
// and non-finite input.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
} // namespace

TEST (MeterScale, LevelToRowCountsLitCellsFromTheBottom)
{
    struct Case
    {
        float normalized;
        int row;
    };
    // Part of a cell counts as a whole one: 0.125 of eight rows is exactly one cell, row 7, while
    // 0.126 needs 1.008 cells and so lights two, row 6.
    const Case cases[] = {
        { 0.0f, 8 },
        { -1.0f, 8 },
        { notANumber, 8 },
        { -infinity, 8 },
        { 1.0e-30f, 7 },
        { 0.125f, 7 },
        { 0.126f, 6 },
        { 0.5f, 4 },
        { 0.875f, 1 },
        { 0.876f, 0 },
        { 1.0f, 0 },
        { 5.0f, 0 },
        { 1.0e30f, 0 },
        { infinity, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MeterScale::levelToRow (c.normalized), c.row) << "normalized " << c.normalized;
}

TEST (MeterScale, ToNormalizedIsClampedAndDefinedForAnyRange)
{
    struct Case
    {
        float minDb, maxDb, db, expected;
    };
    // In -72..0, -36 dB lies 36 of 72 dB above the bottom, hence 0.5. An empty range has no width
    // to divide by.
    const Case cases[] = {
        { -72.0f, 0.0f, -72.0f, 0.0f },
        { -72.0f, 0.0f, -36.0f, 0.5f },
        { -72.0f, 0.0f, 0.0f, 1.0f },
        { -72.0f, 0.0f, -100.0f, 0.0f },
        { -72.0f, 0.0f, 48.0f, 1.0f },
        { -72.0f, 0.0f, notANumber, 0.0f },
        { -72.0f, 0.0f, infinity, 1.0f },
        { -10.0f, -10.0f, -10.0f, 0.0f }, // empty range: a step at minDb
        { -10.0f, -10.0f, -5.0f, 1.0f },
        { -10.0f, -10.0f, -20.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const MeterScale scale { c.minDb, c.maxDb };
        EXPECT_FLOAT_EQ (scale.toNormalized (c.db), c.expected) << c.minDb << ".." << c.maxDb << " at " << c.db;
    }
}
