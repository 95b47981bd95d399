// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/MeterEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace glow
{

namespace
{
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
    return sampleRate == other.sampleRate && minDb == other.minDb && maxDb == other.maxDb && peakHoldSeconds == other.peakHoldSeconds && releaseMs == other.releaseMs && latchClip == other.latchClip;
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
    minDb.store (settings.minDb);
    maxDb.store (settings.maxDb);
    peakHoldSeconds.store (settings.peakHoldSeconds);

    // Marks held while latching would otherwise come back, long stale, when latching returns.
    if (! settings.latchClip)
        for (auto& state : channels)
            state.clipLatched.store (false);

    latchClip.store (settings.latchClip);

    // The fall is per sample: derived from the rate and the time together, so it lasts as long in
    // seconds at every rate.
    releaseCoeff.store (releaseCoefficient (fs, ms));
}

MeterEngine::Settings MeterEngine::getSettings() const noexcept
{
    return { sampleRate.load(), minDb.load(), maxDb.load(), peakHoldSeconds.load(), releaseMs.load(), latchClip.load() };
}

//==============================================================================
void MeterEngine::processBlock (const float* const* channelSamples, int numChannels, int numSamples) noexcept
{
    if (channelSamples == nullptr || numSamples < 1)
        return;

    // Read once, so that every channel of the block sees the same settings.
    const auto coeff = releaseCoeff.load();
    const auto blockSeconds = (float) numSamples / (float) sampleRate.load();
    const auto decay = 1.0f - std::exp (-blockSeconds / peakDecaySeconds);

    Levels targets {};
    Levels levels {};
    const auto count = std::clamp (numChannels, 0, maxChannels);

    for (int channel = 0; channel < count; ++channel)
    {
        if (channelSamples[channel] == nullptr)
            continue;

        const auto index = (size_t) channel;
        targets[index] = sanitiseLevel (computePeak (channelSamples[channel], numSamples));
        levels[index] = std::max (channels[index].smoothed, targets[index]); // a rise is taken at once
    }

    fall (levels, targets, coeff, numSamples);

    for (int channel = 0; channel < count; ++channel)
    {
        if (channelSamples[channel] == nullptr)
            continue;

        const auto index = (size_t) channel;
        auto& state = channels[index];
        const auto level = sanitiseLevel (levels[index]);
        state.smoothed = level;
        state.level.store (level);
        updatePeak (state, targets[index], level, blockSeconds, decay);
        markClip (state, targets[index]);
    }
}

// Per sample, so that the fall speed in seconds does not depend on the block size. The channels
// fall side by side, for about the cost of one: a channel that rose, or that is not measured, has
// its level at its target, where a step leaves it. A level moves monotonically towards its target,
// so a stretch of steps that ends where it began changed nothing, and no later step would: the
// rest of the block is skipped.
void MeterEngine::fall (Levels& levels, const Levels& targets, float coeff, int numSamples) noexcept
{
    constexpr int stepsPerCheck = 16;
    auto current = levels; // local copies, so the steps run in registers
    const auto goal = targets;

    for (int done = 0; done < numSamples; done += stepsPerCheck)
    {
        const auto before = current;

        for (int step = 0; step < std::min (stepsPerCheck, numSamples - done); ++step)
            for (size_t channel = 0; channel < current.size(); ++channel)
                current[channel] = coeff * (goal[channel] - current[channel]) + current[channel];

        if (current == before)
            break;
    }

    levels = current;
}

void MeterEngine::updatePeak (ChannelState& state, float target, float level, float blockSeconds, float decay) noexcept
{
    auto peak = state.peak.load();
    auto hold = state.holdRemaining.load();
    const auto holdSeconds = peakHoldSeconds.load();

    if (target >= peak)
    {
        state.peak.store (target);
        state.holdRemaining.store (holdSeconds);
        return;
    }

    // A hold time made shorter (an infinite hold given up) shortens the hold under way, so it
    // ends at the latest when the new time does.
    hold = std::min (hold, holdSeconds) - blockSeconds;

    if (hold > 0.0f)
    {
        state.holdRemaining.store (hold);
        return;
    }

    peak = decay * (level - peak) + peak;
    state.peak.store (sanitiseLevel (std::max (peak, level)));
    state.holdRemaining.store (0.0f);
}

void MeterEngine::markClip (ChannelState& state, float blockPeak) noexcept
{
    if (blockPeak >= fullScale && latchClip.load())
        state.clipLatched.store (true);
}

//==============================================================================
void MeterEngine::resetMeter (int channel) noexcept
{
    if (isChannel (channel))
        resetRequests.fetch_or (1u << channel);
}

void MeterEngine::resetAllMeters() noexcept
{
    resetRequests.fetch_or ((1u << maxChannels) - 1u);
}

void MeterEngine::applyResetRequests() noexcept
{
    const auto requests = resetRequests.exchange (0);

    for (int channel = 0; channel < maxChannels; ++channel)
        if ((requests & (1u << channel)) != 0)
            resetState (channels[(size_t) channel]);
}

void MeterEngine::resetState (ChannelState& state) noexcept
{
    state.peak.store (state.level.load());
    state.holdRemaining.store (0.0f);
    state.clipLatched.store (false);
}

void MeterEngine::resetChannel (int channel) noexcept
{
    if (! isChannel (channel))
        return;

    auto& state = channels[(size_t) channel];
    state.smoothed = 0.0f;
    state.level.store (0.0f);
    resetState (state);
}

// On the bit patterns with the sign cleared, finite magnitudes order as integers do, and infinity
// and not-a-number lie above them all: a maximum over integers, which the compiler vectorises,
// picks the same sample as one over the magnitudes.
float MeterEngine::computePeak (const float* samples, int numSamples) noexcept
{
    constexpr std::int32_t magnitudeBits = 0x7fffffff;
    constexpr std::int32_t infinityBits = 0x7f800000;
    std::int32_t peakBits = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        std::int32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        bits &= magnitudeBits;
        peakBits = std::max (peakBits, bits < infinityBits ? bits : 0);
    }

    float peak;
    std::memcpy (&peak, &peakBits, sizeof (peak));
    return peak;
}

MeterEngine::ChannelLevels MeterEngine::getChannelLevels (int channel) const noexcept
{
    if (! isChannel (channel))
        return {};

    const auto& state = channels[(size_t) channel];
    return { state.level.load(), state.peak.load(), state.holdRemaining.load(), state.clipLatched.load() };
}

} // namespace glow
