// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HelpPanel.h"

#include "theme/TextHelpers.h"
#include "theme/Theme.h"
#include "ui/HelpLinks.h"

#include <BinaryData.h>

#include <algorithm>

namespace glow
{
namespace
{
    // Paints a page of setup instructions with a footer, and handles the clicks on the four links
    // drawn in it. There are no child controls for the links: each paint measures the text, places
    // it and stores a rectangle for every link, and the mouse handlers test the pointer against
    // those rectangles. A click then opens a web page, shows the log file or its folder, or writes
    // the embedded licence text to a temporary file and opens that.
    constexpr float top = 20.0f;
    constexpr float headingGap = 6.0f;
    constexpr float footerHeight = 13.0f;

    // These strings are built from one another during static initialisation, which runs from top
    // to bottom within a source file. The quotes must stay above noneText, and noneText above the
    // texts that use it.
    const juce::String openQuote = juce::String::charToString ((juce::juce_wchar) 0x201C);
    const juce::String closeQuote = juce::String::charToString ((juce::juce_wchar) 0x201D);
    const juce::String noneText = openQuote + "None" + closeQuote;

    const juce::String introText = "This software turns your LAUNCHPAD into a meter bridge for the first 8 channels. "
                                   "To do so, we need to create a VIRTUAL MIDI PORT. We don't want your DAW to know you have "
                                   "a LAUNCHPAD. We want it to interact with the VIRTUAL MIDI PORT instead.";
    const juce::String portHeadingText = "Make a port:";
    const juce::String prefsHeadingText = "Set up the port in MIDI Preferences:";
    const juce::String settingsText = "Control Surface = MackieControl\nInput = None (VERY IMPORTANT, THIS NEEDS TO BE " + noneText + ".)\nOutput = your VIRTUAL MIDI PORT";
    const juce::String warningText = "WARNING: Even though we're hiding the LAUNCHPAD from the DAW, it might find it and "
                                     "claim it for itself. Set the LAUNCHPAD control surface to " +
                                     noneText + " to stop it.";
    const juce::String clearHeadingText = "Clear a clip or a held peak:";
    const juce::String clearText = "Press any pad of a meter on the LAUNCHPAD to clear that meter. The topmost round button "
                                   "on the right clears every meter. A click on a column of the preview does the same as a press.";

