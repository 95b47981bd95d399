// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ModeTab.h"

#include "theme/Theme.h"

namespace glow
{
namespace
{
    constexpr int barHeight = 3;
} // namespace

ModeTab::ModeTab (LookAndFeel_Tarnwell& lnf, juce::String caption, juce::Colour accentColour)
    : lookAndFeel (lnf)
    , text (std::move (caption))
    , accent (accentColour)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The tab takes clicks itself, but child components would not.
    setInterceptsMouseClicks (true, false);
}

ModeTab::~ModeTab() = default;

void ModeTab::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;
    repaint();
}

void ModeTab::paint (juce::Graphics& g)
{
    // The whole area is filled first, so the accent bar disappears on the repaint that follows
    // deactivation.
    g.fillAll (theme::c (theme::paper));

    if (active)
    {
        g.setColour (accent);
        g.fillRect (0, 0, getWidth(), barHeight);
    }

    g.setFont (lookAndFeel.interFont (16.0f, 400).withExtraKerningFactor (0.08f));
    g.setColour (theme::c (active ? theme::ink : theme::mutedInk));
    // The bar's height is trimmed in both states, so the caption does not shift when the tab
    // becomes active.
    g.drawText (text.toUpperCase(), getLocalBounds().withTrimmedTop (barHeight), juce::Justification::centred, true);
}

void ModeTab::mouseDown (const juce::MouseEvent&)
{
    // Calling an empty std::function throws, hence the test. The press leaves the active flag
    // alone; the bar moves only once setActive() is called.
    if (onClick)
        onClick();
}
} // namespace glow
