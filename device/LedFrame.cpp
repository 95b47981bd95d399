// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/LaunchpadDriver.h"

#include <algorithm>

namespace glow
{

namespace
{
    constexpr float kMinUpdateRateHz = 1.0f;
    constexpr float kMaxUpdateRateHz = 120.0f;
    const Color::Rgb kBlack {};
} // namespace

//==============================================================================
void LaunchpadDriver::setLayout (LayoutMode newLayout) noexcept
{
    layout = newLayout;
    invalidateSentState();
}

void LaunchpadDriver::setUpdateRateHz (float hz) noexcept
{
    // In this order std::min passes NaN through and std::max turns it into the lower bound.
    updateRateHz = std::max (kMinUpdateRateHz, std::min (hz, kMaxUpdateRateHz));
}

void LaunchpadDriver::setThrottleEnabled (bool enabled) noexcept
{
    throttleEnabled = enabled;
}

//==============================================================================
void LaunchpadDriver::setCell (int row, int col, std::uint8_t colour) noexcept
{
    if (isInGrid (row, col))
        currentGrid[(size_t) row][(size_t) col] = colour;
}

void LaunchpadDriver::setGrid (const Grid8x8& grid) noexcept
{
    currentGrid = grid;
}

void LaunchpadDriver::clearAll() noexcept
{
    currentGrid = filledGrid (Color::Off);
}

void LaunchpadDriver::invalidateSentState() noexcept
{
    sentGrid = filledGrid (Color::Invalid);
}

std::uint8_t LaunchpadDriver::gridToNote (int row, int col) noexcept
{
    return XYLayout::note (row, col);
}

//==============================================================================
int LaunchpadDriver::generateMidiOutput (juce::MidiBuffer& buffer, int samplePos)
{
    Payload payload;
    int entryCount = 0;
    int messageCount = 0;

    const auto flush = [&]
    {
        if (entryCount == 0)
            return;

        addSysEx (buffer, payload, samplePos);
        ++messageCount;
        entryCount = 0;
    };

    for (int row = 0; row < 8; ++row)
    {
        for (int col = 0; col < 8; ++col)
        {
            const auto wanted = currentGrid[(size_t) row][(size_t) col];
            auto& sent = sentGrid[(size_t) row][(size_t) col];

            if (wanted == sent)
                continue;

            if (entryCount == 0)
                beginLedLighting (payload);

            addRgbEntry (payload, gridToNote (row, col), Color::toRGB (wanted));
            sent = wanted;

            if (++entryCount >= Midi::MaxLedEntriesPerMessage)
                flush();
        }
    }

    flush();
    return messageCount;
}

void LaunchpadDriver::generateFullTakeover (juce::MidiBuffer& buffer, int samplePos)
{
    buffer.addEvent (progModeMessage (Midi::ProgrammerMode), samplePos);
    buffer.addEvent (surfaceFillMessage (kBlack), samplePos);
    invalidateSentState();
}

void LaunchpadDriver::generateReset (juce::MidiBuffer& buffer, int samplePos)
{
    buffer.addEvent (surfaceFillMessage (kBlack), samplePos);
    buffer.addEvent (progModeMessage (Midi::LiveMode), samplePos);
    sentGrid = filledGrid (Color::Off);
    clearAll();
}

//==============================================================================
bool LaunchpadDriver::shouldUpdate (double sampleRate, int numSamples) noexcept
{
    if (! throttleEnabled)
        return true;

    samplesPerUpdate = sampleRate / (double) updateRateHz;
    sampleAccumulator += numSamples;

    if (sampleAccumulator >= samplesPerUpdate)
    {
        sampleAccumulator -= samplesPerUpdate;
        return true;
    }

    return false;
}

} // namespace glow
