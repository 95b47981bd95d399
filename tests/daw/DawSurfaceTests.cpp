// SPDX-License-Identifier: GPL-3.0-or-later
// The DAW surface alone, fed plain MIDI messages on a manual clock: the routing to the meters and
// the handshake, a new connection, the picture at the surface's clock and the user's marks.
#include "daw/DawSurface.h"
#include "tests/AllocationCounter.h"
#include "tests/daw/StripCells.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <vector>

namespace
{
using namespace glow;
using glow::test::ScopedAllocationCounter;
using glow::test::Strip;
using glow::test::stripForCode;
using Bytes = std::vector<std::uint8_t>;

constexpr double tickMs = 1000.0 / 120.0;
constexpr double forever = std::numeric_limits<double>::infinity();

class DawSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        surface.setClock ([this]
                          { return clockMs; });
    }

    // Arrived now, as the port hands it over.
    void fromDaw (const Bytes& bytes)
    {
        surface.receive (juce::MidiMessage (bytes.data(), (int) bytes.size()), surface.now());
    }

    static Bytes deviceQuery (std::uint8_t model) { return { 0xF0, 0x00, 0x00, 0x66, model, 0x00, 0xF7 }; }

    // The models of the device queries the surface answers now.
    std::vector<int> answeredModels()
    {
        std::vector<int> models;
        surface.takeHandshakeAnswers ([&models] (McuHandshake::Pending pending)
                                      { models.push_back (pending.model); });
        return models;
    }

    // Column n of the picture at the clock, from the loud end down.
    Strip shownStrip (int column)
    {
        const auto picture = surface.picture();
        Strip strip {};

        for (size_t row = 0; row < 8; ++row)
            strip[row] = picture[row][(size_t) column];

        return strip;
    }

    double clockMs = 1000.0;
    DawSurface surface;
};

Strip withPads (Strip strip, std::initializer_list<size_t> redPads)
{
    for (const auto pad : redPads)
        strip[pad] = 0x1F;

    return strip;
}
} // namespace

//==============================================================================
// What McuMeters accepts goes to the meters, stamped with the time the port gives; everything else
// to the handshake, whose requests wait for the message thread to take them.
TEST_F (DawSurfaceTest, RoutesMetersToTheMetersAndTheRestToTheHandshake)
{
    fromDaw ({ 0xD0, 0x3C });       // strip 3, code 12
    fromDaw ({ 0x90, 0x05, 0x7F }); // arm strip 5
    fromDaw ({ 0x90, 0x08, 0x7F }); // note 8: not the meters'
    fromDaw ({ 0xB0, 0x10, 0x41 }); // a controller: not the meters'
    fromDaw ({ 0xD0 });             // cut short: not the meters'
    fromDaw (deviceQuery (0x14));

    const auto& meters = surface.getMeters();
    EXPECT_EQ (meters.getLevel (3).code, 12);
    EXPECT_EQ (meters.getLevel (3).timeMs, 1000.0);
    EXPECT_TRUE (meters.isArmed (5));
    EXPECT_EQ (meters.getLastMessageMs(), 1000.0);

    EXPECT_EQ (answeredModels(), std::vector<int> { 0x14 });
    EXPECT_TRUE (answeredModels().empty()) << "each request is answered once";
}

// A connection keeps the identity it first answered with; a new one may take another, and the
// meters go on as they were.
TEST_F (DawSurfaceTest, ANewConnectionForgetsTheIdentityAndKeepsTheMeters)
{
    fromDaw ({ 0xD0, 0x0C });
    fromDaw (deviceQuery (0x10));
    EXPECT_EQ (answeredModels(), std::vector<int> { 0x10 });

    fromDaw (deviceQuery (0x14));
    EXPECT_TRUE (answeredModels().empty()) << "the other main unit, on the same connection";

    fromDaw (deviceQuery (0x14));
    surface.beginConnection();
    EXPECT_TRUE (answeredModels().empty()) << "requests of the old connection are dropped";

    fromDaw (deviceQuery (0x14));
    EXPECT_EQ (answeredModels(), std::vector<int> { 0x14 });
    EXPECT_EQ (surface.getMeters().getLevel (0).code, 12);
}

