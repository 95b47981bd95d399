// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace glow
{
/** The width of the text set in one line at (0, 0): the bounding box of all its glyphs, blanks
    included (trailing blanks count). Measured from laid-out glyphs rather than the font's own
    string width, so the layout rules give the same result on JUCE 7 and JUCE 8. */
float stringWidth (const juce::Font& font, const juce::String& text);

/** The height of the text laid out at the given width. */
float layoutHeight (const juce::AttributedString& text, float width);

/** Lays the text out at the given width, draws it with its top-left corner at (x, y) and returns
    its height, so that blocks can be stacked down a panel. */
float drawBlock (juce::Graphics& g, const juce::AttributedString& text, float x, float y, float width);

/** The phrases that appendHighlighted sets apart, in the order that breaks ties: "LAUNCHPAD",
    "VIRTUAL MIDI PORT", "MCU METER". */
const juce::StringArray& highlightPhrases();

/** Appends text to an attributed string in runs: every occurrence of a key phrase (case-sensitive,
    earliest first) in the highlight font and colour, the text between them in the normal font and
    colour. An empty text appends nothing. */
void appendHighlighted (juce::AttributedString& attributed,
                        const juce::String& text,
                        const juce::Font& normalFont,
                        const juce::Font& highlightFont,
                        juce::Colour normalColour,
                        juce::Colour highlightColour);
} // namespace glow
