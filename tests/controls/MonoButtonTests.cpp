// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/MonoButton.h"
#include "tests/ui/PaintTestHelpers.h"
#include "theme/Theme.h"

#include <gtest/gtest.h>

using namespace glow;
using glow::test::pixelIs;

namespace
{
// Calls paintButton directly, so the hover state is an argument and needs no real mouse. The
// pressed state is always passed as false. Areas the button leaves unpainted read as 0x00000000.
juce::Image paintButton (MonoButton& button, bool highlighted)
{
    return test::paintToImage (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g)
                               { button.paintButton (g, highlighted, false); });
}
} // namespace

TEST (MonoButton, TogglesOnClickAndDrawsAFilledDotWhenOn)
{
    LookAndFeel_Tarnwell lnf;
    MonoButton button (lnf);
    button.setButtonText ("Mono Sum");
    button.setBounds (0, 0, 100, 40);

    EXPECT_TRUE (button.getClickingTogglesState());

    // The 24-pixel block starts at y = 8: caption rows 8..21, dot square (46, 24, 8, 8).
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = paintButton (button, false);
    // The dot square spans x 46 to 53 and y 24 to 31, so these two pixels lie on either side of
    // its centre. The pixel at (2, 2) shows that no background is drawn without hover.
    EXPECT_TRUE (pixelIs (on, 49, 27, theme::accent));
    EXPECT_TRUE (pixelIs (on, 50, 28, theme::accent));
    EXPECT_TRUE (pixelIs (on, 2, 2, 0x00000000));

    button.setToggleState (false, juce::dontSendNotification);
    const auto off = paintButton (button, false);
    EXPECT_TRUE (pixelIs (off, 49, 27, 0x00000000)); // a ring: empty inside
    // Clipped to the dot, because the caption is green in both states and would spoil the accent
    // count.
    const auto ring = off.getClippedImage ({ 46, 24, 8, 8 });
    EXPECT_GT (test::countPixelsLike (ring, theme::mutedInk), 0);
    EXPECT_EQ (test::countPixelsLike (ring, theme::accent), 0);
}

TEST (MonoButton, CaptionIsAlwaysGreenAndTheButtonTextIsNotDrawn)
{
    LookAndFeel_Tarnwell lnf;
    MonoButton button (lnf);
    button.setButtonText ("Mono Sum");
    button.setBounds (0, 0, 100, 40);

    for (bool state : { false, true })
    {
        button.setToggleState (state, juce::dontSendNotification);
        const auto image = paintButton (button, false);
        // Rows 8 to 21 end above the dot, which starts at row 24, so green found here belongs to
        // the caption even when the button is on. The next check keeps the caption from spilling
        // into the rows above.
        EXPECT_GT (test::countPixelsLike (image.getClippedImage ({ 0, 8, 100, 14 }), theme::accent), 0);
        EXPECT_EQ (test::countPixelsLike (image.getClippedImage ({ 0, 0, 100, 8 }), theme::accent), 0);
        EXPECT_EQ (test::countPixelsLike (image, theme::ink), 0);
    }
}

TEST (MonoButton, HoverAddsTheLightRoundedBackground)
{
    LookAndFeel_Tarnwell lnf;
    MonoButton button (lnf);
    button.setBounds (0, 0, 100, 40);

    // (5, 5) is far enough in to clear the rounded corner, and x = 99 is the last column, so the
    // background has to span the full width.
    EXPECT_TRUE (pixelIs (paintButton (button, true), 5, 5, theme::hover));
    EXPECT_TRUE (pixelIs (paintButton (button, true), 99, 20, theme::hover));
    EXPECT_TRUE (pixelIs (paintButton (button, false), 5, 5, 0x00000000));
}

TEST (MonoButton, DisabledItIsDrawnInTheRulesGreyWithThePlainPointer)
{
    LookAndFeel_Tarnwell lnf;
    MonoButton button (lnf);
    button.setBounds (0, 0, 100, 40);
    button.setEnabled (false);
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor::NormalCursor);

    for (bool state : { false, true })
    {
        button.setToggleState (state, juce::dontSendNotification);
        const auto image = paintButton (button, false);
        // Counted over the whole image: neither the caption's green nor the ring's muted ink may
        // survive in either state.
        EXPECT_EQ (test::countPixelsLike (image, theme::accent), 0) << state;
        EXPECT_EQ (test::countPixelsLike (image, theme::mutedInk), 0) << state;
        EXPECT_GT (test::countPixelsLike (image.getClippedImage ({ 0, 8, 100, 14 }), theme::rule, 8), 0) << state;
        // The centre pixel is grey only when the dot is filled, so the toggle state stays readable
        // while the button is disabled.
        EXPECT_EQ ((bool) test::pixelIs (image, 49, 27, theme::rule), state) << state; // filled, or a ring
    }

    // The cursor has to follow each change of the enabled state, not just the first one.
    button.setEnabled (true);
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor::PointingHandCursor);
}
