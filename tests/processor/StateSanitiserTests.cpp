// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/StateSanitiser.h"

#include "processor/AppProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

using glow::StateSanitiser;

namespace
{
// A state block as the framework writes it.
juce::MemoryBlock blockOf (const char* xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (juce::String::fromUTF8 (xmlText)), block);
    return block;
}

// The framework's block around text taken as raw bytes, whatever their encoding.
juce::MemoryBlock rawBlockOf (const char* text)
{
    const auto length = (juce::uint32) std::strlen (text);
    juce::MemoryOutputStream block;
    block.writeInt (0x21324356); // the framework's magic number for a state block
    block.writeInt ((int) length);
    block.write (text, length);
    block.writeByte (0);
    return block.getMemoryBlock();
}
} // namespace

// A block is taken whole, with values that are not finite numbers replaced by the current ones
// (written as the XML writer writes a number), or refused whole. A corrupt ".settings" file can
// hand back any bytes, and JUCE's XML parser reads past the end of text whose last UTF-8 sequence
// is cut short (the address sanitizer build reports that case), so such text is refused.
TEST (StateSanitiser, TakesBlocksWithNumbersAndRefusesTheRest)
{
    using Values = std::vector<std::pair<const char*, const char*>>;

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        bool refused;
        Values values; // the "value" text each id's entry carries afterwards; nullptr: none
    };

    const Case cases[] = {
        { "numbers, in and out of range, kept for the parameters to clamp",
          blockOf (R"(<Parameters><PARAM id="meterStyle" value="17"/><PARAM id="boostDb" value="-5"/><PARAM id="mode" value="1e30"/></Parameters>)"),
          false,
          { { "meterStyle", "17" }, { "boostDb", "-5" }, { "mode", "1e30" } } },
        { "not numbers: the current values",
          blockOf (R"(<Parameters><PARAM id="boostDb" value="nan"/><PARAM id="sensitivity" value="abc"/><PARAM id="mode" value="inf"/><PARAM id="meterStyle" value=""/></Parameters>)"),
          false,
          { { "boostDb", "6.0" }, { "sensitivity", "120.0" }, { "mode", "0.0" }, { "meterStyle", "2.0" } } },
        { "exponents of ten digits and more are no numbers, short ones are",
          blockOf (R"(<Parameters><PARAM id="boostDb" value="0e3922222222222222"/><PARAM id="sensitivity" value="1e-0000000000099999999999"/><PARAM id="meterStyle" value="2e+0000"/></Parameters>)"),
          false,
          { { "boostDb", "6.0" }, { "sensitivity", "120.0" }, { "meterStyle", "2e+0000" } } },
        { "unknown ids and entries without a value pass untouched",
          blockOf (R"(<Parameters><PARAM id="volume" value="nan"/><PARAM id="boostDb"/></Parameters>)"),
          false,
          { { "volume", "nan" }, { "boostDb", nullptr } } },
        { "another root tag", blockOf ("<Something/>"), true, {} },
        { "no state block", juce::MemoryBlock ("\x01\x02not xml at all\xff", 17), true, {} },
        { "no bytes", {}, true, {} },
        { "UTF-8 cut short at the end", rawBlockOf ("<Parameters><PARAM id=\"meterStyle\" value=\"3\"/>\xf4"), true, {} },
        { "a lead byte without its follower", rawBlockOf ("<Parameters><PARAM id=\"meterStyle\" value=\"3\"/><!--\xc3 --></Parameters>"), true, {} },
    };

    const StateSanitiser sanitiser { "Parameters", { { "meterStyle", 2.0f }, { "boostDb", 6.0f }, { "sensitivity", 120.0f }, { "mode", 0.0f } } };

    for (const auto& c : cases)
    {
        const auto state = sanitiser (c.block.isEmpty() ? nullptr : c.block.getData(), (int) c.block.getSize());
        ASSERT_EQ (! state.isValid(), c.refused) << c.name;

        if (c.refused)
            continue;

        EXPECT_EQ (state.getType().toString(), "Parameters") << c.name;
        EXPECT_EQ (state.getNumChildren(), (int) c.values.size()) << c.name;

        for (const auto& [id, value] : c.values)
        {
            const auto entry = state.getChildWithProperty ("id", id);
            ASSERT_TRUE (entry.isValid()) << c.name << ": " << id;
            EXPECT_EQ (entry.hasProperty ("value"), value != nullptr) << c.name << ": " << id;
            if (value != nullptr)
            {
                EXPECT_EQ (entry["value"].toString(), juce::String (value)) << c.name << ": " << id;
            }
        }
    }
}

// The sanitiser made for a tree knows its root tag and every parameter's value at that moment.
TEST (StateSanitiser, ForParametersTakesTheTreesCurrentValues)
{
    glow::AppProcessor processor;
    auto* boost = processor.getAPVTS().getParameter (glow::ids::boostDb);
    boost->setValueNotifyingHost (boost->convertTo0to1 (6.0f));

    const auto block = blockOf (R"(<Parameters><PARAM id="boostDb" value="nan"/></Parameters>)");
    const auto state = StateSanitiser::forParameters (processor.getAPVTS()) (block.getData(), (int) block.getSize());
    ASSERT_TRUE (state.isValid());
    EXPECT_EQ (state.getChildWithProperty ("id", "boostDb")["value"].toString(), "6.0");

    const auto otherTag = blockOf (R"(<Settings><PARAM id="boostDb" value="1"/></Settings>)");
    EXPECT_FALSE (StateSanitiser::forParameters (processor.getAPVTS()) (otherTag.getData(), (int) otherTag.getSize()).isValid());
}
