// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/LaunchpadProtocol.h"

#include <cstdint>

namespace glow
{

// The LED frame buffer of the 64 pads. Renderers hand it the wanted picture, whole (setGrid); an
// output pass compares it with the colours last put into an output message and sends only the pads
// that changed, all in one RGB LED-lighting SysEx message.
//
// Threading: no locks and no atomics; each instance is confined to one thread (the audio-meter
// frame to the audio thread, the DAW-meter frame to the message thread). The grid writes and the
// comparison never allocate; the only allocation an output pass may cause is the MidiBuffer
// growing to hold the message.
class LedFrame
{
public:
    LedFrame() = default;

    // Replaces the wanted picture as a whole.
    void setGrid (const Grid8x8& grid) noexcept;

    // The wanted picture: what the next output pass makes the device show.
    const Grid8x8& getCurrentGrid() const noexcept { return currentGrid; }

    // Darkens the wanted picture; what was sent is untouched, so pads already dark are not resent.
    void darkenAll() noexcept;

    // Marks every pad for resending, for when the device may not show what was sent (after a
    // takeover, which blanks every LED).
    void invalidateSentState() noexcept;

    // Appends one LED-lighting message with every changed pad (row by row from the top, left to
    // right) at samplePos and returns the number of messages appended: 0 when nothing changed.
    int generateMidiOutput (juce::MidiBuffer& buffer, int samplePos);

private:
    Grid8x8 currentGrid = filledGrid (Color::off);
    Grid8x8 sentGrid = filledGrid (Color::invalid); // Color::invalid: state on the device unknown

    static constexpr Grid8x8 filledGrid (std::uint8_t colour) noexcept
    {
        Grid8x8 grid {};

        for (auto& row : grid)
            for (auto& cell : row)
                cell = colour;

        return grid;
    }
};

} // namespace glow
