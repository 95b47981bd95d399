// SPDX-License-Identifier: GPL-3.0-or-later
#include "theme/LookAndFeel_Tarnwell.h"
#include "theme/TextHelpers.h"
#include "theme/Theme.h"

#include <gtest/gtest.h>

#include <vector>

using namespace glow;

namespace
{
// One stretch of text in a single colour, so that a whole split can be compared as a vector.
struct TextRun
{
    juce::String text;
    bool highlighted;

    bool operator== (const TextRun& other) const { return text == other.text && highlighted == other.highlighted; }
};

// GoogleTest finds this overload through the namespace of TextRun and uses it to print readable
// runs when a comparison fails.
void PrintTo (const TextRun& run, std::ostream* os)
{
    *os << "\"" << run.text << "\"" << (run.highlighted ? " (highlight)" : " (normal)");
}

/** The runs that appendHighlighted leaves, told apart by colour; each run's font must go with its
    colour. */
std::vector<TextRun> runsOf (const juce::String& text)
{
    LookAndFeel_Tarnwell lnf;
    const auto normalFont = lnf.interFont (18.0f, 400);
    const auto highlightFont = lnf.interFont (18.0f, 600);
    const auto normal = theme::c (theme::ink);
    const auto highlight = theme::c (theme::accent);

    juce::AttributedString attributed;
    appendHighlighted (attributed, text, normalFont, highlightFont, normal, highlight);

    std::vector<TextRun> runs;
    for (int i = 0; i < attributed.getNumAttributes(); ++i)
    {
        // Attributes are read in order, and the end of a range is exclusive, as in substring: "MCU
        // METER" at the start of a text is 0 to 9.
        const auto& attribute = attributed.getAttribute (i);
        const bool highlighted = attribute.colour == highlight;
        // EXPECT and not ASSERT, because the ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ (attribute.font, highlighted ? highlightFont : normalFont);
        runs.push_back ({ attributed.getText().substring (attribute.range.getStart(), attribute.range.getEnd()), highlighted });
    }

    // Splitting must neither drop nor add characters.
    EXPECT_EQ (attributed.getText(), text);
    return runs;
}
} // namespace

TEST (TextHelpers, AppendHighlightedSplitsAroundTheKeyPhrases)
{
    EXPECT_EQ (runsOf ("MCU METER mode requires a VIRTUAL MIDI PORT."),
               (std::vector<TextRun> { { "MCU METER", true }, { " mode requires a ", false }, { "VIRTUAL MIDI PORT", true }, { ".", false } }));

    // Each curly quote takes three bytes in UTF-8 but counts as one character, so ranges must be
    // counted in characters. fromUTF8 is needed because the literal is not plain ASCII.
    const auto quoted = juce::String::fromUTF8 (" control surface to \xe2\x80\x9cNone\xe2\x80\x9d.");
    EXPECT_EQ (runsOf ("Set the LAUNCHPAD" + quoted), (std::vector<TextRun> { { "Set the ", false }, { "LAUNCHPAD", true }, { quoted, false } }));

    // The earliest phrase wins; matching is case-sensitive.
    EXPECT_EQ (runsOf ("launchpad VIRTUAL MIDI PORT, LAUNCHPAD"),
               (std::vector<TextRun> { { "launchpad ", false }, { "VIRTUAL MIDI PORT", true }, { ", ", false }, { "LAUNCHPAD", true } }));
}

TEST (TextHelpers, TextWithoutPhrasesIsOneNormalRunAndEmptyTextNone)
{
    EXPECT_EQ (runsOf ("WARNING: nothing to see"), (std::vector<TextRun> { { "WARNING: nothing to see", false } }));
    // Empty text gives no run at all, rather than one empty run.
    EXPECT_TRUE (runsOf ({}).empty());
}

TEST (TextHelpers, StringWidthCountsEveryBlank)
{
    LookAndFeel_Tarnwell lnf;
    const auto font = lnf.interFont (17.0f, 400);
    const float word = stringWidth (font, "MORE HELP");

    // Rules out a width near zero, which would make the comparisons below meaningless.
    EXPECT_GT (word, 40.0f);
    // Blanks leave no ink, so a width taken from glyph outlines would lose them at either end. The
    // two blanks must add more than 4 pixels.
    EXPECT_GT (stringWidth (font, "MORE HELP  "), word + 4.0f);
    EXPECT_GT (stringWidth (font, "  MORE HELP"), word + 4.0f);
    EXPECT_GT (stringWidth (font, "  "), 0.0f);
    EXPECT_EQ (stringWidth (font, {}), 0.0f);

    // Widths add up along a line, which the link lines rely on.
    EXPECT_NEAR (stringWidth (font, "Windows: install ") + stringWidth (font, "loopMIDI"),
                 stringWidth (font, "Windows: install loopMIDI"),
                 1.0f);
}
