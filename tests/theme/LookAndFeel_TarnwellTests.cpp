// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/PaintTestHelpers.h"
#include "theme/FontCompat.h"
#include "theme/LookAndFeel_Tarnwell.h"
#include "theme/Theme.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace glow;
using glow::test::pixelIs;

namespace
{
// Resource tables with fonts taken out, to exercise the fallbacks.
const char* withoutInterMedium (const char* name, int& size)
{
    // The exact name match hides this one face; the other names, the regular Inter face among
    // them, still reach the real table.
    if (std::strcmp (name, "InterMedium_ttf") == 0)
    {
        size = 0;
        return nullptr;
    }
    return BinaryData::getNamedResource (name, size);
}

const char* withoutInter (const char* name, int& size)
{
    // The prefix catches InterRegular_ttf and InterMedium_ttf alike, while the DM Mono names pass
    // through. That lets a test check that losing one family leaves the other working.
    if (juce::String (name).startsWith ("Inter"))
    {
        size = 0;
        return nullptr;
    }
    return BinaryData::getNamedResource (name, size);
}

const char* withoutMonoLight (const char* name, int& size)
{
    if (std::strcmp (name, "DMMonoLight_ttf") == 0)
    {
        size = 0;
        return nullptr;
    }
    return BinaryData::getNamedResource (name, size);
}

const char* withoutFonts (const char* name, int& size)
{
    // Matching on the suffix removes Inter and DM Mono together, whatever their weights.
    if (juce::String (name).endsWith ("_ttf"))
    {
        size = 0;
        return nullptr;
    }
    return BinaryData::getNamedResource (name, size);
}

// The Inter resources are there but empty.
const char* emptyInter (const char* name, int& size)
{
    // The real lookup runs first because it writes the size itself; zeroing the size before the
    // call would be undone. The caller ends up with a valid pointer and a length of 0, a different
    // case from the null pointer of the lookups above.
    const char* data = BinaryData::getNamedResource (name, size);
    if (juce::String (name).startsWith ("Inter"))
        size = 0;
    return data;
}

// Joins family and style into one string, so "Inter" with style "Medium" gives "Inter Medium".
// Returning std::string makes EXPECT_EQ compare by content with the const char* faces in the
// tables, and failures print readable text.
std::string faceOf (const juce::Font& font)
{
    return (font.getTypefaceName() + " " + font.getTypefaceStyle()).toStdString();
}
} // namespace

//==============================================================================
TEST (LookAndFeel_Tarnwell, InterFontChoosesTheFaceByWeight)
{
    LookAndFeel_Tarnwell lnf;

    struct Case
    {
        int weight;
        const char* face;
    };
    // 499 and 500 pin the threshold: the medium face starts at exactly 500. 300 and 600 show that
    // weights further out get no face of their own.
    const Case cases[] = { { 300, "Inter Regular" }, { 400, "Inter Regular" }, { 499, "Inter Regular" }, { 500, "Inter Medium" }, { 600, "Inter Medium" } };

    for (const auto& c : cases)
    {
        const auto font = lnf.interFont (15.0f, c.weight);
        EXPECT_EQ (faceOf (font), c.face) << "weight " << c.weight;
        EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
    }
}

TEST (LookAndFeel_Tarnwell, MonoFontChoosesTheFaceByWeight)
{
    LookAndFeel_Tarnwell lnf;

    struct Case
    {
        int weight;
        const char* face;
    };
    // Here the lighter face is the special one, and its limit is inclusive: 300 is still Light,
    // 301 is already Regular.
    const Case cases[] = { { 200, "DM Mono Light" }, { 300, "DM Mono Light" }, { 301, "DM Mono Regular" }, { 400, "DM Mono Regular" }, { 600, "DM Mono Regular" } };

    for (const auto& c : cases)
    {
        const auto font = lnf.monoFont (12.0f, c.weight);
        EXPECT_EQ (faceOf (font), c.face) << "weight " << c.weight;
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
    }
}

