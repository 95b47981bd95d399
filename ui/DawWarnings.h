// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "theme/LookAndFeel_Tarnwell.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace glow
{
/** The sidebar's block in DAW mode: the WARNINGS heading, the note that a DAW may claim the
    Launchpad, the requirement of a virtual MIDI port, and the "MORE HELP" link that opens the
    Setup Guide. Message thread. */
class DawWarnings : public juce::Component
{
public:
    explicit DawWarnings (const LookAndFeel_Tarnwell& lookAndFeel);

    /** Draws the block into `area` and keeps the link's hit area. */
    void drawWarnings (juce::Graphics&, juce::Rectangle<int> area);

    /** The hit area of the "MORE HELP" link as last painted; empty before the first paint. */
    juce::Rectangle<float> getMoreHelpRect() const noexcept { return moreHelpRect; }

    /** Called when the link is clicked. */
    std::function<void()> onMoreHelp;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    const LookAndFeel_Tarnwell& lookAndFeel;
    juce::Rectangle<float> moreHelpRect;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DawWarnings)
};
} // namespace glow
