// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/MeterScale.h"

#include <algorithm>
#include <cmath>

namespace glow
{

float MeterScale::toDb (float level) noexcept
{
    return level > 0.0f ? 20.0f * std::log10 (level) : silenceDb;
}

float MeterScale::toNormalized (float db) const noexcept
{
    const auto normalized = (db - minDb) / (maxDb - minDb);

    // An empty range (minDb == maxDb) gives 0/0 for db == minDb.
    if (std::isnan (normalized))
        return 0.0f;

    return std::clamp (normalized, 0.0f, 1.0f);
}

int MeterScale::levelToRow (float normalized) noexcept
{
    if (! (normalized > 0.0f)) // also catches NaN
        return 8;

    if (normalized >= 1.0f)
        return 0;

    const auto litCells = (int) std::ceil (8.0f * normalized);
    return std::clamp (8 - litCells, 0, 7);
}

} // namespace glow
