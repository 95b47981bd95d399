// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MeterOptions.h"

#include "theme/TextHelpers.h"
#include "theme/Theme.h"
#include "ui/DevicePicker.h"

#include <cmath>

namespace glow
{
namespace
{
    constexpr int boxWidth = 128;
    constexpr int boxHeight = DevicePicker::boxHeight;
    constexpr int labelGap = 8;   // between a label and its selector
    constexpr int pairGap = 32;   // between the two pairs
    constexpr int labelSlack = 2; // the label's text is measured; this keeps its last letter whole

    int labelWidth (const juce::Label& label)
    {
        return (int) std::ceil (stringWidth (label.getFont(), label.getText())) + labelSlack;
    }
} // namespace

MeterOptions::MeterOptions (const LookAndFeel_Tarnwell& lookAndFeel, juce::AudioParameterChoice& peakHold, juce::AudioParameterChoice& clip)
    : peakHoldBox (peakHold)
    , clipBox (clip)
{
    addChoice (peakHoldLabel, peakHoldBox, peakHold.getName (64), lookAndFeel);
    addChoice (clipLabel, clipBox, clip.getName (64), lookAndFeel);

    peakHoldLabel.setComponentID ("peakHoldLabel");
    peakHoldBox.setComponentID ("peakHoldBox");
    clipLabel.setComponentID ("clipLabel");
    clipBox.setComponentID ("clipBox");
}

MeterOptions::~MeterOptions() = default;

// The label wears the style of the sidebar's labels in the mode shown: these choices always apply.
void MeterOptions::addChoice (juce::Label& label, ChoiceBox& box, const juce::String& name, const LookAndFeel_Tarnwell& lookAndFeel)
{
    LookAndFeel_Tarnwell::styleSectionLabel (label, name);
    lookAndFeel.styleActiveLabel (label);
    label.setJustificationType (juce::Justification::centredRight);
    label.setBorderSize ({});
    addAndMakeVisible (label);

    addAndMakeVisible (box);
}

void MeterOptions::paint (juce::Graphics& g)
{
    g.setColour (theme::c (theme::rule));
    g.fillRect (0, 0, getWidth(), 1);
}

void MeterOptions::resized()
{
    const int peakHoldWidth = labelWidth (peakHoldLabel);
    const int clipWidth = labelWidth (clipLabel);
    const int total = peakHoldWidth + labelGap + boxWidth + pairGap + clipWidth + labelGap + boxWidth;

    // Below the rule, the pairs are centred both ways.
    auto row = getLocalBounds().withTrimmedTop (1);
    row = row.withSizeKeepingCentre (total, boxHeight);

    peakHoldLabel.setBounds (row.removeFromLeft (peakHoldWidth));
    row.removeFromLeft (labelGap);
    peakHoldBox.setBounds (row.removeFromLeft (boxWidth));
    row.removeFromLeft (pairGap);
    clipLabel.setBounds (row.removeFromLeft (clipWidth));
    row.removeFromLeft (labelGap);
    clipBox.setBounds (row.removeFromLeft (boxWidth));
}
} // namespace glow
