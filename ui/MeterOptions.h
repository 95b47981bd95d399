// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/ChoiceBox.h"
#include "theme/LookAndFeel_Tarnwell.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace glow
{
/** The bar along the bottom of the panel with the choices that shape every meter, in both modes:
    "PEAK HOLD" and "CLIP", each a section label left of a selector. The selectors list their
    parameters' choices and follow them both ways (see ChoiceBox). A rule along the top
    separates the bar from the panel above; the two pairs sit side by side, centred.

    Message thread only. The look-and-feel and the parameters outlive the bar.
*/
class MeterOptions : public juce::Component
{
public:
    static constexpr int preferredHeight = 44;

    MeterOptions (const LookAndFeel_Tarnwell& lookAndFeel, juce::AudioParameterChoice& peakHold, juce::AudioParameterChoice& clip);
    ~MeterOptions() override;

    juce::ComboBox& getPeakHoldBox() noexcept { return peakHoldBox; }
    juce::ComboBox& getClipBox() noexcept { return clipBox; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void addChoice (juce::Label& label, ChoiceBox& box, const juce::String& name, const LookAndFeel_Tarnwell& lookAndFeel);

    juce::Label peakHoldLabel;
    ChoiceBox peakHoldBox;
    juce::Label clipLabel;
    ChoiceBox clipBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterOptions)
};
} // namespace glow
