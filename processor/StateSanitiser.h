// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace glow
{

// Turns a saved-state block, as the host hands it back, into the state the parameter tree takes,
// or refuses it. A stored value that is not a finite number would reach a parameter as
// not-a-number, so such a value is replaced by the parameter's current one; values out of range
// are left for the parameters to clamp. Entries of unknown ids are passed on untouched.
//
// Message thread. A value: it keeps the current values it was made with and changes nothing.
class StateSanitiser
{
public:
    // stateType: the tag of the tree's root. currentValues: each parameter's plain value by id.
    StateSanitiser (juce::Identifier stateType, std::map<juce::String, float> currentValues);

    // The sanitiser for this tree, with its parameters' values as they are now.
    static StateSanitiser forParameters (const juce::AudioProcessorValueTreeState& tree);

    // The state to replace the tree's with, from a block that the framework's copyXmlToBinary
    // wrote; an invalid tree when the block is refused whole: text that is not valid UTF-8, no XML,
    // or XML under another root tag.
    juce::ValueTree operator() (const void* data, int sizeInBytes) const;

private:
    void replaceValuesThatAreNotNumbers (juce::XmlElement& state) const;

    juce::Identifier stateType;
    std::map<juce::String, float> currentValues;
};

} // namespace glow
