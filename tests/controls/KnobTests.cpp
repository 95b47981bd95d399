// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Knob.h"
#include "tests/ui/PaintTestHelpers.h"
#include "theme/Theme.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace glow;
using glow::test::pixelIs;

namespace
{
// Joins family and style, so a check such as "DM Mono Light" covers both at once; two weights of
// one family would otherwise compare equal.
std::string faceOf (const juce::Font& font)
{
    return (font.getTypefaceName() + " " + font.getTypefaceStyle()).toStdString();
}
} // namespace

// The expected sizes are the dial size plus 8 across and plus 26 down, with the fraction dropped:
// 59.5 gives 67 (from 67.5) and 85 (from 85.5). A caption adds 18 to the height alone, so 85
// becomes 103; an empty label reserves no room.
TEST (Knob, PreferredSizeMakesRoomForCaptionDialAndReadout)
{
    LookAndFeel_Tarnwell lnf;

    struct Case
    {
        float size;
        const char* label;
        int width, height;
    };
    const Case cases[] = {
        { 96.0f, "", 104, 122 },
        { 96.0f, "Boost", 104, 140 },
        { 59.5f, "", 67, 85 },
        { 59.5f, "Gain", 67, 103 },
    };

    for (const auto& c : cases)
    {
        Knob knob (lnf, c.size, c.label, "dB");
        EXPECT_EQ (knob.getPreferredWidth(), c.width) << c.size << " '" << c.label << "'";
        EXPECT_EQ (knob.getPreferredHeight(), c.height) << c.size << " '" << c.label << "'";
    }
}

// JUCE's drag sensitivity is the number of pixels dragged to cross the whole range, so the higher
// figure, 320, is the slower knob.
TEST (Knob, LargeKnobsDragSlowerAndShowLargerFigures)
{
    LookAndFeel_Tarnwell lnf;

    struct Case
    {
        float size;
        int sensitivity;
        float readoutHeight;
    };
    // 59.5 and 60.0 stand on either side of the switch, which pins the limit: 60 itself already
    // counts as large.
    const Case cases[] = { { 40.0f, 200, 13.0f }, { 59.5f, 200, 13.0f }, { 60.0f, 320, 18.0f }, { 96.0f, 320, 18.0f } };

    for (const auto& c : cases)
    {
        Knob knob (lnf, c.size, {}, "dB");
        EXPECT_EQ (knob.getMouseDragSensitivity(), c.sensitivity) << c.size;
        EXPECT_FLOAT_EQ (knob.getReadoutHeight(), c.readoutHeight) << c.size;
    }
}

TEST (Knob, IsARotaryVerticalDragFromSevenToFiveOClock)
{
    LookAndFeel_Tarnwell lnf;
    Knob knob (lnf, 96.0f, {}, "dB");

    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (knob.getWantsKeyboardFocus());

    const auto rotary = knob.getRotaryParameters();
    // JUCE measures rotary angles clockwise from twelve o'clock. The start, 7/6 pi, is 210
    // degrees; the end, 8/3 pi, is 480 degrees, a full turn plus 120. The end must stay above 360
    // so that the 270-degree sweep runs over the top of the dial.
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, juce::MathConstants<float>::pi * 7.0f / 6.0f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, juce::MathConstants<float>::pi * 8.0f / 3.0f);
    EXPECT_TRUE (rotary.stopAtEnd);
}

