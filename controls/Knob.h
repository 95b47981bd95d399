// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "theme/LookAndFeel_Tarnwell.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace glow
{
/** A rotary slider with its own dial and a value readout below it, and an optional caption
    above. It turns from seven o'clock to five o'clock (270 degrees), stops at both ends and is
    changed by vertical drags.

    Message thread only. The look-and-feel is the owner's and must outlive the knob.
*/
class Knob : public juce::Slider
{
public:
    /** size: diameter of the dial area in pixels. label: caption above the dial, empty for
        none. suffix: unit drawn after the value, e.g. "dB", empty for none. */
    Knob (LookAndFeel_Tarnwell& lookAndFeel, float size, juce::String label, juce::String suffix);
    ~Knob() override;

    /** The dial's width plus a margin of 4 pixels on each side. */
    int getPreferredWidth() const noexcept;

    /** Caption (18 when there is one), dial, a gap of 4 and the 22-pixel readout. */
    int getPreferredHeight() const noexcept;

    void paint (juce::Graphics&) override;

    /** The value as the readout shows it: the slider's decimal places, never an exponent. */
    juce::String getReadoutValueText() const;

    /** Height of the readout's figures: 18 on large knobs (60 pixels and more), 13 on small. */
    float getReadoutHeight() const noexcept;

    /** The readout below the dial: the value in DM Mono Light and ink, then, with a suffix, two
        spaces and the suffix in smaller grey Inter. */
    juce::AttributedString getReadout() const;

    static constexpr float startAngle = juce::MathConstants<float>::pi * 7.0f / 6.0f;
    static constexpr float endAngle = juce::MathConstants<float>::pi * 8.0f / 3.0f;

private:
    float getCaptionHeight() const noexcept;

    LookAndFeel_Tarnwell& lookAndFeel;
    float size;
    juce::String label;
    juce::String suffix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace glow