TEST (LookAndFeel_Tarnwell, MissingHeavierFacesFallBackToTheRegularOnes)
{
    // Only the heavier or lighter face is gone, so the font must stay in its own family and must
    // not jump to a system font.
    LookAndFeel_Tarnwell noMedium (withoutInterMedium);
    EXPECT_EQ (faceOf (noMedium.interFont (15.0f, 500)), "Inter Regular");

    LookAndFeel_Tarnwell noLight (withoutMonoLight);
    EXPECT_EQ (faceOf (noLight.monoFont (12.0f, 300)), "DM Mono Regular");
}

TEST (LookAndFeel_Tarnwell, WithoutInterTheSansSerifFallbackIsUsed)
{
    // Which family is expected depends on the machine running the test, so the installed fonts are
    // queried instead of fixing one name.
    const bool hasSegoe = juce::Font::findAllTypefaceNames().contains ("Segoe UI");
    EXPECT_EQ (LookAndFeel_Tarnwell::sansFallbackFamily(),
               hasSegoe ? juce::String ("Segoe UI") : juce::Font::getDefaultSansSerifFontName());

    LookAndFeel_Tarnwell lnf (withoutInter);

    // The system family has no separate medium face to load here, so the weight is carried by the
    // bold flag. The threshold is the same as with Inter: 500 is bold, 499 is not.
    const auto medium = lnf.interFont (20.0f, 500);
    EXPECT_EQ (medium.getTypefaceName(), LookAndFeel_Tarnwell::sansFallbackFamily());
    EXPECT_FLOAT_EQ (medium.getHeight(), 20.0f);
    EXPECT_TRUE (medium.isBold());

    const auto regular = lnf.interFont (20.0f, 499);
    EXPECT_EQ (regular.getTypefaceName(), LookAndFeel_Tarnwell::sansFallbackFamily());
    EXPECT_FALSE (regular.isBold());

    // DM Mono is still there.
    EXPECT_EQ (faceOf (lnf.monoFont (12.0f, 300)), "DM Mono Light");
}

TEST (LookAndFeel_Tarnwell, WithoutDMMonoTheSystemMonospacedFontIsUsed)
{
    LookAndFeel_Tarnwell lnf (withoutFonts);

    // 300 and 400 lie on either side of the Light limit, yet the fallback gives the same plain
    // font for both.
    for (int weight : { 300, 400 })
    {
        const auto font = lnf.monoFont (12.0f, weight);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
        EXPECT_FALSE (font.isBold());
    }
}

TEST (LookAndFeel_Tarnwell, EmptyOrMissingFontResourcesLoadNothing)
{
    // Three ways to have no font: data with length 0, a name that is not in the table, and no
    // lookup function at all. Each must give a null typeface.
    EXPECT_EQ (LookAndFeel_Tarnwell::loadTypeface ("InterRegular_ttf", emptyInter), nullptr);
    EXPECT_EQ (LookAndFeel_Tarnwell::loadTypeface ("NoSuch_ttf", BinaryData::getNamedResource), nullptr);
    EXPECT_EQ (LookAndFeel_Tarnwell::loadTypeface ("InterRegular_ttf", nullptr), nullptr);

    // Empty resources must lead to the same result as missing ones, including bold standing in for
    // the medium weight at 500.
    LookAndFeel_Tarnwell lnf (emptyInter);
    EXPECT_EQ (lnf.interFont (15.0f, 400).getTypefaceName(), LookAndFeel_Tarnwell::sansFallbackFamily());
    EXPECT_TRUE (lnf.interFont (15.0f, 500).isBold());
}

