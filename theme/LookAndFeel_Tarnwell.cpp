// SPDX-License-Identifier: GPL-3.0-or-later
#include "theme/LookAndFeel_Tarnwell.h"

#include "theme/FontCompat.h"
#include "theme/Theme.h"

#include <BinaryData.h>

namespace glow
{
namespace
{
    // Gives JUCE's controls a flat look with the theme's colours and the Inter and DM Mono fonts.
    // The constructor loads the four typefaces through a lookup function and then enters the
    // palette as default colours. Every font request goes through interFont or monoFont, which
    // fall back to a system font when a typeface is missing. The drawing methods mostly ask the
    // control for its colours, so a colour set on one control overrides the palette, while a few
    // states take theme colours directly.
    constexpr int mediumWeight = 500;
    constexpr int lightWeight = 300;
    constexpr float cornerRadius = 2.0f;

    /** A label's font counts as heavy when JUCE calls it bold or when it is already one of the
        heavier Inter faces (JUCE only calls a style "bold" when its name says so). */
    bool isHeavy (const juce::Font& font)
    {
        const auto style = font.getTypefaceStyle();
        return font.isBold() || style.containsIgnoreCase ("Medium") || style.containsIgnoreCase ("Bold");
    }
} // namespace

// Uses the resources compiled into the binary; the other constructor accepts any lookup, including
// null.
LookAndFeel_Tarnwell::LookAndFeel_Tarnwell()
    : LookAndFeel_Tarnwell (BinaryData::getNamedResource)
{
}

// A typeface that the lookup does not supply stays null, and construction goes on. The font
// methods must therefore test each pointer before they use it.
LookAndFeel_Tarnwell::LookAndFeel_Tarnwell (ResourceLookup lookup)
    : interRegular (loadTypeface ("InterRegular_ttf", lookup))
    , interMedium (loadTypeface ("InterMedium_ttf", lookup))
    , monoLight (loadTypeface ("DMMonoLight_ttf", lookup))
    , monoRegular (loadTypeface ("DMMonoRegular_ttf", lookup))
{
    setPaletteColours();
}

LookAndFeel_Tarnwell::~LookAndFeel_Tarnwell() = default;

juce::Typeface::Ptr LookAndFeel_Tarnwell::loadTypeface (const char* resourceName, ResourceLookup lookup)
{
    int size = 0;
    const char* data = lookup != nullptr ? lookup (resourceName, size) : nullptr;

    // Missing resources end here, because typefaceFromData may only be given the bytes of a font.
    // The check covers absence only, not whether the bytes are readable.
    if (data == nullptr || size <= 0)
        return {};

    return fontcompat::typefaceFromData (data, (size_t) size);
}

//==============================================================================
juce::String LookAndFeel_Tarnwell::sansFallbackFamily()
{
    // Listing the installed fonts is slow, so the answer is worked out once, on first use, and
    // kept for the life of the process.
    static const juce::String family = []
    {
        const juce::String preferred ("Segoe UI");
        return juce::Font::findAllTypefaceNames().contains (preferred)
                   ? preferred
                   : juce::Font::getDefaultSansSerifFontName();
    }();

    return family;
}

// Two faces serve all weights: 500 and up take the medium one, anything lower the regular one. If
// medium is missing, a heavy request gets regular. If the regular face is missing, a request for
// 400 goes to the system font, even when medium is loaded.
juce::Font LookAndFeel_Tarnwell::interFont (float height, int weight) const
{
    const bool heavy = weight >= mediumWeight;
    const auto& typeface = (heavy && interMedium != nullptr) ? interMedium : interRegular;

    if (typeface != nullptr)
        return fontcompat::fontOf (typeface, height);

    // The style flags know no medium weight, so a request for 500 or 600 becomes bold here.
    return fontcompat::systemFont (sansFallbackFamily(), height, heavy ? juce::Font::bold : juce::Font::plain);
}

// Weights up to 300 take the light face, or the regular one if light is missing. The system
// fallback is always plain, whatever the weight.
juce::Font LookAndFeel_Tarnwell::monoFont (float height, int weight) const
{
    const auto& typeface = (weight <= lightWeight && monoLight != nullptr) ? monoLight : monoRegular;

    if (typeface != nullptr)
        return fontcompat::fontOf (typeface, height);

    return fontcompat::systemFont (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain);
}

//==============================================================================
void LookAndFeel_Tarnwell::setPaletteColours()
{
    using namespace theme;
    // Labels get no background or outline of their own, so whatever lies behind them shows
    // through.
    const auto clear = juce::Colours::transparentBlack;

    // These are defaults for the whole look: findColour on a component returns them only where the
    // component has no colour of its own.
    setColour (juce::ResizableWindow::backgroundColourId, c (paper));
    setColour (juce::Label::textColourId, c (ink));
    setColour (juce::Label::backgroundColourId, clear);
    setColour (juce::Label::outlineColourId, clear);

    setColour (juce::ComboBox::backgroundColourId, c (paper));
    setColour (juce::ComboBox::outlineColourId, c (rule));
    setColour (juce::ComboBox::textColourId, c (ink));
    setColour (juce::ComboBox::arrowColourId, c (mutedInk));
    setColour (juce::ComboBox::buttonColourId, c (paper));
    setColour (juce::ComboBox::focusedOutlineColourId, c (ink));

    setColour (juce::PopupMenu::backgroundColourId, c (paper));
    setColour (juce::PopupMenu::textColourId, c (ink));
    setColour (juce::PopupMenu::headerTextColourId, c (mutedInk));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, c (hover));
    setColour (juce::PopupMenu::highlightedTextColourId, c (ink));

