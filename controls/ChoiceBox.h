// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace glow
{
/** A selector for a choice parameter: the parameter's own names as items 1, 2, ... in order, the
    text centred. It follows the parameter both ways through an attachment: a change from anywhere
    else shows in the box, and a choice in the box reaches the parameter as one gesture.

    Message thread only. The parameter outlives the box.
*/
class ChoiceBox : public juce::ComboBox
{
public:
    explicit ChoiceBox (juce::AudioParameterChoice& parameter);
    ~ChoiceBox() override;

private:
    juce::ComboBoxParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceBox)
};
} // namespace glow
