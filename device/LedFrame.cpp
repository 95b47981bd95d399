// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/LedFrame.h"

namespace glow
{

void LedFrame::setGrid (const Grid8x8& grid) noexcept
{
    currentGrid = grid;
}

void LedFrame::darkenAll() noexcept
{
    currentGrid = filledGrid (Color::off);
}

void LedFrame::invalidateSentState() noexcept
{
    sentGrid = filledGrid (Color::invalid);
}

//==============================================================================
int LedFrame::generateMidiOutput (juce::MidiBuffer& buffer, int samplePos)
{
    Payload payload;
    int entryCount = 0;
    int messageCount = 0;

    // An entry count of 0 stands for "no message open". The payload keeps its old bytes here,
    // because beginLedLighting clears it when the next entry arrives.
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

            addRgbEntry (payload, XYLayout::note (row, col), Color::toRGB (wanted));
            // Recorded as soon as the entry is written, so a second pass over the same picture
            // appends nothing. If the buffer never reaches the device, only invalidateSentState
            // brings these pads back.
            sent = wanted;

            // The 64 pads stay below the limit of 81, so a full redraw goes out through the flush
            // after the loops.
            if (++entryCount >= Midi::maxLedEntriesPerMessage)
                flush();
        }
    }

    flush();
    return messageCount;
}

} // namespace glow
