// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/PadPreview.h"

#include "theme/Theme.h"

#include <algorithm>

namespace glow
{
namespace
{
    /** The largest square of eight by eight whole cells, centred in `area`. */
    juce::Rectangle<int> padGridIn (juce::Rectangle<int> area)
    {
        // Dividing before taking the minimum keeps cells whole: an area of 330 by 300 gives
        // min(41, 37) = 37, a grid of 296, placed 17 from the left and 2 from the top.
        const int size = 8 * std::min (area.getWidth() / 8, area.getHeight() / 8);
        return { area.getX() + (area.getWidth() - size) / 2, area.getY() + (area.getHeight() - size) / 2, size, size };
    }
} // namespace

PadPreview::PadPreview()
{
    setInterceptsMouseClicks (true, false);
}

bool PadPreview::showPads (const Grid8x8& newPads)
{
    auto changed = false;

    for (int r = 0; r < 8; ++r)
    {
        for (int c = 0; c < 8; ++c)
        {
            if (newPads[(size_t) r][(size_t) c] != pads[(size_t) r][(size_t) c])
            {
                repaint (getPadArea (r, c));
                changed = true;
            }
        }
    }

    // The copy is made after the loop because the comparison needs the old pads. The repaints are
    // only requested there, so painting later reads the new ones.
    pads = newPads;
    return changed;
}

juce::Rectangle<int> PadPreview::getPadArea (int row, int col) const
{
    // paint() passes the same reduced bounds, so the repainted areas match where the pads are
    // drawn.
    const auto grid = padGridIn (getLocalBounds().reduced (rim));
    const int cell = grid.getWidth() / 8;

    // The glow reaches one pixel beyond the cell on every side.
    return juce::Rectangle<int> (grid.getX() + col * cell, grid.getY() + row * cell, cell, cell).expanded (1);
}

int PadPreview::columnAt (juce::Point<float> position) const
{
    const auto grid = padGridIn (getLocalBounds().reduced (rim));

    // A component too small for one-pixel cells has an empty grid; returning here also avoids
    // dividing by a cell size of zero below.
    if (grid.isEmpty() || ! grid.toFloat().contains (position))
        return -1;

    const int cell = grid.getWidth() / 8;
    // With the grid at x = 2 and cells of 40, x = 125 gives 123 / 40 = 3.07, column 3. The limit
    // keeps float rounding at the right edge from giving 8.
    return juce::jlimit (0, 7, (int) ((position.x - (float) grid.getX()) / (float) cell));
}

// A press, not a release: a pad of the device acts when it is pressed too.
void PadPreview::mouseDown (const juce::MouseEvent& e)
{
    const int column = columnAt (e.position);

    if (column >= 0 && onColumnPress != nullptr)
        onColumnPress (column);
}

void PadPreview::paint (juce::Graphics& g)
{
    drawPads (g, getLocalBounds().reduced (rim), pads);
}

void PadPreview::drawPads (juce::Graphics& g, juce::Rectangle<int> area, const Grid8x8& pads)
{
    const auto grid = padGridIn (area);
    const int size = grid.getWidth();
    const int cell = size / 8;
    const int gx = grid.getX();
    const int gy = grid.getY();

    g.setColour (theme::c (theme::ink));
    // The 2-pixel overhang equals rim, which paint() takes off the bounds first; otherwise the
    // backplate would be clipped.
    g.fillRoundedRectangle ((float) (gx - 2), (float) (gy - 2), (float) (size + 4), (float) (size + 4), 5.0f);

    const auto paintPad = [&g, gx, gy, cell] (int r, int c, std::uint8_t b)
    {
        const auto x = (float) (gx + c * cell);
        const auto y = (float) (gy + r * cell);
        const auto fcell = (float) cell;
        const auto colour = Color::toScreenColour (b);

        g.setColour (colour);
        // One pixel is left free on each side, so neighbouring pads are 2 pixels apart.
        g.fillRoundedRectangle (x + 1, y + 1, fcell - 2, fcell - 2, 2.0f);

        if (b != 0)
        {
            g.setColour (colour.withAlpha (0.15f));
            // The glow reaches 1 pixel into the neighbouring cells, which is just their free
            // margin, so it does not tint the neighbours' faces whatever the drawing order.
            g.fillRoundedRectangle (x - 1, y - 1, fcell + 2, fcell + 2, 3.0f);
        }
    };

    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            paintPad (r, c, pads[(size_t) r][(size_t) c]);
}
} // namespace glow