TEST (Knob, ReadoutIsTheValueThenTwoSpacesAndTheSmallerGreySuffix)
{
    LookAndFeel_Tarnwell lnf;
    Knob knob (lnf, 96.0f, {}, "dB");
    // The interval sets the number of decimals: 0.01 gives two, so 3.25 takes four characters and
    // the ranges checked below follow from that: figures 0 to 4, gap 4 to 6, suffix 6 to 8.
    knob.setRange (0.0, 48.0, 0.01);
    knob.setValue (3.25, juce::dontSendNotification);

    const auto readout = knob.getReadout();
    ASSERT_EQ (readout.getText(), "3.25  dB");
    // This has to stop the test on failure, because the references below index attributes 0 to 2.
    ASSERT_EQ (readout.getNumAttributes(), 3);

    const auto& value = readout.getAttribute (0);
    EXPECT_EQ (value.range, juce::Range<int> (0, 4));
    EXPECT_EQ (faceOf (value.font), "DM Mono Light");
    EXPECT_FLOAT_EQ (value.font.getHeight(), 18.0f);
    EXPECT_EQ (value.colour, theme::c (theme::ink));

    const auto& gap = readout.getAttribute (1);
    // The two spaces are a run of their own in the default font, so their width follows neither
    // the figures' face nor the suffix's.
    EXPECT_EQ (gap.range, juce::Range<int> (4, 6));
    EXPECT_EQ (gap.font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    const auto& unit = readout.getAttribute (2);
    EXPECT_EQ (unit.range, juce::Range<int> (6, 8));
    EXPECT_EQ (faceOf (unit.font), "Inter Regular");
    // 18 * 0.6 is 10.8, which a float cannot hold exactly, hence the tolerance.
    EXPECT_NEAR (unit.font.getHeight(), 18.0f * 0.6f, 1e-4);
    EXPECT_EQ (unit.colour, theme::c (theme::mutedInk));
}

// The readout is one line of text: the smaller grey suffix stands on the figures' baseline.
TEST (Knob, ReadoutSuffixStandsOnTheFiguresBaseline)
{
    LookAndFeel_Tarnwell lnf;
    Knob knob (lnf, 96.0f, {}, "dB");
    knob.setRange (0.0, 48.0, 0.1);
    knob.setValue (0.0, juce::dontSendNotification);
    knob.setSize (knob.getPreferredWidth(), knob.getPreferredHeight());
    const auto image = glow::test::paintToImage (knob);

    // Neither "0.0" nor "dB" reaches below the baseline; the readout starts 4 pixels under the dial.
    const auto lowestRowIn = [&image] (uint32_t argb)
    {
        const juce::Colour colour (argb);
        const auto near = [] (int a, int b)
        { return std::abs (a - b) <= 40; };
        // Stays -1 when no pixel matches, which the assertions on both results turn into a
        // failure; otherwise two missing texts would compare as equal rows.
        int lowest = -1;

        // Starting at row 100 leaves out the dial, whose hub and pointer are drawn in the same ink
        // as the figures. Rows are scanned downwards, so the last match is the lowest one.
        for (int y = 100; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                // Pixels less than half opaque are skipped, so a faint anti-aliased edge does not
                // count as a row of text. Each channel may differ by up to 40.
                if (p.getAlpha() >= 128 && near (p.getRed(), colour.getRed()) && near (p.getGreen(), colour.getGreen()) && near (p.getBlue(), colour.getBlue()))
                    lowest = y;
            }

        return lowest;
    };

    const auto figures = lowestRowIn (theme::ink);
    const auto suffix = lowestRowIn (theme::mutedInk);
    ASSERT_GT (figures, 0);
    ASSERT_GT (suffix, 0);
    // The two texts differ in size and face, so their anti-aliased bottom edges may end one row
    // apart on the same baseline.
    EXPECT_NEAR (suffix, figures, 1);
}

TEST (Knob, ReadoutFiguresArePlainDecimals)
{
    LookAndFeel_Tarnwell lnf;

    struct Case
    {
        double interval, value;
        const char* text;
    };
    // The first three cases tie the decimals to the interval: 0.01 gives two, 0.1 one and 1.0
    // none. An interval of 0 sets no step, and there a tiny value must still be written out in
    // full, not as 1e-7.
    const Case cases[] = { { 0.01, 48.0, "48.00" }, { 0.1, 0.0, "0.0" }, { 1.0, 48.0, "48" }, { 0.0, 1.0e-7, "0.0000001" } };

    for (const auto& c : cases)
    {
        Knob knob (lnf, 40.0f, {}, {});
        knob.setRange (0.0, 48.0, c.interval);
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob.getReadoutValueText(), c.text) << c.value;
        EXPECT_EQ (knob.getReadout().getNumAttributes(), 1) << "no suffix, no spaces";
    }
}

