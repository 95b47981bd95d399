// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace glow
{
/** The window's look: warm paper, near-black ink, grey rules and one dark-green accent, set in
    Inter with DM Mono for figures. It colours JUCE's standard controls, draws combo boxes,
    popup menus, text buttons and horizontal sliders its own way, and hands out the embedded
    fonts to the custom controls and panels.

    Each owner (the editor, the audio settings panel) has its own instance, installs it with
    setLookAndFeel and removes it before it is destroyed; controls that hold a reference to it
    must go first. Every instance loads its own typefaces once, in its constructor.
    Message thread only.
*/
class LookAndFeel_Tarnwell : public juce::LookAndFeel_V4
{
public:
    /** Looks a resource up by name; sets the size and returns the bytes, or null with size 0. */
    using ResourceLookup = const char* (*) (const char* resourceName, int& sizeInBytes);

    /** Loads the fonts from the app's embedded resources. */
    LookAndFeel_Tarnwell();

    /** Loads the fonts through another resource table (tests use one with fonts missing). */
    explicit LookAndFeel_Tarnwell (ResourceLookup lookup);

    ~LookAndFeel_Tarnwell() override;

    /** A typeface made from a font resource, or null when the resource is missing, empty or
        not a font. */
    static juce::Typeface::Ptr loadTypeface (const char* resourceName, ResourceLookup lookup);

    /** Inter at a height in pixels: Medium for weights of 500 and above (when it is loaded),
        Regular otherwise. Without the chosen face: "Segoe UI", bold from 500 up, or the
        platform's default sans-serif where "Segoe UI" is not installed. */
    juce::Font interFont (float height, int weight) const;

    /** DM Mono at a height in pixels: Light for weights of 300 and below (when it is loaded),
        Regular otherwise. Without the chosen face: the platform's monospaced font, plain. */
    juce::Font monoFont (float height, int weight) const;

    /** The family that stands in for Inter: "Segoe UI" when installed, else the default
        sans-serif. Looked up once per process. */
    static juce::String sansFallbackFamily();

    /** Makes a label a section's caption: its text in upper case, centred, JUCE's default face at
        height 12 with letter spacing, in muted ink. */
    static void styleSectionLabel (juce::Label&, const juce::String& text);

    /** The caption of a section in use (the controls of the mode shown, the choices that always
        apply, the mono button's own caption): Inter at 12, Medium, with letter spacing, drawn in
        the accent. */
    juce::Font activeLabelFont() const;

    /** Gives a section label the active caption's font and colour. */
    void styleActiveLabel (juce::Label&) const;

    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

private:
    void setPaletteColours();

    juce::Typeface::Ptr interRegular;
    juce::Typeface::Ptr interMedium;
    juce::Typeface::Ptr monoLight;
    juce::Typeface::Ptr monoRegular;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel_Tarnwell)
};
} // namespace glow
