// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "theme/LookAndFeel_Tarnwell.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace glow
{
/** The content of the "Setup Guide" dialog, 420 x 630: one page on setting up the DAW meter mode
    (a virtual MIDI port, the DAW's Mackie Control surface on it, the Launchpad kept away from the
    DAW) and on clearing a meter's clip and held peak from the pads, with two links to outside
    pages and a footer with the product name, version and notice on the left and the "License"
    and "Show log file" links on the right.

    It has no children: it paints everything itself and finds its links by the areas it last
    painted them in, so a link works only after the first paint. It keeps copies of the editor's
    two body fonts and no reference to the editor. "Show log file" reveals the log file it was
    given (the one the application logs to: standaloneLogFile()). Message thread only.
*/
class HelpPanel : public juce::Component
{
public:
    static constexpr int defaultWidth = 420;
    static constexpr int defaultHeight = 630;
    static constexpr int margin = 24;

    HelpPanel (const LookAndFeel_Tarnwell& lookAndFeel, const juce::File& logFile);
    ~HelpPanel() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The product name, version and notice that the footer shows on the left. */
    static juce::String footerNotice();

    // The links' hit areas as last painted; empty before the first paint.
    juce::Rectangle<float> getLoopMidiLinkRect() const noexcept { return loopMidiLinkRect; }
    juce::Rectangle<float> getGuideLinkRect() const noexcept { return guideLinkRect; }
    juce::Rectangle<float> getLogLinkRect() const noexcept { return logLinkRect; }
    juce::Rectangle<float> getLicenseLinkRect() const noexcept { return licenseLinkRect; }

protected:
    // What the links do on the desktop; tests replace them to watch the clicks.
    virtual void openUrl (const juce::URL& url);
    virtual void revealFile (const juce::File& file);
    virtual bool openFile (const juce::File& file);

private:
    juce::AttributedString body (const juce::String& text) const;
    juce::AttributedString heading (const juce::String& text) const;
    float drawLinkLine (juce::Graphics&, float y, const juce::String& prefix, const juce::String& link, const juce::String& suffix, juce::Rectangle<float>& hitArea);
    void drawFooter (juce::Graphics&);
    void showLogFile();
    void showLicense();

    juce::Font bodyFont;
    juce::Font boldFont;
    const juce::File logFile;
    juce::Rectangle<float> loopMidiLinkRect;
    juce::Rectangle<float> guideLinkRect;
    juce::Rectangle<float> logLinkRect;
    juce::Rectangle<float> licenseLinkRect;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPanel)
};

/** "Glowstack LICENSE.txt" in the temporary folder, overwritten with the embedded licence text on
    every call. A failed write is not reported: the caller tests whether the file exists. */
juce::File launchpadLicenseFile();
} // namespace glow
