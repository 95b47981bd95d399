// SPDX-License-Identifier: GPL-3.0-or-later
#include "theme/TextHelpers.h"

namespace glow
{
// Measures, splits and draws text through JUCE's glyph and layout classes. appendHighlighted
// builds the runs of an attributed string; layoutHeight and drawBlock each make their own layout
// of such a string in the same way, so a height measured first matches the one drawn at the same
// width.
float stringWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

const juce::StringArray& highlightPhrases()
{
    static const juce::StringArray highlights { "LAUNCHPAD", "VIRTUAL MIDI PORT", "MCU METER" };
    return highlights;
}

void appendHighlighted (juce::AttributedString& attributed,
                        const juce::String& text,
                        const juce::Font& normalFont,
                        const juce::Font& highlightFont,
                        juce::Colour normalColour,
                        juce::Colour highlightColour)
{
    const int n = text.length();
    int pos = 0;

    while (pos < n)
    {
        // A best of n means that no phrase was found from pos on, so the rest goes out as one
        // normal run.
        int best = n;
        int length = 0;

        for (const auto& phrase : highlightPhrases())
        {
            const int at = text.indexOf (pos, phrase);

            // In "Use MCU METER now", best falls to 4 and length becomes 9; pos moves to 13 and "
            // now" follows as normal text.
            if (at >= 0 && at < best)
            {
                best = at;
                length = phrase.length();
            }
        }

        if (pos < best)
            attributed.append (text.substring (pos, best), normalFont, normalColour);

        if (best < n)
        {
            attributed.append (text.substring (best, best + length), highlightFont, highlightColour);
            pos = best + length;
        }
        else
        {
            pos = n;
        }
    }
}
float layoutHeight (const juce::AttributedString& text, float width)
{
    juce::TextLayout layout;
    layout.createLayout (text, width);
    return layout.getHeight();
}

float drawBlock (juce::Graphics& g, const juce::AttributedString& text, float x, float y, float width)
{
    juce::TextLayout layout;
    layout.createLayout (text, width);
    const auto height = layout.getHeight();
    layout.draw (g, { x, y, width, height });
    return height;
}

} // namespace glow
