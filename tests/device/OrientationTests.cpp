// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Orientation.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace glow;

// Cell i of the column carries colour i + 1, so every written pad names the cell it came from.
TEST (Orientation, PlaceColumnTurnsTheUprightPicture)
{
    struct Case
    {
        int orientation;
        int column;
        std::vector<int> pads; // the pad index of cells 0 (top of the upright meter) .. 7; empty: nothing written
    };
    const Case cases[] = {
        { 0, 3, { 84, 74, 64, 54, 44, 34, 24, 14 } },
        { 0, 0, { 81, 71, 61, 51, 41, 31, 21, 11 } },
        { 1, 3, { 15, 25, 35, 45, 55, 65, 75, 85 } },
        { 1, 0, { 18, 28, 38, 48, 58, 68, 78, 88 } },
        { 2, 3, { 58, 57, 56, 55, 54, 53, 52, 51 } },
        { 2, 7, { 18, 17, 16, 15, 14, 13, 12, 11 } },
        { 3, 3, { 41, 42, 43, 44, 45, 46, 47, 48 } },
        { 3, 0, { 11, 12, 13, 14, 15, 16, 17, 18 } },
        { 7, 3, {} },  // unknown orientation
        { -1, 3, {} }, // unknown orientation
        { 0, 8, {} },  // column off the grid
        { 2, -1, {} }, // column off the grid
        { 3, 8, {} },  // column off the grid
    };

    const std::array<std::uint8_t, 8> cells { 1, 2, 3, 4, 5, 6, 7, 8 };

    for (const auto& c : cases)
    {
        Grid8x8 grid {};
        placeColumn (grid, cells, c.column, (Orientation) c.orientation);

        Grid8x8 expected {};
        for (size_t i = 0; i < c.pads.size(); ++i)
        {
            const auto pad = (std::uint8_t) c.pads[i];
            expected[(size_t) XYLayout::rowOfNote (pad)][(size_t) XYLayout::colOfNote (pad)] = cells[i];
        }

        EXPECT_EQ (grid, expected) << "orientation " << c.orientation << ", column " << c.column;
    }
}

// A whole picture turns as its columns do one by one: each pad of the upright picture carries its
// own index, so a pad that lands anywhere else shows.
TEST (Orientation, TurnedMovesEveryPadAsItsColumnIsPlaced)
{
    Grid8x8 upright {};
    for (size_t row = 0; row < 8; ++row)
        for (size_t col = 0; col < 8; ++col)
            upright[row][col] = (std::uint8_t) (row * 8 + col + 1);

    for (const auto orientation : { 0, 1, 2, 3, 9 })
    {
        Grid8x8 expected {};
        for (size_t col = 0; col < 8; ++col)
        {
            std::array<std::uint8_t, 8> cells {};
            for (size_t row = 0; row < 8; ++row)
                cells[row] = upright[row][col];
            placeColumn (expected, cells, (int) col, (Orientation) orientation);
        }

        EXPECT_EQ (turned (upright, (Orientation) orientation), expected) << "orientation " << orientation;
    }

    EXPECT_EQ (turned (upright, Orientation::bottomToTop), upright);
    EXPECT_EQ (turned (upright, (Orientation) 9), Grid8x8 {});
}

// A pad pressed names the meter drawn on it: uprightColumnAt undoes placeColumn's turn for every
// cell of every column in every orientation.
TEST (Orientation, UprightColumnAtNamesTheColumnDrawnThere)
{
    for (int orientation = 0; orientation < 4; ++orientation)
    {
        for (int column = 0; column < 8; ++column)
        {
            Grid8x8 grid {};
            std::array<std::uint8_t, 8> cells {};
            cells.fill (1);
            placeColumn (grid, cells, column, (Orientation) orientation);

            for (int row = 0; row < 8; ++row)
            {
                for (int col = 0; col < 8; ++col)
                {
                    if (grid[(size_t) row][(size_t) col] != 0)
                    {
                        EXPECT_EQ (uprightColumnAt (row, col, (Orientation) orientation), column) << "orientation " << orientation << ", cell " << row << ", " << col;
                    }
                }
            }
        }
    }

    EXPECT_EQ (uprightColumnAt (-1, 0, Orientation::bottomToTop), -1);
    EXPECT_EQ (uprightColumnAt (0, 8, Orientation::leftToRight), -1);
    EXPECT_EQ (uprightColumnAt (3, 3, (Orientation) 7), -1);
}
