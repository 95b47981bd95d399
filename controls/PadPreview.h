// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/LaunchpadProtocol.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace glow
{
/** The live picture of the 64 pads, upright: square pads with rounded corners on an ink backplate,
    lit pads with a faint glow of their colour. Its bounds are the grid area grown by the
    backplate's rim; the pads are centred in it. It shows the pads it was last given and repaints
    only the pads that changed, each with the pixel its glow reaches beyond it. A mouse press on
    a pad reports the pad's column; a press on the rim reports nothing. Message thread. */
class PadPreview : public juce::Component
{
public:
    /** How far the backplate reaches beyond the grid area. */
    static constexpr int rim = 2;

    PadPreview();

    /** Repaints the pads that changed; true when any did. */
    bool showPads (const Grid8x8& pads);

    /** Where pad (row, col) and its glow are drawn, in this component's coordinates. */
    juce::Rectangle<int> getPadArea (int row, int col) const;

    /** The column (0..7, left to right) of the pad under a point of this component, the gaps
        between pads included; -1 outside the pads. */
    int columnAt (juce::Point<float> position) const;

    /** Called with the column of a pad the mouse presses; may be empty. */
    std::function<void (int column)> onColumnPress;

    /** Draws the backplate and the given pads centred in `area`. */
    static void drawPads (juce::Graphics&, juce::Rectangle<int> area, const Grid8x8& pads);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    Grid8x8 pads {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadPreview)
};
} // namespace glow
