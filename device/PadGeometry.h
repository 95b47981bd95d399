// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/Orientation.h"

#include <cstdint>

namespace glow
{

// A set of grid pads, one bit per pad: bit row * 8 + column, with row 0 at the top and column 0 at
// the left, as Grid8x8 counts its cells. One word, so that a set can be built up atomically.
using PadSet = std::uint64_t;

// The set holding only the pad at this row and column; empty for a cell outside the grid.
constexpr PadSet padAt (int row, int column) noexcept
{
    if (row < 0 || row > 7 || column < 0 || column > 7)
        return 0;

    return PadSet { 1 } << (row * 8 + column);
}

// The columns of the upright picture that these pads show in this orientation, bit c for column c:
// the meters the user touches by pressing them. Empty for an unknown orientation. Any thread;
// never allocates.
std::uint8_t uprightColumnsUnder (PadSet pads, Orientation orientation) noexcept;

} // namespace glow
