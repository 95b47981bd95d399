// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DawWarnings.h"

#include "theme/TextHelpers.h"
#include "theme/Theme.h"

#include <algorithm>

namespace glow
{
namespace
{
    // Paints a centred block of advice text whose last line acts as a link. Painting measures
    // every piece of text first, shares the spare height out as gaps, draws from top to bottom and
    // leaves the link's rectangle in moreHelpRect. The mouse handlers only read that rectangle, so
    // the cursor and the click follow the latest paint.
    const juce::String openQuote = juce::String::charToString ((juce::juce_wchar) 0x201C);
    const juce::String closeQuote = juce::String::charToString ((juce::juce_wchar) 0x201D);

    // A spacing of 0 leaves AttributedString's own default in place, which is enough for the
    // one-line heading.
    juce::AttributedString centredText (float lineSpacing)
    {
        juce::AttributedString text;
        text.setJustification (juce::Justification::centred);
        if (lineSpacing > 0.0f)
            text.setLineSpacing (lineSpacing);
        return text;
    }
} // namespace

// The look-and-feel is kept by reference and asked for fonts at each paint, so it must outlive
// this component.
DawWarnings::DawWarnings (const LookAndFeel_Tarnwell& lookAndFeelToUse)
    : lookAndFeel (lookAndFeelToUse)
{
}

void DawWarnings::paint (juce::Graphics& g)
{
    drawWarnings (g, getLocalBounds());
}

void DawWarnings::drawWarnings (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto body = lookAndFeel.interFont (18.0f, 400);
    const auto bold = lookAndFeel.interFont (18.0f, 600);
    const auto title = lookAndFeel.interFont (22.0f, 600);
    const float lineH = body.getHeight() + 3.0f;
    const auto ink = theme::c (theme::ink);
    const auto accent = theme::c (theme::accent);

    auto requirement = centredText (3.0f);
    appendHighlighted (requirement, "MCU METER mode requires a VIRTUAL MIDI PORT.", body, bold, ink, accent);

    auto heading = centredText (0.0f);
    heading.append ("WARNINGS", title, ink);

    auto dawWarning = centredText (3.0f);
    appendHighlighted (dawWarning,
                       "Your DAW might claim the LAUNCHPAD for itself. Set the Control Surface to " + openQuote + "None" + closeQuote + " to stop it.",
                       body,
                       bold,
                       ink,
                       accent);

    const auto x = (float) area.getX();
    const auto w = (float) area.getWidth();
    const float total = layoutHeight (requirement, w) + (layoutHeight (heading, w) + 2.0f + layoutHeight (dawWarning, w)) + lineH;
    // The height left under the 16-pixel inset is halved into a gap above the requirement and one
    // above the link. With a height of 300 and a total of 220 each gap is 32 and the link ends at
    // 300. Below the floor of 12 the block runs past the bottom instead of closing up.
    const float gap = std::max (12.0f, ((float) area.getHeight() - 16.0f - total) * 0.5f);

    float y = (float) area.getY() + 16.0f;
    y += drawBlock (g, heading, x, y, w) + 2.0f;
    y += drawBlock (g, dawWarning, x, y, w);
    y += gap;
    y += drawBlock (g, requirement, x, y, w);
    y += gap;

    const juce::String link ("MORE HELP");
    const float tw = stringWidth (body, link);
    const float lx = (w - tw) * 0.5f + x;

    g.setFont (body);
    g.setColour (theme::c (theme::link));
    g.drawText (link, juce::Rectangle<float> (lx, y, tw + 2.0f, lineH), juce::Justification::left, false);

    // The text is centred vertically in lineH, so its baseline lies half the extra height plus the
    // ascent below y.
    const float underline = (lineH - body.getHeight()) * 0.5f + y + body.getAscent();
    g.fillRect (lx, underline + 1.5f, tw, 1.0f);

    // Mouse positions are compared with this directly, so `area` has to be in the component's own
    // coordinates.
    moreHelpRect = { lx, y, tw, lineH };
}

void DawWarnings::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (moreHelpRect.contains (e.position) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void DawWarnings::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void DawWarnings::mouseUp (const juce::MouseEvent& e)
{
    if (moreHelpRect.contains (e.position) && onMoreHelp != nullptr)
        onMoreHelp();
}
} // namespace glow