//==============================================================================
TEST (LookAndFeel_Tarnwell, TextButtonFontFollowsTheButtonHeightAndItsOwnColour)
{
    LookAndFeel_Tarnwell lnf;
    juce::TextButton plain ("plain");
    juce::TextButton coloured ("coloured");
    // The colour is set on the button itself, not in the look and feel. That is the sole
    // difference between the two buttons, so it accounts for the change from Regular to Medium in
    // the table below.
    coloured.setColour (juce::TextButton::textColourOffId, theme::c (theme::accent));

    struct Case
    {
        juce::TextButton* button;
        int buttonHeight;
        float fontHeight;
        const char* face;
    };
    // The height has two steps rather than a scale: 28 and above gives 14, below that gives 13. So
    // 27 drops to 13, while 40 stays at 14. The face depends on the colour alone, whatever the
    // height.
    const Case cases[] = {
        { &plain, 28, 14.0f, "Inter Regular" },
        { &plain, 27, 13.0f, "Inter Regular" },
        { &plain, 40, 14.0f, "Inter Regular" },
        { &coloured, 28, 14.0f, "Inter Medium" },
        { &coloured, 20, 13.0f, "Inter Medium" },
    };

    for (const auto& c : cases)
    {
        const auto font = lnf.getTextButtonFont (*c.button, c.buttonHeight);
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontHeight) << c.buttonHeight;
        EXPECT_EQ (faceOf (font), c.face);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.08f);
    }
}

TEST (LookAndFeel_Tarnwell, LabelFontKeepsHeightWeightAndKerningInInter)
{
    LookAndFeel_Tarnwell lnf;

    struct Case
    {
        juce::Font own;
        const char* face;
    };
    // The second row carries its weight in the bold flag, the third in the typeface style
    // "Medium". JUCE's isBold looks for "Bold" in the style, so a test of that flag alone would
    // miss the third row and turn it into Regular.
    const Case cases[] = {
        { fontcompat::defaultFont().withHeight (12.0f).withExtraKerningFactor (0.1f), "Inter Regular" },
        { fontcompat::defaultFont().withHeight (12.0f).boldened().withExtraKerningFactor (0.1f), "Inter Medium" },
        // A label the editor has already set in Inter at weight 600 keeps the heavier face.
        { lnf.interFont (12.0f, 600).withExtraKerningFactor (0.1f), "Inter Medium" },
        { lnf.interFont (12.0f, 400).withExtraKerningFactor (0.1f), "Inter Regular" },
    };

    for (const auto& c : cases)
    {
        // A new label for each row keeps the font of one case from leaking into the next.
        juce::Label label;
        label.setFont (c.own);
        const auto font = lnf.getLabelFont (label);
        EXPECT_EQ (faceOf (font), c.face) << faceOf (c.own);
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.1f);
    }
}

TEST (LookAndFeel_Tarnwell, ComboBoxAndMenuTextIsInterAt15)
{
    LookAndFeel_Tarnwell lnf;
    juce::ComboBox box;

    for (const auto& font : { lnf.getComboBoxFont (box), lnf.getPopupMenuFont() })
    {
        EXPECT_EQ (faceOf (font), "Inter Regular");
        EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
    }

    juce::Label label;
    // The label is neither added to the box nor given this look and feel, so the ink colour
    // checked below has to be set on it by the positioning call.
    box.setLookAndFeel (&lnf);
    box.setBounds (0, 0, 150, 28);
    lnf.positionComboBoxText (box, label);
    // In a box of 150 by 28 the text starts at 8 and ends at 8 + 130 = 138, which leaves 12 pixels
    // on the right for the arrow. One pixel above and below stays free for the outline: 28 - 2 =
    // 26.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 1, 130, 26));
    EXPECT_EQ (label.findColour (juce::Label::textColourId), theme::c (theme::ink));
    // setLookAndFeel takes no ownership, so the box is detached while lnf still exists.
    box.setLookAndFeel (nullptr);
}

