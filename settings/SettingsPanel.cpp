// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsPanel.h"

#include "theme/Theme.h"

namespace glow
{

namespace
{
    // Draws a title strip with a rule beneath it and gives the remaining area to the device
    // selector, all in a look-and-feel the panel owns.
    constexpr int titleHeight = 36;
    constexpr int margin = 14;
} // namespace

SettingsPanel::SettingsPanel (juce::AudioDeviceManager& deviceManager, int maxInputChannels)
    : selector (deviceManager, maxInputChannels)
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (selector);
    setSize (width, height);
}

SettingsPanel::~SettingsPanel()
{
    // The component must let go of lookAndFeel before that member is destroyed.
    setLookAndFeel (nullptr);
}

void SettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (theme::c (theme::paper));

    g.setFont (lookAndFeel.interFont (12.0f, 400).withExtraKerningFactor (0.1f));
    g.setColour (theme::c (theme::mutedInk));
    g.drawText ("AUDIO SETTINGS", margin, 0, getWidth() - 2 * margin, titleHeight, juce::Justification::centredLeft, true);

    g.setColour (theme::c (theme::rule));
    g.fillRect (0, titleHeight, getWidth(), 1);
}

void SettingsPanel::resized()
{
    // The extra 1 is the rule's height. At 500 by 316 the selector gets x 14, y 37, width 472,
    // height 265.
    selector.setBounds (getLocalBounds().withTrimmedTop (titleHeight + 1).reduced (margin, 0).withTrimmedBottom (margin));
}

} // namespace glow
