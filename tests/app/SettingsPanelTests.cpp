// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsPanel.h"

#include <gtest/gtest.h>

using namespace glow;

TEST (SettingsPanel, LayoutAndPaint)
{
    juce::AudioDeviceManager deviceManager;
    SettingsPanel panel (deviceManager);
    ASSERT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 500, 316));

    auto* selector = dynamic_cast<CleanDeviceSelector*> (panel.getChildComponent (0));
    ASSERT_NE (selector, nullptr);
    // The selector is placed 37 from the top and 14 from the sides; JUCE's selector then fits its
    // own height to the sections it shows.
    EXPECT_EQ (selector->getPosition(), juce::Point<int> (14, 37));
    EXPECT_EQ (selector->getWidth(), 472);

    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), false, 1.0f);
    EXPECT_EQ (image.getPixelAt (250, 36).getARGB(), 0xFFD4D2C8u); // the rule under the title
    EXPECT_EQ (image.getPixelAt (5, 20).getARGB(), 0xFFF5F3EEu);   // paper left of the title

    // The title's muted ink appears between the left margin and the rule, and nowhere left of it.
    auto inked = false;
    for (int x = 14; x < 150 && ! inked; ++x)
        for (int y = 8; y < 30 && ! inked; ++y)
            inked = image.getPixelAt (x, y).getARGB() != 0xFFF5F3EEu;
    EXPECT_TRUE (inked);
    for (int y = 0; y < 36; ++y)
        EXPECT_EQ (image.getPixelAt (13, y).getARGB(), 0xFFF5F3EEu) << y;
}