TEST (LookAndFeel_Tarnwell, StandardControlsTakeThePalette)
{
    LookAndFeel_Tarnwell lnf;

    struct Case
    {
        int colourId;
        uint32_t argb;
    };
    // Colours are read from the look and feel directly, with no component that could override
    // them. The last row expects full transparency, so that a label shows whatever lies behind it.
    const Case cases[] = {
        { juce::ResizableWindow::backgroundColourId, theme::paper },
        { juce::ComboBox::outlineColourId, theme::rule },
        { juce::ComboBox::focusedOutlineColourId, theme::ink },
        { juce::PopupMenu::highlightedBackgroundColourId, theme::hover },
        { juce::TextButton::textColourOffId, theme::mutedInk },
        { juce::Slider::textBoxHighlightColourId, theme::accent },
        { juce::TextEditor::highlightedTextColourId, theme::paper },
        { juce::ToggleButton::tickColourId, theme::accent },
        { juce::Label::backgroundColourId, 0x00000000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lnf.findColour (c.colourId).getARGB(), c.argb) << std::hex << c.colourId;
}

//==============================================================================
TEST (LookAndFeel_Tarnwell, ComboBoxIsAPaperFieldWithARuleAndADownArrow)
{
    LookAndFeel_Tarnwell lnf;
    juce::ComboBox box;
    box.setLookAndFeel (&lnf);
    box.setBounds (0, 0, 120, 24);

    const auto image = test::paintToImage (120, 24, [&] (juce::Graphics& g)
                                           { lnf.drawComboBox (g, 120, 24, false, 0, 0, 120, 24, box); });

    // Column 40 is well clear of the arrow. Rows 0 and 23 are the first and last of the 24, which
    // shows that the outline is drawn inside the bounds.
    EXPECT_TRUE (pixelIs (image, 40, 12, theme::paper));
    EXPECT_TRUE (pixelIs (image, 40, 0, theme::rule));
    EXPECT_TRUE (pixelIs (image, 40, 23, theme::rule));
    EXPECT_TRUE (pixelIs (image, 111, 12, theme::mutedInk)); // inside the arrow, centred at x = width - 9
    EXPECT_TRUE (pixelIs (image, 111, 16, theme::paper));    // below its tip

    box.setLookAndFeel (nullptr);
}

TEST (LookAndFeel_Tarnwell, PopupMenuItemsAndSeparators)
{
    LookAndFeel_Tarnwell lnf;
    const juce::Rectangle<int> area (0, 0, 120, 24);

    // Each call paints a new image, so states cannot mix. The flags after the area are separator,
    // active, highlighted, ticked and submenu, in that order.
    const auto paintItem = [&] (bool active, bool highlighted)
    {
        return test::paintToImage (120, 24, [&] (juce::Graphics& g)
                                   { lnf.drawPopupMenuItem (g, area, false, active, highlighted, false, false, "Launchpad Mini", {}, nullptr, nullptr); });
    };

    // Glyph edges are antialiased and their positions depend on the font, so no single pixel can
    // be relied on. The strongest alpha in the whole image gives the opacity of the text: 255 when
    // active, and about 255 / 2, rounded up to 128, when disabled.
    const auto maxAlpha = [] (const juce::Image& image)
    {
        int result = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                result = juce::jmax (result, (int) image.getPixelAt (x, y).getAlpha());
        return result;
    };

    EXPECT_EQ (maxAlpha (paintItem (true, false)), 255);
    EXPECT_LE (maxAlpha (paintItem (false, false)), 128); // a disabled item is at half alpha

    EXPECT_TRUE (pixelIs (paintItem (true, true), 2, 2, theme::hover));
    EXPECT_TRUE (pixelIs (paintItem (true, true), 0, 0, 0x00000000));  // the fill leaves a 1-pixel margin
    EXPECT_TRUE (pixelIs (paintItem (false, true), 2, 2, 0x00000000)); // no highlight when disabled

    // A separator: one faint ink row halfway down, 5 pixels in from each side.
    const auto separator = test::paintToImage (120, 9, [&] (juce::Graphics& g)
                                               { lnf.drawPopupMenuItem (g, { 0, 0, 120, 9 }, true, true, false, false, false, {}, {}, nullptr, nullptr); });
    const auto faintInk = theme::c (theme::ink).withAlpha (0.3f).getARGB();
    // With a width of 120 and 5 pixels off each side, the line covers x = 5 to 114. So 114 is
    // painted, while 4 and 115 are clear. Of the 9 rows, 4 is the middle one, and its neighbours 3
    // and 5 must stay empty.
    EXPECT_TRUE (pixelIs (separator, 60, 4, faintInk));
    EXPECT_TRUE (pixelIs (separator, 114, 4, faintInk));
    EXPECT_TRUE (pixelIs (separator, 60, 3, 0x00000000));
    EXPECT_TRUE (pixelIs (separator, 60, 5, 0x00000000));
    EXPECT_TRUE (pixelIs (separator, 4, 4, 0x00000000));
    EXPECT_TRUE (pixelIs (separator, 115, 4, 0x00000000));
}

TEST (LookAndFeel_Tarnwell, ButtonBackgroundByState)
{
    LookAndFeel_Tarnwell lnf;
    // Used twice: as the button's text colour and as the outline expected from it.
    const uint32_t ownOutline = 0xFF336699;

    struct Case
    {
        const char* state;
        bool toggled, down, highlighted, ownTextColour;
        uint32_t fill, outline;
    };
    // An idle button takes its outline from its own text colour if it has one, otherwise from the
    // rule colour. The "down" row also sets a text colour but still expects muted ink, so the
    // pressed state wins over the button's own colour.
    const Case cases[] = {
        { "plain", false, false, false, false, theme::paper, theme::rule },
        { "plain with its own text colour", false, false, false, true, theme::paper, ownOutline },
        { "highlighted", false, false, true, false, theme::hover, theme::mutedInk },
        { "down", false, true, false, true, theme::hover, theme::mutedInk },
        { "toggled on", true, false, true, false, theme::hover, theme::mutedInk },
    };

    for (const auto& c : cases)
    {
        juce::TextButton button ("Audio Settings");
        // The button lives for one pass of the loop and lnf for the whole test, so the button
        // never outlives the look and feel it points to.
        button.setLookAndFeel (&lnf);
        button.setBounds (0, 0, 100, 30);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        if (c.ownTextColour)
            button.setColour (juce::TextButton::textColourOffId, juce::Colour (ownOutline));

        // Red is passed as the background colour, yet the table expects paper or hover: the fill
        // must come from the theme and not from this argument.
        const auto image = test::paintToImage (100, 30, [&] (juce::Graphics& g)
                                               { lnf.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down); });

        // JUCE draws a button's text in a separate call, so the centre pixel shows the bare fill.
        // The outline is sampled at the middle of the top and left edges, away from the corners.
        EXPECT_TRUE (pixelIs (image, 50, 15, c.fill)) << c.state;
        EXPECT_TRUE (pixelIs (image, 50, 0, c.outline)) << c.state;
        EXPECT_TRUE (pixelIs (image, 0, 15, c.outline)) << c.state;
    }
}

