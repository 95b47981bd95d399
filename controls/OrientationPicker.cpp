// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/OrientationPicker.h"

#include "theme/Theme.h"

#include <algorithm>

namespace glow
{
namespace
{
    constexpr float arrowSize = 9.0f;
    constexpr float arrowCornerRadius = 1.05f;

    /** Arrow direction (0 up, 1 right, 2 down, 3 left) of each slot of each edge's cluster; each
        cluster is the one before turned a quarter turn clockwise. */
    constexpr int arrowDirs[4][4] = {
        { 0, 2, 3, 1 },
        { 1, 3, 0, 2 },
        { 3, 1, 0, 2 },
        { 0, 2, 1, 3 },
    };

    /** Each arrow sits 1.5 pixels towards its tip, by direction. */
    constexpr float nudgeX[4] = { 0.0f, 1.5f, 0.0f, -1.5f };
    // Screen y grows downwards, so the up arrow's nudge is negative.
    constexpr float nudgeY[4] = { -1.5f, 0.0f, 1.5f, 0.0f };
} // namespace

juce::Point<float> unitVec (juce::Point<float> from, juce::Point<float> to)
{
    const auto delta = to - from;
    const float length = delta.getDistanceFromOrigin();
    // The test prevents a division by zero when the points coincide.
    return length > 0.0f ? delta / length : juce::Point<float>();
}

juce::Path makeArrowPath (float cx, float cy, float w, float h, int direction, float r)
{
    using P = juce::Point<float>;
    // In each direction the corners run counter-clockwise on screen from the tip, so the four
    // cases are quarter turns of one shape. w is measured across the direction and h along it: for
    // an up arrow at the origin with both 9, the tip is (0, -4.5) and the base corners are (-4.5,
    // 4.5) and (4.5, 4.5).
    P tip, b1, b2;

    switch (direction)
    {
        case 0:
            tip = { cx, cy - h / 2 }, b1 = { cx - w / 2, cy + h / 2 }, b2 = { cx + w / 2, cy + h / 2 };
            break;
        case 1:
            tip = { cx + h / 2, cy }, b1 = { cx - h / 2, cy - w / 2 }, b2 = { cx - h / 2, cy + w / 2 };
            break;
        case 2:
            tip = { cx, cy + h / 2 }, b1 = { cx + w / 2, cy - h / 2 }, b2 = { cx - w / 2, cy - h / 2 };
            break;
        case 3:
            tip = { cx - h / 2, cy }, b1 = { cx + h / 2, cy + w / 2 }, b2 = { cx + h / 2, cy - w / 2 };
            break;
        default:
            return {};
    }

    juce::Path path;
    // Starting just past the tip, on the side towards b1, is what lets the last rounded corner,
    // the tip's own, end exactly where the path began.
    path.startNewSubPath (tip + unitVec (tip, b1) * r);

    const auto roundCorner = [&path, r] (P corner, P previous, P next)
    {
        path.lineTo (corner + unitVec (corner, previous) * r);
        // The corner is the curve's control point: the outline leaves the straight side r before
        // it and joins the next side r after it. r has to stay below half the shortest side, or
        // neighbouring cuts overlap.
        path.quadraticTo (corner, corner + unitVec (corner, next) * r);
    };

    roundCorner (b1, tip, b2);
    roundCorner (b2, b1, tip);
    roundCorner (tip, b2, b1);
    path.closeSubPath();
    return path;
}

//==============================================================================
OrientationPicker::OrientationPicker()
{
    setOpaque (false);
}

void OrientationPicker::setGridArea (juce::Rectangle<int> area)
{
    gridArea = area;
    // The hit areas follow the new grid only when this repaint is carried out, because
    // drawArrowClusters() computes them.
    repaint();
}

bool OrientationPicker::setOrientation (Orientation newOrientation)
{
    if (newOrientation == orientation)
        return false;

    // onChoose is not called from here, so an owner can call this from its onChoose handler
    // without a loop.
    orientation = newOrientation;
    repaint();
    return true;
}

void OrientationPicker::paint (juce::Graphics& g)
{
    drawArrowClusters (g, getLocalBounds().toFloat(), gridArea.toFloat());
}

void OrientationPicker::drawArrowClusters (juce::Graphics& g, juce::Rectangle<float> outer, juce::Rectangle<float> grid)
{
    // Cells are whole pixels and the remainder is split evenly: a grid 330 pixels wide gives cells
    // of 41, and gx starts 1 pixel in.
    const int cell = std::min ((int) grid.getWidth() / 8, (int) grid.getHeight() / 8);
    const float gx = ((float) ((int) grid.getWidth() - 8 * cell)) * 0.5f + grid.getX();
    const float gy = ((float) ((int) grid.getHeight() - 8 * cell)) * 0.5f + grid.getY();
    const auto fcell = (float) cell;

    // Each cluster is centred two cells from a grid corner, so it spans half an edge: top over the
    // left four columns, right beside the upper four rows, bottom under the right four columns,
    // left beside the lower four rows. Across the edge it sits midway between grid and outer
    // bounds.
    const juce::Point<float> centres[4] = {
        { gx + 2 * fcell, (outer.getY() + grid.getY()) * 0.5f },
        { (grid.getRight() + outer.getRight()) * 0.5f, gy + 2 * fcell },
        { gx + 6 * fcell, (grid.getBottom() + outer.getBottom()) * 0.5f },
        { (outer.getX() + grid.getX()) * 0.5f, gy + 6 * fcell },
    };

    // Three cells separate the first and last slot centres; the 9 adds half an arrow at each end
    // and matches arrowSize.
    const float span = 3.0f * fcell + 9.0f;
    const float thick = 9.0f;

    for (int e = 0; e < 4; ++e)
    {
        const bool selected = edgeToOrientation[(size_t) e] == orientation;
        const bool horizontal = (e == 0 || e == 2);
        const float cx = centres[e].x;
        const float cy = centres[e].y;

        // With 40-pixel cells the span is 129, so a horizontal cluster's hit area is 139 by 27.
        // Until the first paint the areas are empty and no click hits.
        arrowHitRects[(size_t) e] = horizontal
                                        ? juce::Rectangle<float> (cx - span / 2 - 5, cy - thick / 2 - 9, span + 10, thick + 18)
                                        : juce::Rectangle<float> (cx - thick / 2 - 9, cy - span / 2 - 5, thick + 18, span + 10);

        juce::Point<float> slots[4];
        for (int i = 0; i < 4; ++i)
        {
            // The offsets are -1.5, -0.5, 0.5 and 1.5 cells, which lines each arrow up with the
            // middle of a grid column or row.
            const float t = ((float) i - 1.5f) * fcell;
            slots[i] = horizontal ? juce::Point<float> (cx + t, cy) : juce::Point<float> (cx, cy + t);
        }

        if (selected)
        {
            // Squares of 85 percent leave gaps between them: 34 pixels in a 40-pixel cell. They
            // are filled before the arrows, which would otherwise be covered.
            const float size = 0.85f * fcell;
            g.setColour (theme::c (theme::accent));
            for (const auto& slot : slots)
                g.fillRoundedRectangle (juce::Rectangle<float> (size, size).withCentre (slot), 0.085f * size);
        }

        g.setColour (theme::c (selected ? theme::paper : theme::rule));
        for (int i = 0; i < 4; ++i)
        {
            const int d = arrowDirs[e][i];
            g.fillPath (makeArrowPath (slots[i].x + nudgeX[d], slots[i].y + nudgeY[d], arrowSize, arrowSize, d, arrowCornerRadius));
        }
    }
}

//==============================================================================
int OrientationPicker::edgeAt (juce::Point<float> position) const
{
    // Should two hit areas overlap, the lower edge number wins.
    for (int edge = 0; edge < 4; ++edge)
        if (arrowHitRects[(size_t) edge].contains (position))
            return edge;

    return -1;
}

void OrientationPicker::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (edgeAt (e.position) >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void OrientationPicker::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void OrientationPicker::mouseUp (const juce::MouseEvent& e)
{
    // Only the release position counts, so dragging off a cluster before letting go cancels the
    // choice.
    const auto edge = edgeAt (e.position);

    // The stored orientation is left alone here; the green squares move once setOrientation() is
    // called.
    if (edge >= 0 && onChoose != nullptr)
        onChoose (edgeToOrientation[(size_t) edge]);
}
} // namespace glow
