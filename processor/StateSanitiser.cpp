// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/StateSanitiser.h"

#include <algorithm>
#include <cmath>

namespace glow
{

namespace
{
    // JUCE's number reader keeps the exponent in an int, which overflows from ten digits on (leading
    // zeros aside). Exponents that long lie far outside every parameter's range, so such text is no
    // number here, and it never reaches the reader.
    bool hasShortExponent (const juce::String& text)
    {
        const auto exponentStart = text.indexOfAnyOf ("eE");

        if (exponentStart < 0)
            return true;

        const auto exponent = text.substring (exponentStart + 1).trimCharactersAtStart ("+-").trimCharactersAtStart ("0");
        return exponent.initialSectionContainingOnly ("0123456789").length() <= 4;
    }

    bool isFiniteNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE") || ! hasShortExponent (trimmed))
            return false;

        return std::isfinite (trimmed.getDoubleValue());
    }

    // The text of a state block (behind the framework's magic number and length) must be valid
    // UTF-8: JUCE's XML parser steps over a multi-byte sequence by its lead byte and reads past the
    // end of text whose last sequence is cut short. Blocks too short to carry text are left to the
    // framework, which refuses them.
    bool hasValidUtf8Text (const void* data, int sizeInBytes)
    {
        constexpr int headerBytes = 8;

        if (data == nullptr || sizeInBytes <= headerBytes)
            return true;

        const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        const auto length = std::min (sizeInBytes - headerBytes, declaredLength);
        return length <= 0 || juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data) + headerBytes, length);
    }
} // namespace

StateSanitiser::StateSanitiser (juce::Identifier stateTypeToUse, std::map<juce::String, float> currentValuesToUse)
    : stateType (std::move (stateTypeToUse))
    , currentValues (std::move (currentValuesToUse))
{
}

StateSanitiser StateSanitiser::forParameters (const juce::AudioProcessorValueTreeState& tree)
{
    std::map<juce::String, float> values;

    for (const auto* parameter : tree.processor.getParameters())
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
            values[withId->getParameterID()] = tree.getRawParameterValue (withId->getParameterID())->load();

    return { tree.state.getType(), std::move (values) };
}

juce::ValueTree StateSanitiser::operator() (const void* data, int sizeInBytes) const
{
    if (! hasValidUtf8Text (data, sizeInBytes))
        return {};

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (stateType.toString()))
        return {};

    replaceValuesThatAreNotNumbers (*xml);
    return juce::ValueTree::fromXml (*xml);
}

void StateSanitiser::replaceValuesThatAreNotNumbers (juce::XmlElement& state) const
{
    for (auto* child : state.getChildIterator())
    {
        const auto current = currentValues.find (child->getStringAttribute ("id"));

        if (current == currentValues.end() || ! child->hasAttribute ("value"))
            continue;

        if (! isFiniteNumber (child->getStringAttribute ("value")))
            child->setAttribute ("value", current->second);
    }
}

} // namespace glow
