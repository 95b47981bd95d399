// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace glow
{
// The processor's parameter ids (also the names under which the saved state keeps them) and the
// keys of the ".mcu" settings file, named once: a misspelt id elsewhere would read as 0 without a
// word.
namespace ids
{
    inline constexpr const char* mode = "mode";
    inline constexpr const char* meterStyle = "meterStyle";
    inline constexpr const char* monoSum = "monoSum";
    inline constexpr const char* orientation = "orientation";
    inline constexpr const char* boostDb = "boostDb";
    inline constexpr const char* sensitivity = "sensitivity";
    inline constexpr const char* peakHold = "peakHold";
    inline constexpr const char* clip = "clip";
} // namespace ids

namespace settingsKeys
{
    inline constexpr const char* dawPortName = "mcuPortName"; // the chosen DAW port, by name, under the key saved files carry
} // namespace settingsKeys

// The choice of the "mode" parameter.
enum class Mode
{
    audio = 0,
    daw = 1
};

// The choice of the "peakHold" parameter: how long a meter keeps its highest recent level.
enum class PeakHold
{
    off = 0,
    oneSecond = 1,
    threeSeconds = 2,
    untilCleared = 3
};

// The choice of the "clip" parameter: whether a clip shows only while it lasts or stays until the
// user clears it.
enum class ClipMode
{
    live = 0,
    latch = 1
};
} // namespace glow
