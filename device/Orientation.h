// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/LaunchpadProtocol.h"

#include <array>
#include <cstdint>

namespace glow
{

// The edge a meter grows from. The value is the choice index of the orientation parameter.
// Every orientation turns the upright picture (meters rising from the bottom row) as a whole.
enum class Orientation : std::int32_t
{
    bottomToTop = 0, // as is
    topToBottom = 1, // turned by 180 degrees
    leftToRight = 2, // turned by 90 degrees clockwise: meter column c becomes row c
    rightToLeft = 3  // turned by 90 degrees counter-clockwise: meter column c becomes row 7 - c
};

// Writes one column of the upright picture into `grid`, turned by the orientation: cells[i] is
// cell i of the column (0 = top), and upright column c, cell i lands at
//   BottomToTop: row i, column c          TopToBottom: row 7 - i, column 7 - c
//   LeftToRight: row c, column 7 - i      RightToLeft: row 7 - c, column i
// Every meter, the butterfly picture and the DAW strips are turned by this one rule. An unknown
// orientation or a column outside 0..7 writes nothing. Any thread; never allocates.
void placeColumn (Grid8x8& grid, const std::array<std::uint8_t, 8>& cells, int column, Orientation orientation) noexcept;

// The upright column whose cell the orientation puts at this row and column of the grid (row 0
// at the top): the inverse of placeColumn's turn, so that a pad the user presses names the meter
// shown under it. -1 for a cell outside the grid or an unknown orientation. Any thread.
int uprightColumnAt (int row, int column, Orientation orientation) noexcept;

// The whole upright picture turned by the orientation, column by column as placeColumn turns one;
// an unknown orientation gives a dark picture. Any thread; never allocates.
Grid8x8 turned (const Grid8x8& upright, Orientation orientation) noexcept;

} // namespace glow