TEST (Knob, DialShowsTheValueFromSevenToFiveOClock)
{
    LookAndFeel_Tarnwell lnf;
    Knob knob (lnf, 96.0f, {}, "dB");
    knob.setRange (0.0, 48.0, 0.01);
    knob.setSize (knob.getPreferredWidth(), knob.getPreferredHeight());

    // Dial centre (52, 48); the track's stroke covers radii 42..44; face radius 40; the pointer is
    // 34 long and 1.5 wide. Anti-aliasing leaves the thin strokes a little short of opaque.
    const int nineOClockX = 8, threeOClockX = 95, twelveOClockY = 5, arcTolerance = 8, pointerTolerance = 40;

    struct Case
    {
        double value;
        uint32_t nineOClock, twelveOClock, threeOClock;
    };
    // 24 is half the range: 210 + 135 = 345 degrees. The arc has then passed nine o'clock (270)
    // but stops 15 degrees short of twelve, so the top pixel still shows the bare track. Three
    // o'clock lies at 450 degrees, which is reached only from about 42.7 upwards.
    const Case cases[] = {
        { 0.0, theme::rule, theme::rule, theme::rule },
        { 24.0, theme::accent, theme::rule, theme::rule },
        { 48.0, theme::accent, theme::accent, theme::accent },
    };

    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::dontSendNotification);
        const auto image = test::paintToImage (knob);
        // The three sample points lie inside the stroke: x = 8 and x = 95 are about 43.5 from the
        // centre, y = 5 about 42.5. If the dial's size or stroke changes, they have to move with
        // it.
        EXPECT_TRUE (pixelIs (image, nineOClockX, 48, c.nineOClock, arcTolerance)) << c.value;
        EXPECT_TRUE (pixelIs (image, 52, twelveOClockY, c.twelveOClock, arcTolerance)) << c.value;
        EXPECT_TRUE (pixelIs (image, threeOClockX, 48, c.threeOClock, arcTolerance)) << c.value;
        EXPECT_TRUE (pixelIs (image, 52, 48, theme::ink)) << "the hub at " << c.value;
    }

    // The next two images sample the same two points, each about 19 pixels from the centre and so
    // well within the pointer's length of 34. Ink and face colour must swap between them, which
    // shows that the pointer turned and left nothing behind.
    knob.setValue (0.0, juce::dontSendNotification);
    const auto atMinimum = test::paintToImage (knob);
    EXPECT_EQ (test::countPixelsLike (atMinimum, theme::accent), 0) << "no value arc at the minimum";
    EXPECT_TRUE (pixelIs (atMinimum, 42, 64, theme::ink, pointerTolerance)); // towards seven o'clock
    EXPECT_TRUE (pixelIs (atMinimum, 69, 58, theme::knobFace));

    knob.setValue (48.0, juce::dontSendNotification);
    const auto atMaximum = test::paintToImage (knob);
    EXPECT_TRUE (pixelIs (atMaximum, 69, 58, theme::ink, pointerTolerance)); // towards five o'clock
    EXPECT_TRUE (pixelIs (atMaximum, 42, 64, theme::knobFace));
}

TEST (Knob, CaptionSitsAboveTheDial)
{
    LookAndFeel_Tarnwell lnf;
    Knob knob (lnf, 96.0f, "Boost", "dB");
    knob.setSize (knob.getPreferredWidth(), knob.getPreferredHeight());

    const auto image = test::paintToImage (knob);
    // Cut off above the dial, so that muted ink found here can only come from the caption.
    const auto caption = image.getClippedImage ({ 0, 0, image.getWidth(), 14 });
    EXPECT_GT (test::countPixelsLike (caption, theme::mutedInk), 0);
    // The track's top pixel is at y = 5 on a knob without a caption; the shift equals the extra
    // preferred height, 140 instead of 122.
    EXPECT_TRUE (pixelIs (image, 52, 5 + 18, theme::rule)); // the dial moved down by 18
}
