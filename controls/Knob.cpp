// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Knob.h"

#include "theme/FontCompat.h"
#include "theme/Theme.h"

#include <cmath>

namespace glow
{
namespace
{
    constexpr float largeKnob = 60.0f; // from here on: slower drags, larger figures
    constexpr float readoutGap = 4.0f;
    constexpr float readoutBoxHeight = 22.0f;
    constexpr float strokeWidth = 2.0f;
} // namespace

Knob::Knob (LookAndFeel_Tarnwell& lnf, float diameter, juce::String caption, juce::String unit)
    : lookAndFeel (lnf)
    , size (diameter)
    , label (std::move (caption))
    , suffix (std::move (unit))
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setWantsKeyboardFocus (true);
    // Angles run clockwise from twelve o'clock, so the sweep goes from 210 to 480 degrees. The end
    // lies past a full turn to stay larger than the start, which lets paint() interpolate between
    // the two constants directly.
    setRotaryParameters (startAngle, endAngle, true);
    // The number is the drag distance in pixels that covers the whole range, so a larger one makes
    // the knob slower: 320 from a diameter of 60 up, 200 below.
    setMouseDragSensitivity (size >= largeKnob ? 320 : 200);
}

Knob::~Knob() = default;

int Knob::getPreferredWidth() const noexcept
{
    // A 60-pixel dial gives 68. A fractional diameter is rounded down before the margin is added.
    return (int) std::floor (size) + 8;
}

int Knob::getPreferredHeight() const noexcept
{
    // The sum is rounded down once, at the end: a captioned 60-pixel knob needs 18 + 60 + 4 + 22 =
    // 104 pixels. paint() stacks the same parts from the top, so a change here has to be made
    // there too.
    return (int) std::floor (getCaptionHeight() + size + readoutGap + readoutBoxHeight);
}

float Knob::getCaptionHeight() const noexcept
{
    return label.isNotEmpty() ? 18.0f : 0.0f;
}

float Knob::getReadoutHeight() const noexcept
{
    return size >= largeKnob ? 18.0f : 13.0f;
}

juce::String Knob::getReadoutValueText() const
{
    const auto decimals = getNumDecimalPlacesToDisplay();
    const auto value = getValue();
    // With zero decimals juce::String would fall back to its general number format, which can give
    // an exponent; rounding to an integer first avoids that, so 2.6 reads "3".
    return decimals > 0 ? juce::String (value, decimals) : juce::String (juce::roundToInt (value));
}

juce::AttributedString Knob::getReadout() const
{
    const auto valueHeight = getReadoutHeight();

    juce::AttributedString readout;
    readout.setJustification (juce::Justification::centred);
    readout.append (getReadoutValueText(), lookAndFeel.monoFont (valueHeight, 300), theme::c (theme::ink));

    if (suffix.isNotEmpty())
    {
        // The gap is set in JUCE's default font (14 pixels), whatever the figures' size; JUCE 7
        // would carry the figures' font on to text appended without one.
        readout.append ("  ", fontcompat::defaultFont(), juce::Colours::black);
        readout.append (suffix, lookAndFeel.interFont (valueHeight * 0.6f, 400), theme::c (theme::mutedInk));
    }

    return readout;
}

void Knob::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float top = b.getY() + getCaptionHeight();
    const float cx = b.getCentreX();
    const float cy = top + size / 2.0f;
    // The arc runs 5 pixels inside the dial area. Its 2-pixel stroke reaches 1 pixel further in,
    // which leaves 2 pixels clear before the face: for size 60 the radii are 25 and 22.
    const float arcR = size / 2.0f - 5.0f;
    const float faceR = size / 2.0f - 8.0f;

    g.setColour (theme::c (theme::knobFace));
    g.fillEllipse (cx - faceR, cy - faceR, faceR * 2.0f, faceR * 2.0f);

    // The proportion comes from the slider's own mapping, so the pointer follows any skew set on
    // the range.
    const auto proportion = (float) valueToProportionOfLength (getValue());
    const float angle = startAngle + proportion * (endAngle - startAngle);
    const juce::PathStrokeType stroke (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (cx, cy, arcR, arcR, 0.0f, startAngle, endAngle, true);
    g.setColour (theme::c (theme::rule));
    g.strokePath (track, stroke);

    // At the minimum only the track shows; the small tolerance, in radians, absorbs float rounding
    // in the angle.
    if (angle > startAngle + 0.001f)
    {
        juce::Path value;
        value.addCentredArc (cx, cy, arcR, arcR, 0.0f, startAngle, angle, true);
        g.setColour (theme::c (theme::accent));
        g.strokePath (value, stroke);
    }

    const float pointerLength = arcR - 9.0f;
    g.setColour (theme::c (theme::ink));
    // Zero is straight up and y grows downwards, hence sine for x and minus cosine for y. At the
    // start angle with size 60 the length is 16 and the tip lies about 8 left of and 14 below the
    // centre.
    g.drawLine (cx, cy, cx + std::sin (angle) * pointerLength, cy - std::cos (angle) * pointerLength, 1.5f);
    g.fillEllipse (cx - 2.5f, cy - 2.5f, 5.0f, 5.0f);

    if (label.isNotEmpty())
    {
        g.setFont (lookAndFeel.interFont (11.0f, 400).withExtraKerningFactor (0.1f));
        g.setColour (theme::c (theme::mutedInk));
        g.drawText (label.toUpperCase(), getLocalBounds().withHeight (14), juce::Justification::centred, true);
    }

    const juce::Rectangle<float> readoutArea { b.getX(), top + size + readoutGap, b.getWidth(), readoutBoxHeight };
    fontcompat::layoutText (getReadout(), readoutArea.getWidth()).draw (g, readoutArea);
}
} // namespace glow
