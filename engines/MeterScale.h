// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace glow
{

// The scale a peak meter is read on: a level in dB placed linearly between minDb (an empty column)
// and maxDb (a full one), over a column of eight cells. A plain value; any thread.
//
// Bad values read defined: a level that is not a number reads as an empty meter, and an empty or
// upside-down range still places every level at one end or the other.
struct MeterScale
{
    float minDb = -72.0f;
    float maxDb = 0.0f;

    // What silence (a level of 0) reads, in dB.
    static constexpr float silenceDb = -100.0f;

    // A linear level (1.0 = full scale) in dB; 0 and below read silenceDb.
    static float toDb (float level) noexcept;

    // A level in dB as a fraction of the range, 0..1. Not-a-number gives 0.
    float toNormalized (float db) const noexcept;

    // The index of the topmost lit cell (0 = top) for a fraction of the range, or 8 when no cell
    // is lit.
    static int levelToRow (float normalized) noexcept;

    // The topmost lit cell for a level in dB.
    int rowOf (float db) const noexcept { return levelToRow (toNormalized (db)); }
};

} // namespace glow
