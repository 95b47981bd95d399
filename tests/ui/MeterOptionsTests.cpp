// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MeterOptions.h"

#include "emulation/VirtualMidiPorts.h"
#include "tests/ui/EditorFixture.h"
#include "tests/ui/PaintTestHelpers.h"
#include "theme/Theme.h"

#include <gtest/gtest.h>

using namespace glow;

namespace
{
// Tests the row with the peak hold and clip selectors, built on the real parameters of a prepared
// processor. The base class is constructed first, so the processor exists when the options take
// its parameters. One test drives each selector from both sides, parameter to box and box to
// parameter, and the other checks labels, positions and painted pixels.
struct Fixture : test::EditorFixture<VirtualMidiPorts>
{
    // The width of 640 is the one the layout test reckons with when it compares margins and reads
    // the last column.
    Fixture() { options.setBounds (0, 0, 640, MeterOptions::preferredHeight); }

    LookAndFeel_Tarnwell lookAndFeel;
    MeterOptions options { lookAndFeel, processor.getPeakHoldParameter(), processor.getClipParameter() };
};

struct Choice
{
    const char* id;
    // A pointer to the getter, so that a table row can name its box before any MeterOptions
    // exists.
    juce::ComboBox& (MeterOptions::*box)() noexcept;
    juce::StringArray items;
};

// The items stand in the order of the parameter's values: value 2 of the peak hold is "3 s", which
// has item ID 3.
const Choice choices[] = {
    { ids::peakHold, &MeterOptions::getPeakHoldBox, { "Off", "1 s", "3 s", "Until cleared" } },
    { ids::clip, &MeterOptions::getClipBox, { "Live", "Latch" } },
};
} // namespace

TEST (MeterOptions, EachSelectorListsItsChoicesAndFollowsItsParameterBothWays)
{
    for (const auto& choice : choices)
    {
        // A new fixture for each row, because the first checks need parameters still at their
        // defaults.
        Fixture f;
        auto& box = (f.options.*choice.box)();

        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i));
        EXPECT_EQ (items, choice.items) << choice.id;
        // Item IDs start at 1, since JUCE uses 0 for "nothing selected"; the ID is the parameter's
        // value plus one.
        EXPECT_EQ (box.getSelectedId(), 1) << choice.id << ": the default, today's look";

        // A change from anywhere else (a restored state, a host) shows in the box...
        const int last = choice.items.size() - 1;
        f.set (choice.id, (float) last);
        EXPECT_EQ (box.getSelectedId(), last + 1) << choice.id;

        // ...and a choice in the box reaches the parameter.
        box.setSelectedId (1, juce::sendNotificationSync);
        // The box stood on its last item, so ID 1 is a real change, and the synchronous
        // notification has reached the parameter before this line reads it.
        EXPECT_EQ (f.raw (choice.id), 0) << choice.id;
        box.setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (f.raw (choice.id), 1) << choice.id;
    }
}

TEST (MeterOptions, TwoGreenLabelledSelectorsCentredBelowARule)
{
    Fixture f;
    auto& peakHold = f.options.getPeakHoldBox();
    auto& clip = f.options.getClipBox();

    const auto labelOf = [&f] (const char* id)
    {
        for (auto* child : f.options.getChildren())
            if (child->getComponentID() == id)
                return dynamic_cast<juce::Label*> (child);
        // The cast gives both returns of the lambda the same type, which its deduced return type
        // requires.
        return static_cast<juce::Label*> (nullptr);
    };
    auto* peakHoldLabel = labelOf ("peakHoldLabel");
    auto* clipLabel = labelOf ("clipLabel");
    ASSERT_NE (peakHoldLabel, nullptr);
    ASSERT_NE (clipLabel, nullptr);
    EXPECT_EQ (peakHoldLabel->getText(), "PEAK HOLD");
    EXPECT_EQ (clipLabel->getText(), "CLIP");
    EXPECT_EQ (peakHoldLabel->findColour (juce::Label::textColourId), theme::c (theme::accent));

    // Left to right: label, box, label, box, all on one row, the row centred both ways.
    EXPECT_LE (peakHoldLabel->getRight(), peakHold.getX());
    EXPECT_LE (peakHold.getRight(), clipLabel->getX());
    EXPECT_LE (clipLabel->getRight(), clip.getX());
    EXPECT_EQ (peakHold.getHeight(), 28);
    EXPECT_EQ (peakHold.getY(), clip.getY());
    // The first pixel row belongs to the rule, so the boxes are centred in what remains: a height
    // of 49 would put them at 11.
    EXPECT_EQ (peakHold.getY(), 1 + (MeterOptions::preferredHeight - 1 - 28) / 2);
    // One pixel of slack, as an odd remainder cannot be split evenly between the two margins.
    EXPECT_NEAR (peakHoldLabel->getX(), 640 - clip.getRight(), 1);

    const auto image = test::paintToImage (f.options);
    EXPECT_TRUE (test::pixelIs (image, 0, 0, theme::rule));
    EXPECT_TRUE (test::pixelIs (image, 639, 0, theme::rule));
    EXPECT_TRUE (test::pixelIs (image, 5, 1, 0x00000000));
}
