// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ChoiceBox.h"

namespace glow
{
namespace
{
    // The items are in place before the attachment selects the parameter's choice among them.
    juce::ComboBox& listChoices (juce::ComboBox& box, const juce::AudioParameterChoice& parameter)
    {
        box.addItemList (parameter.getAllValueStrings(), 1);
        box.setJustificationType (juce::Justification::centred);
        return box;
    }
} // namespace

ChoiceBox::ChoiceBox (juce::AudioParameterChoice& parameter)
    : attachment (parameter, listChoices (*this, parameter))
{
}

ChoiceBox::~ChoiceBox() = default;
} // namespace glow