    // underlineY is the baseline of the text, and the bar starts 1.5 pixels below it. It is filled
    // with the current colour of g, so call this after drawing the link and before changing the
    // colour.
    void drawUnderline (juce::Graphics& g, float x, float underlineY, float width)
    {
        g.fillRect (x, underlineY + 1.5f, width, 1.0f);
    }
} // namespace

//==============================================================================
HelpPanel::HelpPanel (const LookAndFeel_Tarnwell& lookAndFeel, const juce::File& logFileToShow)
    : bodyFont (lookAndFeel.interFont (17.0f, 400))
    , boldFont (lookAndFeel.interFont (17.0f, 600))
    , logFile (logFileToShow)
{
    // The look-and-feel serves only to make the two fonts above and is not kept, so it need not
    // outlive the panel on their account.
    setSize (defaultWidth, defaultHeight);
    // The panel takes the clicks itself and lets none through to child components, since the links
    // are only painted.
    setInterceptsMouseClicks (true, false);
}

HelpPanel::~HelpPanel() = default;

juce::String HelpPanel::footerNotice()
{
    // The non-ASCII part goes through fromUTF8 because String's plain char constructor expects
    // ASCII. Keep a character that is not a hex digit after each escape, or the escape would
    // swallow it.
    return juce::String ("Glowstack ") + JucePlugin_VersionString + juce::String::fromUTF8 (" \xc2\xb7 \xc2\xa9 the Glowstack developers");
}

juce::AttributedString HelpPanel::body (const juce::String& text) const
{
    juce::AttributedString block;
    block.setJustification (juce::Justification::left);
    block.setLineSpacing (4.0f);
    appendHighlighted (block, text, bodyFont, boldFont, theme::c (theme::ink), theme::c (theme::accent));
    return block;
}

juce::AttributedString HelpPanel::heading (const juce::String& text) const
{
    juce::AttributedString block;
    block.setJustification (juce::Justification::left);
    block.append (text, boldFont, theme::c (theme::ink));
    return block;
}

//==============================================================================
void HelpPanel::paint (juce::Graphics& g)
{
    g.fillAll (theme::c (theme::paper));

    const auto x = (float) margin;
    const auto textW = (float) (getWidth() - 2 * margin);
    const float lineH = bodyFont.getHeight() + 5.0f;
    float y = top;

    const auto intro = body (introText);
    const auto portHeading = heading (portHeadingText);
    const auto prefsHeading = heading (prefsHeadingText);
    const auto settings = body (settingsText);
    const auto warning = body (warningText);
    const auto clearHeading = heading (clearHeadingText);
    const auto clear = body (clearText);

    // Must equal what the two drawLinkLine calls return together, as they advance y by lineH + 2
    // each.
    const float links = (lineH + 2.0f) * 2.0f;
    const float total = layoutHeight (intro, textW) + layoutHeight (portHeading, textW) + headingGap + links + layoutHeight (prefsHeading, textW) + headingGap + layoutHeight (settings, textW) + layoutHeight (warning, textW) + layoutHeight (clearHeading, textW) + headingGap + layoutHeight (clear, textW);
    const float available = (float) getHeight() - 40.0f - 30.0f;
    // Four gaps are shared out: after the intro, the links, the settings and the warning. With 530
    // available and a total of 450 each is 20, and the text ends 50 pixels above the bottom edge,
    // clear of the footer. With a total of 500 the share would be 7.5, so the floor of 10 applies
    // and the text ends 10 pixels lower. A new section must be added to the total, and its gap to
    // the divisor.
    const float gap = std::max (10.0f, (available - total) / 4.0f);

    y += drawBlock (g, intro, x, y, textW) + gap;
    y += drawBlock (g, portHeading, x, y, textW) + headingGap;
    y += drawLinkLine (g, y, "Mac: Ableton has a nice guide ", "here", ".", guideLinkRect);
    y += drawLinkLine (g, y, "Windows: install ", "loopMIDI", ".", loopMidiLinkRect);
    y += gap;
    y += drawBlock (g, prefsHeading, x, y, textW) + headingGap;
    y += drawBlock (g, settings, x, y, textW) + gap;
    y += drawBlock (g, warning, x, y, textW) + gap;
    y += drawBlock (g, clearHeading, x, y, textW) + headingGap;
    drawBlock (g, clear, x, y, textW);

    drawFooter (g);
}

// Sets prefix, link and suffix side by side by adding up their measured widths: with widths of 200
// and 30, the link starts at x + 200 and the suffix at x + 230. Each text box is 2 pixels wider
// than measured, so that rounding does not cut off the last glyph. Returns the distance to the
// next line.
float HelpPanel::drawLinkLine (juce::Graphics& g, float y, const juce::String& prefix, const juce::String& link, const juce::String& suffix, juce::Rectangle<float>& hitArea)
{
    const auto x = (float) margin;
    const float lineH = bodyFont.getHeight() + 5.0f;
    const float w1 = stringWidth (bodyFont, prefix);
    const float w2 = stringWidth (bodyFont, link);
    const float w3 = stringWidth (bodyFont, suffix);
    g.setFont (bodyFont);

    g.setColour (theme::c (theme::ink));
    g.drawText (prefix, juce::Rectangle<float> (x, y, w1 + 2.0f, lineH), juce::Justification::left, false);

    g.setColour (theme::c (theme::link));
    g.drawText (link, juce::Rectangle<float> (x + w1, y, w2 + 2.0f, lineH), juce::Justification::left, false);
    drawUnderline (g, x + w1, (lineH - bodyFont.getHeight()) * 0.5f + y + bodyFont.getAscent(), w2);
    // The hit area has the link's measured width, without the 2 spare pixels, so it ends where the
    // suffix begins.
    hitArea = { x + w1, y, w2, lineH };

    g.setColour (theme::c (theme::ink));
    g.drawText (suffix, juce::Rectangle<float> (x + w1 + w2, y, w3 + 2.0f, lineH), juce::Justification::left, false);

    return lineH + 2.0f;
}

void HelpPanel::drawFooter (juce::Graphics& g)
{
    const auto font = bodyFont.withHeight (footerHeight);
    const float fh = font.getHeight();
    const float fy = (float) getHeight() - 20.0f - fh;
    // The footer is laid out from this right edge leftwards: log link, separator, licence link,
    // then the notice in what remains.
    const float textRight = (float) (getWidth() - margin);
    // The footer's text boxes are 4 pixels taller than the font and centre their text, so the
    // baseline is 2 pixels plus the ascent below fy. Both links share it.
    const float underlineY = (fh + 4.0f - fh) * 0.5f + fy + font.getAscent();
    g.setFont (font);

    const juce::String logText ("Show log file");
    const float w = stringWidth (font, logText);
    const float x = textRight - w;
    g.setColour (theme::c (theme::link));
    g.drawText (logText, juce::Rectangle<float> (x, fy, w + 2.0f, fh + 4.0f), juce::Justification::left, false);
    drawUnderline (g, x, underlineY, w);
    // The hit area reaches 4 pixels past the text on either side and 2 above and below its box, as
    // the footer type is small. The licence link's area does the same, so the two stay apart only
    // while the separator is wider than 8 pixels.
    logLinkRect = { x - 4.0f, fy - 2.0f, w + 8.0f, fh + 8.0f };

    const auto separator = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar) 0x00B7) + "  ";
    const float sw = stringWidth (font, separator);
    g.setColour (theme::c (theme::mutedInk));
    g.drawText (separator, juce::Rectangle<float> (x - sw, fy, sw + 2.0f, fh + 4.0f), juce::Justification::left, false);

    const juce::String licenseText ("License");
    const float lw = stringWidth (font, licenseText);
    const float lx = x - sw - lw;
    g.setColour (theme::c (theme::link));
    g.drawText (licenseText, juce::Rectangle<float> (lx, fy, lw + 2.0f, fh + 4.0f), juce::Justification::left, false);
    drawUnderline (g, lx, underlineY, lw);
    licenseLinkRect = { lx - 4.0f, fy - 2.0f, lw + 8.0f, fh + 8.0f };

    // The notice takes what is left of the line, left of the links, and is shortened with an
    // ellipsis rather than run into them.
    const float noticeWidth = std::max (0.0f, lx - 12.0f - (float) margin);
    // With lx at 400 and a margin of 24 the notice gets 364 pixels. The floor of 0 keeps a narrow
    // panel from giving it a negative width.
    g.setColour (theme::c (theme::mutedInk));
    g.drawText (footerNotice(), juce::Rectangle<float> ((float) margin, fy, noticeWidth, fh + 4.0f), juce::Justification::left, true);
}

