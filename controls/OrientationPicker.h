// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/Orientation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace glow
{
/** The four arrow clusters around the pad preview, one per edge a meter can grow from; the
    cluster of the current orientation sits on green squares. It covers the panel's content area
    and draws around the grid area it is given; a click in a cluster's hit area chooses it.
    Message thread. */
class OrientationPicker : public juce::Component
{
public:
    /** The orientation each cluster stands for, by edge (0 top, 1 right, 2 bottom, 3 left);
        drawing and clicking use the same table. */
    static constexpr std::array<Orientation, 4> edgeToOrientation {
        Orientation::bottomToTop,
        Orientation::rightToLeft,
        Orientation::topToBottom,
        Orientation::leftToRight,
    };

    OrientationPicker();

    /** The grid the clusters surround, in this component's coordinates. */
    void setGridArea (juce::Rectangle<int> area);

    /** Repaints when the orientation changed; true when it did. */
    bool setOrientation (Orientation orientation);
    Orientation getOrientation() const noexcept { return orientation; }

    /** The hit area of an arrow cluster (edge 0..3) as last painted. */
    juce::Rectangle<float> getArrowHitRect (int edge) const noexcept { return arrowHitRects[(size_t) edge]; }

    /** Called with the orientation of a clicked cluster. */
    std::function<void (Orientation)> onChoose;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    /** Draws the clusters around `grid` within `outer`, and keeps their hit areas. */
    void drawArrowClusters (juce::Graphics&, juce::Rectangle<float> outer, juce::Rectangle<float> grid);
    int edgeAt (juce::Point<float> position) const;

    juce::Rectangle<int> gridArea;
    Orientation orientation = Orientation::bottomToTop;
    std::array<juce::Rectangle<float>, 4> arrowHitRects;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrientationPicker)
};

/** A triangle with rounded corners, centred on (cx, cy), pointing in a direction (0 up, 1 right,
    2 down, 3 left; any other gives an empty path). w is the base, h the depth from base to tip. */
juce::Path makeArrowPath (float cx, float cy, float w, float h, int direction, float cornerRadius);

/** The unit vector from one point towards another; zero when they coincide. */
juce::Point<float> unitVec (juce::Point<float> from, juce::Point<float> to);
} // namespace glow
