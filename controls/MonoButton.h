// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "theme/LookAndFeel_Tarnwell.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace glow
{
/** The mono-sum toggle: a green "MONO" caption over a dot that is filled when the button is on
    and a grey ring when it is off. Clicking toggles it; its own button text is not drawn. While
    disabled, caption and dot are drawn in the light grey of the rules (the dot still filled or
    a ring by the state) and the pointer is the plain arrow.

    Message thread only. The look-and-feel is the owner's and must outlive the button.
*/
class MonoButton : public juce::TextButton
{
public:
    explicit MonoButton (LookAndFeel_Tarnwell& lookAndFeel);
    ~MonoButton() override;

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    void enablementChanged() override;

private:
    LookAndFeel_Tarnwell& lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonoButton)
};
} // namespace glow
