// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/MonoButton.h"

#include "theme/Theme.h"

namespace glow
{
namespace
{
    // A 14-pixel caption, a 2-pixel gap and an 8-pixel dot, centred vertically as one block.
    constexpr int captionHeight = 14;
    // The sum 14 + 2 + 8, written out by hand: it has to change with the caption height, the gap
    // or the dot size.
    constexpr int blockHeight = 24;
    constexpr int dotSize = 8;
    constexpr int dotTop = captionHeight + 2;
} // namespace

MonoButton::MonoButton (LookAndFeel_Tarnwell& lnf)
    : lookAndFeel (lnf)
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

MonoButton::~MonoButton() = default;

void MonoButton::paintButton (juce::Graphics& g, bool isHighlighted, bool)
{
    const auto b = getLocalBounds();

    if (isHighlighted)
    {
        g.setColour (theme::c (theme::hover));
        g.fillRoundedRectangle (b.toFloat(), 2.0f);
    }

    // In a button 40 pixels high the block starts at 8 and the dot spans 24 to 32. Below 24 pixels
    // the offset turns negative and the block overhangs the bounds.
    const int top = b.getY() + (b.getHeight() - blockHeight) / 2;

    const bool enabled = isEnabled();

    g.setFont (lookAndFeel.activeLabelFont());
    g.setColour (theme::c (enabled ? theme::accent : theme::rule));
    g.drawText ("MONO", b.getX(), top, b.getWidth(), captionHeight, juce::Justification::centred, true);

    const juce::Rectangle<float> dot ((float) (b.getCentreX() - dotSize / 2), (float) (top + dotTop), (float) dotSize, (float) dotSize);

    if (getToggleState())
    {
        g.setColour (theme::c (enabled ? theme::accent : theme::rule));
        g.fillEllipse (dot);
    }
    else
    {
        g.setColour (theme::c (enabled ? theme::mutedInk : theme::rule));
        // The stroke is centred on the outline, so the ring reaches 0.6 pixels beyond the filled
        // dot on every side.
        g.drawEllipse (dot, 1.2f);
    }
}

void MonoButton::enablementChanged()
{
    // The base class updates the button's state and repaints it, which brings in the grey colours;
    // the override adds only the pointer.
    juce::TextButton::enablementChanged();
    setMouseCursor (isEnabled() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}
} // namespace glow
