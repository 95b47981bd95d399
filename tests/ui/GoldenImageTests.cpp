// SPDX-License-Identifier: GPL-3.0-or-later
// The whole panel, drawn headlessly in the states a user sees, against reference images: any
// change of a pixel anywhere shows here, whatever moved in the code.
#include "ui/AppEditor.h"

#include "daw/McuMeterPicture.h"
#include "daw/McuMeters.h"
#include "emulation/VirtualMidiPorts.h"
#include "processor/AppProcessor.h"
#include "tests/ui/EditorFixture.h"
#include "tests/ui/GoldenImage.h"
#include "tests/ui/PaintTestHelpers.h"
#include "ui/HelpPanel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace glow;

namespace
{
struct Fixture : test::EditorFixture<VirtualMidiPorts>
{
    Fixture()
    {
        ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);
        settings.setValue ("mcuPortName", VirtualMidiPorts::dawPortName);
    }

    /** Eight strips at rising levels as a DAW reports them, strip 3 clipping and strip 6 armed. */
    void showDawStrips()
    {
        McuMeters meters;
        constexpr double now = 10000.0;

        for (int strip = 0; strip < 8; ++strip)
            meters.process (juce::MidiMessage::channelPressureChange (1, strip * 16 + 5 + strip), now);
        meters.process (juce::MidiMessage::channelPressureChange (1, 2 * 16 + 14), now);
        meters.process (juce::MidiMessage::noteOn (1, 5, (juce::uint8) 127), now);

        McuMeterPicture picture;
        dawPicture = picture.paint (meters, now);
    }

    AppEditor& editor()
    {
        if (editorInstance == nullptr)
            editorInstance = std::make_unique<AppEditor> (processor, context);
        editorInstance->refresh();
        return *editorInstance;
    }

    juce::Image paint() { return test::paintToImage (editor()); }

    std::unique_ptr<AppEditor> editorInstance;
};
} // namespace

TEST (GoldenImage, AudioModeAtRest)
{
    Fixture f;
    EXPECT_TRUE (test::matchesGolden (f.paint(), "audio-at-rest"));
}

TEST (GoldenImage, AudioModeWithALitMeter)
{
    struct Case
    {
        const char* name;
        float style;
        int blocks;
    };
    const Case cases[] = {
        { "audio-center-lit", 1.0f, 30 },
        { "audio-butterfly-lit", 4.0f, 60 },
    };

    for (const auto& c : cases)
    {
        Fixture f;
        f.set (ids::meterStyle, c.style);
        f.set (ids::boostDb, 12.0f);
        f.set (ids::monoSum, 1.0f);
        f.playLoudSignal (c.blocks);
        EXPECT_TRUE (test::matchesGolden (f.paint(), c.name));
    }
}

// The controls away from their defaults: Strips (the mono sum disabled), a peak held until cleared,
// a latched clip.
TEST (GoldenImage, AudioModeStripsWithEveryMeterOption)
{
    Fixture f;
    f.set (ids::meterStyle, 5.0f);
    f.set (ids::monoSum, 1.0f);
    f.set (ids::peakHold, 3.0f);
    f.set (ids::clip, 1.0f);
    EXPECT_TRUE (test::matchesGolden (f.paint(), "audio-strips-options"));
}

TEST (GoldenImage, EachOrientationClusterSelected)
{
    // The top cluster is the one selected at rest.
    const char* const names[] = { "audio-at-rest", "orientation-right", "orientation-bottom", "orientation-left" };

    for (int edge = 1; edge < 4; ++edge)
    {
        Fixture f;
        f.set (ids::orientation, (float) OrientationPicker::edgeToOrientation[(size_t) edge]);
        EXPECT_TRUE (test::matchesGolden (f.paint(), names[edge]));
    }
}

TEST (GoldenImage, DawModeWithStripsClipAndArm)
{
    Fixture f;
    f.set (ids::mode, 1.0f);
    f.showDawStrips();
    EXPECT_TRUE (test::matchesGolden (f.paint(), "daw-strips"));
}

TEST (GoldenImage, SetupGuide)
{
    LookAndFeel_Tarnwell lookAndFeel;
    HelpPanel panel (lookAndFeel, {});
    EXPECT_TRUE (test::matchesGolden (test::paintToImage (panel), "setup-guide"));
}
