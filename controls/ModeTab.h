// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "theme/LookAndFeel_Tarnwell.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace glow
{
/** One tab of the mode selector: its caption in upper case, and a 3-pixel bar in its accent
    colour along the top while it is the active tab.

    A press only calls onClick; the tab never changes its own active flag, which its owner sets
    from the state it shows. Message thread only. The look-and-feel is the owner's and must
    outlive the tab.
*/
class ModeTab : public juce::Component
{
public:
    ModeTab (LookAndFeel_Tarnwell& lookAndFeel, juce::String text, juce::Colour accent);
    ~ModeTab() override;

    /** Stores the flag and repaints, only when it changes. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Called on a mouse press; may be empty. */
    std::function<void()> onClick;

private:
    LookAndFeel_Tarnwell& lookAndFeel;
    juce::String text;
    juce::Colour accent;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeTab)
};
} // namespace glow
