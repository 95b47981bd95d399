// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/PadGeometry.h"

#include <gtest/gtest.h>

#include <array>

using namespace glow;

namespace
{
// Joins the eight single-pad sets of one grid row; row 0 gives 0xFF, the lowest eight bits.
PadSet rowOfPads (int row)
{
    PadSet pads = 0;

    for (int column = 0; column < 8; ++column)
        pads |= padAt (row, column);

    return pads;
}

// Joins one pad from each row, so the bits lie eight apart: column 2 sets bits 2, 10, 18 and so on
// up to 58.
PadSet columnOfPads (int column)
{
    PadSet pads = 0;

    for (int row = 0; row < 8; ++row)
        pads |= padAt (row, column);

    return pads;
}
} // namespace

TEST (PadGeometry, PadAtIsOneCellOfTheGridOrNothing)
{
    // A pad's bit number is row * 8 + column, so the corners are bits 0, 7, 56 and 63. The shifted
    // value must be a PadSet, as an int has no bit 56.
    EXPECT_EQ (padAt (0, 0), PadSet { 1 });
    EXPECT_EQ (padAt (0, 7), PadSet { 1 } << 7);
    EXPECT_EQ (padAt (7, 0), PadSet { 1 } << 56);
    EXPECT_EQ (padAt (7, 7), PadSet { 1 } << 63);

    // Off the grid the result is the empty set, not a wrapped bit: column 8 of row 0 must not turn
    // into bit 8, which is row 1, column 0.
    for (const auto& [row, column] : { std::pair { -1, 0 }, { 0, -1 }, { 8, 0 }, { 0, 8 }, { 8, 8 } })
        EXPECT_EQ (padAt (row, column), PadSet { 0 }) << row << ", " << column;
}

// Row 0 is the top of the grid. The upright columns touched in each orientation: bottom to top,
// top to bottom, left to right, right to left.
TEST (PadGeometry, UprightColumnsUnderThePadsInEveryOrientation)
{
    struct Case
    {
        const char* name;
        PadSet pads;
        // Indexed by the orientation's number, 0 to 3.
        std::array<int, 4> columns; // bit c: upright column c
    };

    // For the pads at (1, 3), (6, 3) and (4, 5), orientation 0 takes the grid columns 3 and 5, and
    // orientation 1 mirrors them to 4 and 2. Orientation 2 takes the rows 1, 6 and 4, and
    // orientation 3 mirrors those to 6, 1 and 3. Two pads on the same upright column set one bit.
    const Case cases[] = {
        { "no pad", 0, { 0, 0, 0, 0 } },
        { "top-left corner", padAt (0, 0), { 1 << 0, 1 << 7, 1 << 0, 1 << 7 } },
        { "top-right corner", padAt (0, 7), { 1 << 7, 1 << 0, 1 << 0, 1 << 7 } },
        { "bottom-left corner", padAt (7, 0), { 1 << 0, 1 << 7, 1 << 7, 1 << 0 } },
        { "bottom-right corner", padAt (7, 7), { 1 << 7, 1 << 0, 1 << 7, 1 << 0 } },
        { "two pads of one grid column and one more", padAt (1, 3) | padAt (6, 3) | padAt (4, 5), { 1 << 3 | 1 << 5, 1 << 4 | 1 << 2, 1 << 1 | 1 << 6 | 1 << 4, 1 << 6 | 1 << 1 | 1 << 3 } },
        { "the top row", rowOfPads (0), { 0xFF, 0xFF, 1 << 0, 1 << 7 } },
        { "grid column 2", columnOfPads (2), { 1 << 2, 1 << 5, 0xFF, 0xFF } },
        { "every pad", ~PadSet { 0 }, { 0xFF, 0xFF, 0xFF, 0xFF } },
    };

    for (const auto& c : cases)
    {
        for (int orientation = 0; orientation < 4; ++orientation)
            EXPECT_EQ (uprightColumnsUnder (c.pads, (Orientation) orientation), c.columns[(size_t) orientation]) << c.name << ", orientation " << orientation;

        // 4 is the first number past the known orientations; even with all pads set it must yield
        // no column.
        EXPECT_EQ (uprightColumnsUnder (c.pads, (Orientation) 4), 0) << c.name << ", an unknown orientation";
    }
}