    setColour (juce::TextButton::buttonColourId, c (paper));
    setColour (juce::TextButton::buttonOnColourId, c (hover));
    // A button's text is muted while it is off and turns to full ink when toggled on;
    // drawButtonText picks between the two.
    setColour (juce::TextButton::textColourOffId, c (mutedInk));
    setColour (juce::TextButton::textColourOnId, c (ink));

    setColour (juce::Slider::backgroundColourId, c (paper));
    setColour (juce::Slider::trackColourId, c (rule));
    setColour (juce::Slider::thumbColourId, c (ink));
    setColour (juce::Slider::textBoxTextColourId, c (ink));
    setColour (juce::Slider::textBoxBackgroundColourId, c (paper));
    setColour (juce::Slider::textBoxOutlineColourId, c (rule));
    setColour (juce::Slider::textBoxHighlightColourId, c (accent));

    setColour (juce::TextEditor::backgroundColourId, c (paper));
    setColour (juce::TextEditor::textColourId, c (ink));
    setColour (juce::TextEditor::highlightColourId, c (accent));
    setColour (juce::TextEditor::highlightedTextColourId, c (paper));
    setColour (juce::TextEditor::outlineColourId, c (rule));
    setColour (juce::TextEditor::focusedOutlineColourId, c (ink));

    setColour (juce::ScrollBar::backgroundColourId, c (paper));
    setColour (juce::ScrollBar::thumbColourId, c (rule));
    setColour (juce::ScrollBar::trackColourId, c (paper));

    setColour (juce::ToggleButton::textColourId, c (ink));
    setColour (juce::ToggleButton::tickColourId, c (accent));
    setColour (juce::ToggleButton::tickDisabledColourId, c (rule));

    setColour (juce::ListBox::backgroundColourId, c (paper));
    setColour (juce::ListBox::outlineColourId, c (rule));
    setColour (juce::ListBox::textColourId, c (ink));
}

//==============================================================================
void LookAndFeel_Tarnwell::styleSectionLabel (juce::Label& label, const juce::String& text)
{
    // The label itself stores the capitals, and setting them tells no listener.
    label.setText (text.toUpperCase(), juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    // The typeface named here does not matter: getLabelFont keeps the height, weight and kerning
    // and puts Inter in its place when the label is drawn.
    label.setFont (fontcompat::defaultFont().withHeight (12.0f).withExtraKerningFactor (0.1f));
    label.setColour (juce::Label::textColourId, theme::c (theme::mutedInk));
}

juce::Font LookAndFeel_Tarnwell::activeLabelFont() const
{
    // Weight 600 is above the threshold in interFont and so gives the medium face. The kerning
    // factor is relative to the height: 0.1 at 12 pixels adds 1.2 pixels per character.
    return interFont (12.0f, 600).withExtraKerningFactor (0.1f);
}

// Changes font and colour only, so text and justification stay as they were. Call it after
// styleSectionLabel, which would set both back.
void LookAndFeel_Tarnwell::styleActiveLabel (juce::Label& label) const
{
    label.setFont (activeLabelFont());
    label.setColour (juce::Label::textColourId, theme::c (theme::accent));
}

//==============================================================================
juce::Font LookAndFeel_Tarnwell::getLabelFont (juce::Label& label)
{
    // The label's font serves as a request: its height, heaviness and kerning are kept, its family
    // is replaced. A plain 12 pixel label becomes Inter regular at 12, and one styled by
    // styleActiveLabel stays medium because isHeavy recognises the face by its style name.
    const auto own = label.getFont();
    const float height = own.getHeight() > 0.0f ? own.getHeight() : 15.0f;
    const int weight = isHeavy (own) ? mediumWeight : 400;
    return interFont (height, weight).withExtraKerningFactor (own.getExtraKerningFactor());
}

juce::Font LookAndFeel_Tarnwell::getComboBoxFont (juce::ComboBox&)
{
    return interFont (15.0f, 400);
}

juce::Font LookAndFeel_Tarnwell::getPopupMenuFont()
{
    // The same size and weight as getComboBoxFont, so an item looks alike in the open list and in
    // the closed box.
    return interFont (15.0f, 400);
}

juce::Font LookAndFeel_Tarnwell::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // A button 28 pixels high gets 14 pixel text, one of 27 gets 13.
    const float height = buttonHeight >= 28 ? 14.0f : 13.0f;
    // An off-text colour set on the button itself marks it as emphasised; the palette's entry does
    // not count. drawButtonBackground uses the same mark for the outline.
    const int weight = button.isColourSpecified (juce::TextButton::textColourOffId) ? mediumWeight : 400;
    return interFont (height, weight).withExtraKerningFactor (0.08f);
}

