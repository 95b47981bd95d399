// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ModeTab.h"
#include "tests/ui/PaintTestHelpers.h"
#include "theme/Theme.h"

#include <gtest/gtest.h>

using namespace glow;
using glow::test::pixelIs;

namespace
{
/** Counts the repaints of the component it is attached to (a visible component without a window
    still tells its cached image what to redraw). */
struct RepaintCounter : public juce::CachedComponentImage
{
    // Keeps a reference, so the test reads the count from its own variable although the component
    // owns this object.
    explicit RepaintCounter (int& counter)
        : count (counter)
    {
    }

    void paint (juce::Graphics&) override {}
    // Returning false tells JUCE that the request ends here and need not be passed on to a window.
    // A repaint of the whole component arrives here, one of a part in invalidate; both are counted
    // alike.
    bool invalidateAll() override
    {
        ++count;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return false;
    }
    void releaseResources() override {}

    int& count;
};
} // namespace

TEST (ModeTab, ActiveTabHasTheAccentBarAndInkText)
{
    LookAndFeel_Tarnwell lnf;
    ModeTab tab (lnf, "Audio meter", theme::c (theme::accent));
    tab.setBounds (0, 0, 200, 44);

    tab.setActive (true);
    const auto active = test::paintToImage (tab);
    // The bar fills rows 0 to 2 and reaches the last column; row 3 is already paper.
    EXPECT_TRUE (pixelIs (active, 100, 0, theme::accent));
    EXPECT_TRUE (pixelIs (active, 199, 2, theme::accent));
    EXPECT_TRUE (pixelIs (active, 100, 3, theme::paper));
    EXPECT_GT (test::countPixelsLike (active, theme::ink, 8), 0);

    tab.setActive (false);
    const auto inactive = test::paintToImage (tab);
    EXPECT_TRUE (pixelIs (inactive, 100, 0, theme::paper));
    EXPECT_TRUE (pixelIs (inactive, 100, 2, theme::paper));
    // The same ink count that was above zero for the active tab must drop to none, so the text
    // changes colour as well as the bar vanishing.
    EXPECT_EQ (test::countPixelsLike (inactive, theme::ink, 8), 0);
    EXPECT_GT (test::countPixelsLike (inactive, theme::mutedInk, 8), 0);
}

TEST (ModeTab, SetActiveRepaintsOnlyOnAChange)
{
    LookAndFeel_Tarnwell lnf;
    ModeTab tab (lnf, "MCU meter", theme::c (theme::ink));
    tab.setBounds (0, 0, 200, 44);
    // Components start out invisible, and JUCE drops repaint requests of invisible ones; without
    // this the count would stay at zero.
    tab.setVisible (true);

    int repaints = 0;
    tab.setCachedComponentImage (new RepaintCounter (repaints));
    // Installing the cached image can itself ask for a repaint, so the checks use the difference
    // from here.
    const int before = repaints;

    tab.setActive (true);
    tab.setActive (true);
    EXPECT_TRUE (tab.isActive());
    EXPECT_EQ (repaints - before, 1);

    tab.setActive (false);
    tab.setActive (false);
    EXPECT_FALSE (tab.isActive());
    // The total since the start: one for each real change, none for the two repeated calls.
    EXPECT_EQ (repaints - before, 2);
}

TEST (ModeTab, PressCallsOnClickWithoutChangingTheTab)
{
    LookAndFeel_Tarnwell lnf;
    ModeTab tab (lnf, "Audio meter", theme::c (theme::accent));
    tab.setBounds (0, 0, 200, 44);

    tab.mouseDown (test::pressAt (tab, { 10.0f, 10.0f })); // no callback: ignored

    int clicks = 0;
    tab.onClick = [&clicks]
    { ++clicks; };
    tab.mouseDown (test::pressAt (tab, { 10.0f, 10.0f }));
    EXPECT_EQ (clicks, 1);
    // A press only notifies; making the tab active is left to the owner, through setActive.
    EXPECT_FALSE (tab.isActive());
}
