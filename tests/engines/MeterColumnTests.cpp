// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/MeterColumn.h"

#include <gtest/gtest.h>

using namespace glow;

namespace
{
using Cells = MeterColumn::Cells;
// Checks how a column's lit rows, peak, clip and top colour combine into eight cell colours, with
// row 0 at the top. A helper builds each column, a table pairs it with the cells it must paint,
// and one loop paints every entry in the classic scheme and compares.
constexpr auto scheme = ColorScheme::classic();
constexpr std::uint8_t red = 0x1F; // the classic scheme's peak colour, and its top row's

// The defaults leave out the peak, the clip and the top colour, so a case names only what it is
// about. Rows from litFrom down to 7 are lit: 5 lights three cells.
MeterColumn column (int litFrom, int peakRow = MeterColumn::none, bool clip = false, std::optional<std::uint8_t> topLitColour = {})
{
    MeterColumn c;
    c.litFrom = litFrom;
    c.peakRow = peakRow;
    c.clip = clip;
    c.topLitColour = topLitColour;
    return c;
}

TEST (MeterColumn, PaintsTheLevelThePeakWhereItIsDarkAndTheClipOnTop)
{
    struct Case
    {
        const char* name;
        MeterColumn column;
        Cells expected;
    };

    // Where marks share a cell, the clip beats the lit colour, and the lit colour beats the peak.
    // With litFrom 0 and top colour 0x18, row 0 would show 0x18, but the clip turns it red.
    const Case cases[] = {
        { "dark", column (MeterColumn::none), Cells {} },
        { "lit from row 5", column (5), Cells { 0, 0, 0, 0, 0, 0x6F, 0x7F, 0x7F } },
        { "every row lit", column (0), scheme.rowColors },
        { "peak above the level", column (5, 2), Cells { 0, 0, 0x1F, 0, 0, 0x6F, 0x7F, 0x7F } },
        { "the lit colour wins at the peak's row", column (5, 5), Cells { 0, 0, 0, 0, 0, 0x6F, 0x7F, 0x7F } },
        { "a peak inside the lit bar shows nothing", column (3, 6), Cells { 0, 0, 0, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F } },
        { "a peak alone", column (MeterColumn::none, 7), Cells { 0, 0, 0, 0, 0, 0, 0, red } },
        { "clip over a dark column", column (MeterColumn::none, MeterColumn::none, true), Cells { red, 0, 0, 0, 0, 0, 0, 0 } },
        { "clip over a dimmed top cell", column (0, MeterColumn::none, true, std::uint8_t (0x18)), Cells { red, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F } },
        { "the top lit cell in its own colour", column (4, MeterColumn::none, false, std::uint8_t (0x59)), Cells { 0, 0, 0, 0, 0x59, 0x6F, 0x7F, 0x7F } },
        { "a top colour with nothing lit changes nothing", column (MeterColumn::none, MeterColumn::none, false, std::uint8_t (0x59)), Cells {} },
        { "rows outside the grid are ignored", column (12, -3), Cells {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.column.paint (scheme), c.expected) << c.name;
}
} // namespace