//==============================================================================
void LookAndFeel_Tarnwell::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (bounds, cornerRadius);

    // Passing true includes the children, so the box also counts as focused while its inner label
    // has the focus.
    g.setColour (box.hasKeyboardFocus (true) ? theme::c (theme::ink)
                                             : box.findColour (juce::ComboBox::outlineColourId));
    // Half a pixel inwards puts the one pixel line wholly on the outermost pixels; centred on the
    // edge itself, half of it would be cut off.
    g.drawRoundedRectangle (bounds.reduced (0.5f), cornerRadius, 1.0f);

    // The arrow is placed from the right edge, not from the button area JUCE passes in. In a box
    // 100 wide it is centred at 91 and spans 87 to 95.
    const float cx = (float) width - 9.0f;
    const float cy = (float) height / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 2.8f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}

void LookAndFeel_Tarnwell::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // One pixel is left free above and below so that the label does not cover the outline. In a
    // box of 100 by 28 the label is 80 by 26 and ends 12 pixels before the right edge.
    label.setBounds (8, 1, box.getWidth() - 20, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    // The label is a component with colours of its own, so the box's text colour has to be copied
    // to it.
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
}

// Only the text is drawn: the tick, submenu flag, shortcut and icon are ignored, so an item with
// any of them looks like a plain one.
void LookAndFeel_Tarnwell::drawPopupMenuItem (juce::Graphics& g,
                                              const juce::Rectangle<int>& area,
                                              bool isSeparator,
                                              bool isActive,
                                              bool isHighlighted,
                                              bool,
                                              bool,
                                              const juce::String& text,
                                              const juce::String&,
                                              const juce::Drawable*,
                                              const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Cuts away the part above the middle row: with a height of 9 that is 4 rows, and the line
        // fills the fifth.
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    const auto r = area.reduced (1);

    // An inactive item gets no highlight under the mouse and keeps its half transparent text. On a
    // highlighted active item the highlight colour replaces even the item's own text colour.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    g.setFont (getPopupMenuFont());
    g.drawFittedText (text, r.reduced (8, 0), juce::Justification::centred, 1);
}

//==============================================================================
void LookAndFeel_Tarnwell::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool isHighlighted, bool isDown)
{
    using namespace theme;
    const auto bounds = button.getLocalBounds().toFloat();

    juce::Colour fill, outline;

    // The toggled state is tested first, so a button that is on looks the same whether or not the
    // mouse is over it.
    if (button.getToggleState())
    {
        fill = button.findColour (juce::TextButton::buttonOnColourId);
        outline = c (mutedInk);
    }
    else if (isDown || isHighlighted)
    {
        fill = c (hover);
        outline = c (mutedInk);
    }
    else
    {
        fill = button.findColour (juce::TextButton::buttonColourId);
        // An emphasised button is outlined in its own text colour, though only at rest: the
        // toggled and hover states above use the muted ink.
        outline = button.isColourSpecified (juce::TextButton::textColourOffId)
                      ? button.findColour (juce::TextButton::textColourOffId)
                      : c (rule);
    }

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, cornerRadius);
    g.setColour (outline);
    g.drawRoundedRectangle (bounds.reduced (0.5f), cornerRadius, 1.0f);
}

void LookAndFeel_Tarnwell::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId));
    // Capitals are made only for drawing, so getButtonText still returns the text as it was set.
    g.drawFittedText (button.getButtonText().toUpperCase(),
                      button.getLocalBounds().reduced (8, 0),
                      juce::Justification::centred,
                      1);
}

//==============================================================================
void LookAndFeel_Tarnwell::drawLinearSlider (juce::Graphics& g,
                                             int x,
                                             int y,
                                             int width,
                                             int height,
                                             float sliderPos,
                                             float minSliderPos,
                                             float maxSliderPos,
                                             juce::Slider::SliderStyle style,
                                             juce::Slider& slider)
{
    // Vertical, rotary-like bar and multi-thumb styles are left to JUCE's own drawing; the code
    // below assumes one thumb that moves from left to right.
    if (style != juce::Slider::LinearHorizontal)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const float left = (float) x;
    // Centres the 2 pixel track: in an area from 0 to 20 it covers 9 to 11.
    const float trackY = (float) y + (float) height * 0.5f - 1.0f;

    g.setColour (theme::c (theme::rule));
    g.fillRoundedRectangle (left, trackY, (float) width, 2.0f, 1.0f);

    // With the thumb at the far left there is no filled part to draw, and the width below would be
    // zero.
    if (sliderPos > left)
    {
        g.setColour (theme::c (theme::accent));
        g.fillRoundedRectangle (left, trackY, sliderPos - left, 2.0f, 1.0f);
    }

    g.setColour (theme::c (theme::ink));
    // Drawn last so that the thumb covers the end of the filled part. Adding 1 reaches the middle
    // of the track, and taking 5 off gives the top of a circle 10 pixels across.
    g.fillEllipse (sliderPos - 5.0f, trackY + 1.0f - 5.0f, 10.0f, 10.0f);
}
} // namespace glow
