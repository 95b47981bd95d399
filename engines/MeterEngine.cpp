// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/MeterEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace glow
{

namespace
{
    constexpr float silenceDb = -100.0f;
    constexpr float peakDecaySeconds = 0.5f;

    // The per-sample coefficient of a one-pole fall with time constant ms at sampleRate Hz.
    float releaseCoefficient (double sampleRate, float ms) noexcept
    {
        return 1.0f - std::exp (-1.0f / ((float) sampleRate * ms * 0.001f));
    }

    template <typename Number>
    bool isPositiveFinite (Number value) noexcept
    {
        return value > 0 && std::isfinite (value);
    }

    bool isUsableSample (float magnitude) noexcept
    {
        // False for NaN and for infinity.
        return magnitude <= std::numeric_limits<float>::max();
    }

    // Non-finite and negative levels, and levels too small to show, become exact silence, so
    // that nothing downstream computes with NaN or denormals.
    float sanitiseLevel (float level) noexcept
    {
        return isUsableSample (level) && level > MeterEngine::silenceFloor ? level : 0.0f;
    }
} // namespace

//==============================================================================
bool MeterEngine::Settings::operator== (const Settings& other) const noexcept
{
    return sampleRate == other.sampleRate && style == other.style && minDb == other.minDb && maxDb == other.maxDb && peakHoldSeconds == other.peakHoldSeconds && releaseMs == other.releaseMs;
}

MeterEngine::MeterEngine() noexcept
{
    applySettings ({});
}

void MeterEngine::applySettings (const Settings& settings) noexcept
{
    const auto fs = isPositiveFinite (settings.sampleRate) ? settings.sampleRate : sampleRate.load();
    const auto ms = isPositiveFinite (settings.releaseMs) ? settings.releaseMs : releaseMs.load();

    sampleRate.store (fs);
    releaseMs.store (ms);
    meterStyle.store (settings.style);
    minDb.store (settings.minDb);
    maxDb.store (settings.maxDb);
    peakHoldSeconds.store (settings.peakHoldSeconds);

    // The fall is per sample: derived from the rate and the time together, so it lasts as long in
    // seconds at every rate.
    releaseCoeff.store (releaseCoefficient (fs, ms));
}

MeterEngine::Settings MeterEngine::getSettings() const noexcept
{
    return { sampleRate.load(), meterStyle.load(), minDb.load(), maxDb.load(), peakHoldSeconds.load(), releaseMs.load() };
}

//==============================================================================
void MeterEngine::processBlock (int channel, const float* samples, int numSamples) noexcept
{
    if (channel < 0 || channel > 1 || samples == nullptr || numSamples < 1)
        return;

    updateSmoothing (channels[(size_t) channel], computePeak (samples, numSamples), numSamples);
}

float MeterEngine::computePeak (const float* samples, int numSamples) noexcept
{
    auto peak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto magnitude = std::abs (samples[i]);
        peak = std::max (peak, isUsableSample (magnitude) ? magnitude : 0.0f);
    }

    return peak;
}

void MeterEngine::updateSmoothing (ChannelState& state, float blockPeak, int numSamples) noexcept
{
    const auto coeff = releaseCoeff.load();
    const auto target = sanitiseLevel (blockPeak);
    auto level = state.smoothed;

    if (target > level)
    {
        level = target;
    }
    else
    {
        // Per sample, so that the fall speed in seconds does not depend on the block size.
        for (int i = 0; i < numSamples; ++i)
            level = coeff * (target - level) + level;
    }

    level = sanitiseLevel (level);
    state.smoothed = level;
    state.level.store (level);

    auto peak = state.peak.load();
    auto hold = state.holdRemaining.load();
    const auto holdSeconds = peakHoldSeconds.load();
    const auto blockSeconds = (float) numSamples / (float) sampleRate.load();

    if (target >= peak)
    {
        state.peak.store (target);
        state.holdRemaining.store (holdSeconds);
        return;
    }

    hold -= blockSeconds;

    if (hold > 0.0f)
    {
        state.holdRemaining.store (hold);
        return;
    }

    const auto decay = 1.0f - std::exp (-blockSeconds / peakDecaySeconds);
    peak = decay * (level - peak) + peak;
    state.peak.store (sanitiseLevel (std::max (peak, level)));
    state.holdRemaining.store (0.0f);
}

MeterEngine::ChannelLevels MeterEngine::getChannelLevels (int channel) const noexcept
{
    if (channel < 0 || channel > 1)
        return {};

    const auto& state = channels[(size_t) channel];
    return { state.level.load(), state.peak.load(), state.holdRemaining.load() };
}

//==============================================================================
float MeterEngine::toDb (float level) noexcept
{
    return level > 0.0f ? 20.0f * std::log10 (level) : silenceDb;
}

float MeterEngine::dbToNormalized (float db) const noexcept
{
    const auto low = minDb.load();
    const auto high = maxDb.load();
    const auto normalized = (db - low) / (high - low);

    // An empty range (minDb == maxDb) gives 0/0 for db == minDb.
    if (std::isnan (normalized))
        return 0.0f;

    return std::clamp (normalized, 0.0f, 1.0f);
}

int MeterEngine::levelToRow (float normalized) noexcept
{
    if (! (normalized > 0.0f)) // also catches NaN
        return 8;

    if (normalized >= 1.0f)
        return 0;

    const auto litCells = (int) std::ceil (8.0f * normalized);
    return std::clamp (8 - litCells, 0, 7);
}

ChannelReadout MeterEngine::getChannelState (int channel) const noexcept
{
    ChannelReadout readout;

    if (channel < 0 || channel > 1)
    {
        readout.cells.fill (scheme.offColor);
        return readout;
    }

    const auto& state = channels[(size_t) channel];
    readout.levelDb = toDb (state.level.load());
    readout.peakDb = toDb (state.peak.load());

    const auto levelRow = levelToRow (dbToNormalized (readout.levelDb));
    const auto peakRow = levelToRow (dbToNormalized (readout.peakDb));
    const auto showPeak = peakHoldSeconds.load() > 0.0f;

    for (int i = 0; i < 8; ++i)
    {
        if (i >= levelRow)
            readout.cells[(size_t) i] = scheme.rowColors[(size_t) i];
        else if (i == peakRow && showPeak)
            readout.cells[(size_t) i] = scheme.peakColor;
        else
            readout.cells[(size_t) i] = scheme.offColor;
    }

    return readout;
}

} // namespace glow
