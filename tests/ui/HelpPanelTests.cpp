// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFolder.h"
#include "ui/HelpPanel.h"

#include "log/Log.h"
#include "tests/ui/PaintTestHelpers.h"
#include "theme/Theme.h"
#include "ui/HelpLinks.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

using namespace glow;

namespace
{
// Checks the help panel's size, footer, links and mouse cursor without a window. Fixture paints
// the panel once, which is what gives the links their rectangles, then tests click at those
// rectangles or read pixels of the image. RecordingHelpPanel overrides the three desktop actions
// and keeps their arguments in lists, so no browser or file viewer starts. The log and licence
// tests do touch real files, in the settings folder and the temp folder.
constexpr uint32_t linkBlue = 0xFF4488EE;

/** A panel that records what its links would do on the desktop. */
class RecordingHelpPanel : public HelpPanel
{
public:
    using HelpPanel::HelpPanel;

    void openUrl (const juce::URL& url) override { urls.add (url.toString (false)); }
    void revealFile (const juce::File& file) override { revealed.add (file); }
    bool openFile (const juce::File& file) override
    {
        opened.add (file);
        // The answer steers the panel: after false it falls back to revealFile, as the licence
        // test shows.
        return canOpen;
    }

    juce::StringArray urls;
    juce::Array<juce::File> revealed;
    juce::Array<juce::File> opened;
    bool canOpen = true;
};

struct Fixture
{
    // Runs after all members are built. Without this paint the link rectangles stay empty and
    // every click on them would miss.
    Fixture() { image = test::paintToImage (panel); }

    // Links act on the release, so mouseUp alone is enough, and calling it directly needs no
    // window or message loop.
    void click (juce::Point<float> at) { panel.mouseUp (test::pressAt (panel, at)); }

