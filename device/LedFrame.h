// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/LaunchpadProtocol.h"

#include <array>
#include <cstdint>

namespace glow
{

// The LED frame buffer. Renderers hand it the wanted picture, whole (setGrid) or a pad at a time;
// an output pass compares it with the colours last put into an output message and sends only the
// pads that changed, all in one RGB LED-lighting SysEx message. A throttle on the audio sample
// count decides when a pass is due.
//
// Threading: no locks and no atomics; each instance is confined to one thread (the audio-meter
// driver to the audio thread, the DAW-meter driver to the message thread). The grid writes, the
// throttle and the comparison never allocate; the only allocation an output pass may cause is the
// MidiBuffer growing to hold the message. The takeover and reset sequences build JUCE MIDI
// messages and belong on the message thread.
class LaunchpadDriver
{
public:
    LaunchpadDriver() = default;

    // Stores the layout and marks every pad for resending.
    void setLayout (LayoutMode newLayout) noexcept;

    // Clamped to 1..120 Hz; a rate that is not a number gives 1 Hz.
    void setUpdateRateHz (float hz) noexcept;

    // With the throttle off every shouldUpdate call answers true.
    void setThrottleEnabled (bool enabled) noexcept;

    // Cells outside the grid are ignored.
    void setCell (int row, int col, std::uint8_t colour) noexcept;

    // Replaces the wanted picture as a whole.
    void setGrid (const Grid8x8& grid) noexcept;

    // The wanted picture: what the next output pass makes the device show.
    const Grid8x8& getCurrentGrid() const noexcept { return currentGrid; }

    // Darkens the wanted picture; what was sent is untouched, so pads already dark are not resent.
    void clearAll() noexcept;

    // Marks every pad for resending, for when the device may not show what was sent.
    void invalidateSentState() noexcept;

    static std::uint8_t gridToNote (int row, int col) noexcept;

    // Appends one LED-lighting message with every changed pad (row by row from the top, left to
    // right) at samplePos and returns the number of messages appended: 0 when nothing changed.
    int generateMidiOutput (juce::MidiBuffer& buffer, int samplePos);

    // Programmer mode on, then all 80 LEDs black; every pad is then resent by the next pass.
    void generateFullTakeover (juce::MidiBuffer& buffer, int samplePos);

    // All 80 LEDs black, then Live mode; both grids end dark.
    void generateReset (juce::MidiBuffer& buffer, int samplePos);

    // Whether an output pass is due after a block of numSamples samples, at the update rate.
    bool shouldUpdate (double sampleRate, int numSamples) noexcept;

    // The colours last put into an output message; Color::Invalid where the device's state is
    // unknown.
    const Grid8x8& getSentGrid() const noexcept { return sentGrid; }

    float getUpdateRateHz() const noexcept { return updateRateHz; }

private:
    LayoutMode layout = LayoutMode::Programmer;
    float updateRateHz = 30.0f;
    bool throttleEnabled = true;
    Grid8x8 currentGrid = filledGrid (Color::Off);
    Grid8x8 sentGrid = filledGrid (Color::Invalid); // Color::Invalid: state on the device unknown
    double sampleAccumulator = 0.0;
    double samplesPerUpdate = 0.0;

    static constexpr Grid8x8 filledGrid (std::uint8_t colour) noexcept
    {
        Grid8x8 grid {};

        for (auto& row : grid)
            for (auto& cell : row)
                cell = colour;

        return grid;
    }

    static bool isInGrid (int row, int col) noexcept { return row >= 0 && row < 8 && col >= 0 && col < 8; }
};

} // namespace glow
