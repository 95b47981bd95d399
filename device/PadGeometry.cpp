// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/PadGeometry.h"

namespace glow
{

std::uint8_t uprightColumnsUnder (PadSet pads, Orientation orientation) noexcept
{
    std::uint8_t columns = 0;

    for (int row = 0; row < 8; ++row)
    {
        for (int column = 0; column < 8; ++column)
        {
            if ((pads & padAt (row, column)) == 0)
                continue;

            // The test keeps -1, returned for an unknown orientation, out of the shift. Pads of
            // one meter share a bit: with leftToRight, all of row 2 gives 0x04.
            if (const auto upright = uprightColumnAt (row, column, orientation); upright >= 0)
                columns = (std::uint8_t) (columns | (1u << upright));
        }
    }

    return columns;
}

} // namespace glow