    /** The leftmost and rightmost columns of the footer line with a pixel of this colour. */
    juce::Range<int> footerColumnsOf (uint32_t argb) const
    {
        // The log link only supplies the rows to search; the columns cover the whole width, so the
        // notice on the left is found too.
        const auto footer = panel.getLogLinkRect().toNearestInt();
        int first = -1, last = -1;

        for (int y = footer.getY(); y < footer.getBottom(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (test::pixelIs (image, x, y, argb, 40))
                {
                    first = first < 0 ? x : std::min (first, x);
                    last = std::max (last, x);
                }

        // The end is the last matching column itself, not one past it: hits from 300 to 395 give
        // 300 and 395. With no hit both are -1.
        return { first, last };
    }

    // Declared before the panel that refers to it, so it is destroyed after it.
    LookAndFeel_Tarnwell lookAndFeel;
    RecordingHelpPanel panel { lookAndFeel, standaloneLogFile() };
    juce::Image image;
};
} // namespace

TEST (HelpPanel, Is420By630OnPaper)
{
    Fixture f;
    EXPECT_EQ (f.panel.getBounds(), juce::Rectangle<int> (0, 0, 420, 630));
    EXPECT_TRUE (test::pixelIs (f.image, 2, 2, theme::paper));
    EXPECT_TRUE (test::pixelIs (f.image, 417, 627, theme::paper));
}

TEST (HelpPanel, FooterHasTheNoticeOnTheLeftAndTheLinksEnding24PixelsFromTheRight)
{
    Fixture f;

    // The clickable area reaches 4 pixels past the margin where the text ends: 400 against 396.
    // Below, it ends at 616.
    EXPECT_EQ (f.panel.getLogLinkRect().getRight(), 420.0f - 24.0f + 4.0f);
    EXPECT_LT (f.panel.getLicenseLinkRect().getRight(), f.panel.getLogLinkRect().getX());
    EXPECT_EQ (f.panel.getLogLinkRect().getBottom(), 630.0f - 20.0f + 6.0f);

    const auto links = f.footerColumnsOf (linkBlue);
    // The last blue column may lie between 393 and 396, since a glyph need not fill its box to the
    // edge.
    EXPECT_GE (links.getEnd(), 420 - 24 - 3);
    EXPECT_LE (links.getEnd(), 420 - 24);

    const auto notice = f.footerColumnsOf (theme::mutedInk);
    EXPECT_LE (notice.getStart(), 24 + 2);
    EXPECT_GE (notice.getStart(), 24);

    EXPECT_TRUE (HelpPanel::footerNotice().startsWith ("Glowstack 0.9.0"));
    EXPECT_TRUE (HelpPanel::footerNotice().contains ("the Glowstack developers"));
}

TEST (HelpPanel, OutsideLinksOpenTheirPagesAndTheTextAroundThemDoesNothing)
{
    Fixture f;
    const auto loopMidi = f.panel.getLoopMidiLinkRect();
    const auto guide = f.panel.getGuideLinkRect();
    ASSERT_FALSE (loopMidi.isEmpty());
    ASSERT_FALSE (guide.isEmpty());
    EXPECT_GT (loopMidi.getY(), guide.getY());
    EXPECT_GT (loopMidi.getX(), 24.0f + 50.0f); // after "Windows: install "

    f.click ({ 30.0f, loopMidi.getCentreY() });                      // "Windows: install "
    f.click ({ loopMidi.getRight() + 3.0f, loopMidi.getCentreY() }); // "."
    EXPECT_TRUE (f.panel.urls.isEmpty());

    f.click (loopMidi.getCentre());
    f.click (guide.getCentre());
    // The comparison includes the order, so loopMidi comes first, as it was clicked first.
    EXPECT_EQ (f.panel.urls, (juce::StringArray { helpLinks::loopMidiDownload, helpLinks::macVirtualMidiGuide }));
    EXPECT_TRUE (f.panel.revealed.isEmpty());
    EXPECT_TRUE (f.panel.opened.isEmpty());
}

TEST (HelpPanel, LinksWorkOnlyOnceTheyArePainted)
{
    LookAndFeel_Tarnwell lookAndFeel;
    RecordingHelpPanel panel (lookAndFeel, standaloneLogFile());
    EXPECT_TRUE (panel.getLogLinkRect().isEmpty());

    // Clicks every fourth row down one column, 158 points on a panel 630 high, so that rows
    // holding links are hit as well.
    for (int y = 0; y < panel.getHeight(); y += 4)
        panel.mouseUp (test::pressAt (panel, { 200.0f, (float) y }));

    EXPECT_TRUE (panel.urls.isEmpty());
    EXPECT_TRUE (panel.revealed.isEmpty());
}

TEST (HelpPanel, ShowLogFileRevealsTheLogOrElseItsFolder)
{
    Fixture f;
    const auto log = standaloneLogFile();
    EXPECT_EQ (log, standaloneLogFile()); // the very file the logger writes, beside the settings
    EXPECT_EQ (log.getFileName(), "Glowstack Launchpad Mini MK3.log");
    EXPECT_EQ (log.getParentDirectory().getFileName(), "Glowstack Launchpad Mini MK3");

    // This is the log's real place, so the test notes whether a log was there and later deletes
    // only one that it created.
    const bool existed = log.existsAsFile();
    if (! existed)
    {
        f.click (f.panel.getLogLinkRect().getCentre());
        ASSERT_EQ (f.panel.revealed.size(), 1);
        EXPECT_EQ (f.panel.revealed[0], log.getParentDirectory());
        // Creates the missing parent folders too, so it also works where the application has never
        // run.
        ASSERT_TRUE (log.create().wasOk());
    }

    f.click (f.panel.getLogLinkRect().getCentre());
    // The last entry is checked because the list holds one or two, depending on whether the log
    // existed before.
    EXPECT_EQ (f.panel.revealed.getLast(), log);

    if (! existed)
        log.deleteFile();
}

TEST (HelpPanel, LicenseIsRewrittenAndOpenedOnEveryClick)
{
    Fixture f;
    const auto licence = juce::String::fromUTF8 (BinaryData::LICENSE_txt, BinaryData::LICENSE_txtSize);

    f.click (f.panel.getLicenseLinkRect().getCentre());
    ASSERT_EQ (f.panel.opened.size(), 1);
    const auto file = f.panel.opened[0];
    EXPECT_EQ (file.getFileName(), "Glowstack LICENSE.txt");
    EXPECT_EQ (file.getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));
    EXPECT_EQ (file.loadFileAsString(), licence);

    // Spoils the file on purpose: only a click that writes it again can bring the licence text
    // back.
    ASSERT_TRUE (file.replaceWithText ("changed"));
    f.panel.canOpen = false; // no application for text files: the file is revealed instead
    f.click (f.panel.getLicenseLinkRect().getCentre());
    EXPECT_EQ (f.panel.opened.size(), 2);
    EXPECT_EQ (file.loadFileAsString(), licence);
    // Exactly one entry, which also proves that the first click, whose opening succeeded, revealed
    // nothing.
    EXPECT_EQ (f.panel.revealed, juce::Array<juce::File> { file });
}

TEST (HelpPanel, PointingHandOverLinksOnly)
{
    Fixture f;
    f.panel.mouseMove (test::pressAt (f.panel, f.panel.getGuideLinkRect().getCentre()));
    EXPECT_EQ (f.panel.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    f.panel.mouseMove (test::pressAt (f.panel, { 200.0f, 10.0f }));
    EXPECT_EQ (f.panel.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}