TEST (LookAndFeel_Tarnwell, HorizontalSliderHasAThinTrackFilledUpToTheThumb)
{
    LookAndFeel_Tarnwell lnf;
    // The slider's own value plays no part in the thumb's place, because the call below passes
    // positions in pixels: 100 is halfway between the ends at 10 and 190.
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);

    // trackY = 0 + 20 * 0.5 - 1 = 9: the track covers rows 9 and 10.
    const auto image = test::paintToImage (200, 20, [&] (juce::Graphics& g)
                                           { lnf.drawLinearSlider (g, 10, 0, 180, 20, 100.0f, 10.0f, 190.0f, juce::Slider::LinearHorizontal, slider); });

    EXPECT_TRUE (pixelIs (image, 50, 9, theme::accent));
    EXPECT_TRUE (pixelIs (image, 50, 10, theme::accent));
    EXPECT_TRUE (pixelIs (image, 150, 9, theme::rule));
    EXPECT_TRUE (pixelIs (image, 150, 11, 0x00000000));
    // The track also covers this pixel, so the thumb must be painted after it. Row 6 inked and row
    // 3 clear mean that the thumb reaches at least 4 and at most 6 pixels above its centre.
    EXPECT_TRUE (pixelIs (image, 100, 10, theme::ink)); // the thumb, centred on (100, 10)
    EXPECT_TRUE (pixelIs (image, 100, 6, theme::ink));
    EXPECT_TRUE (pixelIs (image, 100, 3, 0x00000000));
}
