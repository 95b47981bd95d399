// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/LookAndFeel_Tarnwell.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace glow
{
/** The bar along the bottom of the panel with the choices that shape every meter, in both modes:
    "PEAK HOLD" and "CLIP", each a section label left of a selector. The selectors list their
    parameters' choices and follow them through attachments, both ways. A rule along the top
    separates the bar from the panel above; the two pairs sit side by side, centred.

    Message thread only. The look-and-feel and the parameters' state outlive the bar.
*/
class MeterOptions : public juce::Component
{
public:
    static constexpr int preferredHeight = 44;

    MeterOptions (const LookAndFeel_Tarnwell& lookAndFeel, juce::AudioProcessorValueTreeState& parameters);
    ~MeterOptions() override;

    juce::ComboBox& getPeakHoldBox() noexcept { return peakHoldBox; }
    juce::ComboBox& getClipBox() noexcept { return clipBox; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void addChoice (juce::Label& label, juce::ComboBox& box, const juce::RangedAudioParameter& parameter, const LookAndFeel_Tarnwell& lookAndFeel);

    juce::Label peakHoldLabel;
    juce::ComboBox peakHoldBox;
    juce::Label clipLabel;
    juce::ComboBox clipBox;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> peakHoldAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> clipAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterOptions)
};
} // namespace glow
