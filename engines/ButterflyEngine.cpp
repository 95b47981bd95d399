// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/ButterflyEngine.h"

#include "engines/ChannelReadout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace glow
{

namespace
{
    // Draws a mirrored picture that pairs the meter's present columns with its recent past. The
    // audio thread counts samples in processBlock, and each full interval moves the snapshots one
    // age on, takes new ones from the meter and republishes them as packed words. buildGrid reads
    // the live columns straight from the meter and the older ones from the published words, then
    // dims those by age. The plain history and the sample counter belong to the audio thread;
    // atomics carry the snapshots and settings to other threads.
    constexpr std::uint8_t fullLevel = 15;

    // A lit history cell is never dimmer than this, so the wings stay visible to their tips.
    constexpr std::uint8_t floorLevel = 2;

    // std::max (low, std::min (value, high)) picks `low` for NaN, unlike std::clamp.
    float clampedOrLowest (float value, float low, float high) noexcept
    {
        return std::max (low, std::min (value, high));
    }

    std::uint64_t packColumn (const ButterflyEngine::Column& cells) noexcept
    {
        std::uint64_t word = 0;
        // Byte order does not matter, because unpackColumn copies the same bytes back in the same
        // program.
        std::memcpy (&word, cells.data(), sizeof (word));
        return word;
    }

    ButterflyEngine::Column unpackColumn (std::uint64_t word) noexcept
    {
        ButterflyEngine::Column cells;
        std::memcpy (cells.data(), &word, sizeof (word));
        return cells;
    }

    // The live meter column as the butterfly shows it: no peak and no clip mark.
    ButterflyEngine::Column liveColumn (const MeterEngine& meter, int channel) noexcept
    {
        return ChannelReadout::read (meter, channel, MeterStyle::butterfly).cells;
    }
} // namespace

//==============================================================================
ButterflyEngine::ButterflyEngine() noexcept
{
    reset();
}

void ButterflyEngine::reset() noexcept
{
    for (auto& channel : history)
        for (auto& column : channel)
            column.fill (Color::off);

    sampleAccumulator = 0.0;
    // Readers see only the published words, so clearing the history alone would leave the old
    // wings showing.
    publishHistory();
}

void ButterflyEngine::setShiftIntervalMs (float ms) noexcept
{
    shiftIntervalMs.store (clampedOrLowest (ms, 20.0f, 500.0f));
}

void ButterflyEngine::setFadeTimeMs (float ms) noexcept
{
    fadeTimeMs.store (clampedOrLowest (ms, 50.0f, 2000.0f));
}

void ButterflyEngine::setTailFalloff (float exponent) noexcept
{
    tailFalloff.store (clampedOrLowest (exponent, 1.0f, 6.0f));
}

//==============================================================================
void ButterflyEngine::processBlock (const MeterEngine& meter, double sampleRate, int numSamples) noexcept
{
    // Written as a negation so that a NaN rate is turned away too.
    if (! (sampleRate > 0.0) || numSamples < 1)
        return;

    // At 48000 Hz, 150 ms is 7200 samples. With blocks of 512 the fifteenth reaches 7680, which
    // shifts and leaves 480 towards the next interval.
    const auto interval = (double) shiftIntervalMs.load() / 1000.0 * sampleRate;
    sampleAccumulator += numSamples;

    if (sampleAccumulator >= interval)
    {
        sampleAccumulator -= interval;
        shiftHistory (meter);
    }
}

void ButterflyEngine::shiftHistory (const MeterEngine& meter) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& ages = history[(size_t) channel];
        // Oldest first: the other way round, the newest snapshot would overwrite the rest.
        ages[2] = ages[1];
        ages[1] = ages[0];
        ages[0] = liveColumn (meter, channel);
    }

    publishHistory();
}

void ButterflyEngine::publishHistory() noexcept
{
    // Relaxed is enough: each word is a whole column, and a reader may mix columns of two shifts.
    for (int channel = 0; channel < numChannels; ++channel)
        for (int age = 0; age < numAges; ++age)
            published[(size_t) channel][(size_t) age].store (packColumn (history[(size_t) channel][(size_t) age]),
                                                             std::memory_order_relaxed);
}

ButterflyEngine::Column ButterflyEngine::publishedColumn (int channel, int age) const noexcept
{
    return unpackColumn (published[(size_t) channel][(size_t) age].load (std::memory_order_relaxed));
}

ButterflyEngine::Column ButterflyEngine::getHistoryColumn (int channel, int age) const noexcept
{
    // The check belongs here because publishedColumn indexes without one.
    if (channel < 0 || channel >= numChannels || age < 0 || age >= numAges)
        return {};

    return publishedColumn (channel, age);
}

//==============================================================================
std::uint8_t ButterflyEngine::levelForAge (int age, float shiftMs, float fadeMs, float falloff) noexcept
{
    // With 150 ms, 400 ms and 2.5, age 0 gives 0.625, then about 0.309, so level 5. Age 1 gives
    // 0.25 and rounds to level 0; age 2 would be -0.125 and is clamped to 0, since a negative base
    // with a fractional exponent yields NaN.
    const auto linear = std::clamp (1.0f - (float) (age + 1) * shiftMs / fadeMs, 0.0f, 1.0f);
    const auto curved = std::pow (linear, falloff);
    return (std::uint8_t) std::lround ((float) fullLevel * curved);
}

ButterflyEngine::Column ButterflyEngine::scaledToLevel (const Column& cells, std::uint8_t level) noexcept
{
    Column scaled;

    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto cell = cells[i];
        const auto dimmed = Color::withBrightnessScaled (cell, level, fullLevel);
        // A lit cell that scaling would turn off keeps its hue at the floor level, while a cell
        // that was off stays off.
        scaled[i] = (dimmed == Color::off && cell != Color::off) ? Color::make (Color::hueOf (cell), floorLevel)
                                                                 : dimmed;
    }

    return scaled;
}

Grid8x8 ButterflyEngine::buildGrid (const MeterEngine& meter, Orientation orientation, bool mono) const noexcept
{
    Grid8x8 grid {};

    const auto left = liveColumn (meter, 0);
    // Mono reuses the column already read, so both middle columns match even if the meter changes
    // meanwhile.
    const auto right = mono ? left : liveColumn (meter, 1);
    placeColumn (grid, left, 3, orientation);
    placeColumn (grid, right, 4, orientation);

    // Loaded once, so all ages of this picture are dimmed by the same settings.
    const auto shiftMs = shiftIntervalMs.load();
    const auto fadeMs = fadeTimeMs.load();
    const auto falloff = tailFalloff.load();
    const auto rightChannel = mono ? 0 : 1;

    for (int age = 0; age < numAges; ++age)
    {
        const auto level = levelForAge (age, shiftMs, fadeMs, falloff);
        // Age 0 lands beside the middle in columns 2 and 5, age 2 at the edges in 0 and 7.
        placeColumn (grid, scaledToLevel (publishedColumn (0, age), level), 2 - age, orientation);
        placeColumn (grid, scaledToLevel (publishedColumn (rightChannel, age), level), 5 + age, orientation);
    }

    return grid;
}

} // namespace glow
