// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/LaunchpadProtocol.h"
#include "device/MidiMsg.h"

#include <map>
#include <utility>
#include <vector>

namespace glow::test
{
// The pads a sequence of LED-lighting messages leaves lit: device colour by pad index.
using PadPicture = std::map<int, Color::Rgb>;

inline void apply (PadPicture& picture, const MidiMsg& message)
{
    for (int at = 7; at + 5 < message.size; at += 5)
        picture[message.data[at + 1]] = { message.data[at + 2], message.data[at + 3], message.data[at + 4] };
}

inline bool isLit (const PadPicture& picture, int row, int col)
{
    const auto found = picture.find (XYLayout::note (row, col));
    return found != picture.end() && found->second != Color::Rgb {};
}

// The lit pads as (row, column), row by row from the top.
inline std::vector<std::pair<int, int>> litCells (const PadPicture& picture)
{
    std::vector<std::pair<int, int>> cells;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            if (isLit (picture, row, col))
                cells.emplace_back (row, col);
    return cells;
}
} // namespace glow::test
