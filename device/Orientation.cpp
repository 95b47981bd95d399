// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Orientation.h"

namespace glow
{

void placeColumn (Grid8x8& grid, const std::array<std::uint8_t, 8>& cells, int column, Orientation orientation) noexcept
{
    // Checked before the cast, which would turn a negative column into a huge index.
    if (column < 0 || column > 7)
        return;

    const auto c = (size_t) column;

    for (size_t i = 0; i < cells.size(); ++i)
    {
        // With leftToRight, column 2 fills row 2: its top cell 0 lands at [2][7] and its bottom
        // cell 7 at [2][0], so the meter grows from the left edge.
        switch (orientation)
        {
            case Orientation::bottomToTop:
                grid[i][c] = cells[i];
                break;
            case Orientation::topToBottom:
                grid[7 - i][7 - c] = cells[i];
                break;
            case Orientation::leftToRight:
                grid[c][7 - i] = cells[i];
                break;
            case Orientation::rightToLeft:
                grid[7 - c][i] = cells[i];
                break;
        }
    }
}

int uprightColumnAt (int row, int column, Orientation orientation) noexcept
{
    if (row < 0 || row > 7 || column < 0 || column > 7)
        return -1;

    // Each case must undo the matching one in placeColumn. There leftToRight writes upright column
    // 2 to row 2, so here any pad of row 2 gives 2.
    switch (orientation)
    {
        case Orientation::bottomToTop:
            return column;
        case Orientation::topToBottom:
            return 7 - column;
        case Orientation::leftToRight:
            return row;
        case Orientation::rightToLeft:
            return 7 - row;
    }

    // Reached only by a value outside the enumeration, such as one cast from an unchecked number.
    return -1;
}

Grid8x8 turned (const Grid8x8& upright, Orientation orientation) noexcept
{
    // Starts dark, and stays so when placeColumn ignores an unknown orientation.
    Grid8x8 grid {};

    for (size_t column = 0; column < 8; ++column)
    {
        std::array<std::uint8_t, 8> cells {};

        for (size_t row = 0; row < 8; ++row)
            cells[row] = upright[row][column];

        placeColumn (grid, cells, (int) column, orientation);
    }

    return grid;
}

} // namespace glow