TEST_F (DawSurfaceTest, PictureIsUprightAtTheSurfacesClockAndDarkWhileTheDawIsSilent)
{
    EXPECT_EQ (surface.picture(), Grid8x8 {}) << "no meter message yet";

    fromDaw ({ 0xD0, 0x0C }); // strip 1, code 12
    fromDaw ({ 0x90, 0x07, 0x7F });
    auto picture = surface.picture();
    EXPECT_EQ (picture[0][0], 0x18); // loud end of column 0
    EXPECT_EQ (picture[7][0], 0x7F);
    EXPECT_EQ (picture[7][7], 0x1F); // strip 8's arm pad

    clockMs += McuMeterPicture::silenceTimeoutMs;
    picture = surface.picture();
    EXPECT_EQ (picture[7][7], 0x1F) << "still connected at the timeout";

    clockMs += 1.0;
    EXPECT_EQ (surface.picture(), Grid8x8 {});
}

//==============================================================================
// Strip 1 peaks at code 9 with an overload the host sets and clears at once, then stays at code 2.
// The marks are applied before every picture, as the scheduler applies them: the same marks again
// change nothing (the latch and the hold go on), other marks take effect at once.
TEST_F (DawSurfaceTest, MarksTakeEffectWhenTheyChange)
{
    const auto peakAt9 = Strip { 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x7F, 0x7F }; // code 2's pads with code 9's peak pad

    struct Step
    {
        const char* name;
        DawSurface::Marks marks;
        Strip shown;
    };

    const Step steps[] = {
        { "held until cleared, latched", { forever, true }, withPads (peakAt9, { 0 }) },
        { "the same marks again", { forever, true }, withPads (peakAt9, { 0 }) },
        { "the latch turned off forgets the overload", { forever, false }, peakAt9 },
        { "the latch back on has nothing to keep", { forever, true }, peakAt9 },
        { "no hold: the peak pad goes", { 0.0, true }, stripForCode[2] },
    };

    surface.applyMarks (steps[0].marks);
    fromDaw ({ 0xD0, 0x09 });
    fromDaw ({ 0xD0, 0x0E });
    fromDaw ({ 0xD0, 0x0F });
    EXPECT_EQ (shownStrip (0), withPads (stripForCode[9], { 0 })) << "the peak, latched";

    for (const auto& step : steps)
    {
        // A second of code 2, resent every tick.
        for (int tick = 0; tick < 120; ++tick)
        {
            clockMs += tickMs;
            fromDaw ({ 0xD0, 0x02 });
            surface.applyMarks (step.marks);
            surface.picture();
        }

        EXPECT_EQ (shownStrip (0), step.shown) << step.name;
    }

    surface.applyMarks ({ forever, true });
    surface.resetAllMeters();
    EXPECT_EQ (shownStrip (0), stripForCode[2]) << "cleared";
}

// The input thread's part never allocates (nor locks: it only touches atomics).
TEST_F (DawSurfaceTest, ReceivingNeverAllocates)
{
    std::vector<juce::MidiMessage> messages;

    for (const auto& bytes : std::vector<Bytes> { { 0xD0, 0x3C }, { 0xD0, 0x3E }, { 0x90, 0x02, 0x7F }, { 0xB0, 0x10, 0x01 }, deviceQuery (0x14), { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x13, 0x00, 0xF7 } })
        messages.emplace_back (bytes.data(), (int) bytes.size());

    long allocations = 0;

    {
        ScopedAllocationCounter counter;

        for (const auto& message : messages)
            surface.receive (message, surface.now());

        allocations = counter.getCount();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (surface.getMeters().getLevel (3).code, 12);
    EXPECT_EQ (answeredModels(), (std::vector<int> { 0x14, 0x14 })) << "the device query and the firmware request";
}