//==============================================================================
void HelpPanel::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // The same four rectangles decide the click in mouseUp, so a new link has to be added in both
    // places.
    const bool overLink = loopMidiLinkRect.contains (p) || guideLinkRect.contains (p) || logLinkRect.contains (p) || licenseLinkRect.contains (p);
    setMouseCursor (overLink ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void HelpPanel::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void HelpPanel::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.position;

    // The position of the release decides, and the first rectangle that contains it wins.
    if (loopMidiLinkRect.contains (p))
        openUrl (juce::URL (helpLinks::loopMidiDownload));
    else if (guideLinkRect.contains (p))
        openUrl (juce::URL (helpLinks::macVirtualMidiGuide));
    else if (logLinkRect.contains (p))
        showLogFile();
    else if (licenseLinkRect.contains (p))
        showLicense();
}

void HelpPanel::showLogFile()
{
    // Looked up at each click, so a log file created after the panel opened is found. Until it
    // exists, its folder is shown.
    revealFile (logFile.existsAsFile() ? logFile : logFile.getParentDirectory());
}

void HelpPanel::showLicense()
{
    const auto file = launchpadLicenseFile();
    // The write reports no result here, so the file's presence is the test. If there is no file,
    // the click does nothing.
    if (! file.existsAsFile())
        return;

    // When the system cannot start a viewer for the file, it is shown in its folder instead.
    if (! openFile (file))
        revealFile (file);
}

void HelpPanel::openUrl (const juce::URL& url)
{
    url.launchInDefaultBrowser();
}

void HelpPanel::revealFile (const juce::File& file)
{
    file.revealToUser();
}

bool HelpPanel::openFile (const juce::File& file)
{
    // For a document, startAsProcess opens the application the system associates with it. The
    // result tells showLicense whether it needs its fallback.
    return file.startAsProcess();
}

//==============================================================================
juce::File launchpadLicenseFile()
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Glowstack LICENSE.txt");
    // The text is compiled into the binary, so no installed copy is needed. Each call replaces the
    // file's contents, so repeated calls reuse the one name rather than pile up copies.
    file.replaceWithData (BinaryData::LICENSE_txt, (size_t) BinaryData::LICENSE_txtSize);
    return file;
}
} // namespace glow
