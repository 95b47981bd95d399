// SPDX-License-Identifier: GPL-3.0-or-later
#include "emulation/LaunchpadEmulator.h"

#include <gtest/gtest.h>

using namespace glow;

using glow::Color::Rgb;

namespace
{
// JUCE adds the 0xF0 and 0xF7 itself, so the body must hold neither.
juce::MidiMessage sysex (std::vector<std::uint8_t> body)
{
    return juce::MidiMessage::createSysExMessage (body.data(), (int) body.size());
}

// Puts the lighting command's header before the entries and checks nothing, so the tests can build
// malformed entries with it too.
juce::MidiMessage lighting (std::vector<std::uint8_t> entries)
{
    std::vector<std::uint8_t> body { 0x00, 0x20, 0x29, 0x02, 0x0D, 0x03 };
    body.insert (body.end(), entries.begin(), entries.end());
    return sysex (body);
}
} // namespace

TEST (LaunchpadEmulator, TakeoverAndResetSequences)
{
    LaunchpadEmulator device;
    EXPECT_EQ (device.getMode(), LaunchpadEmulator::Mode::live);

    EXPECT_TRUE (device.receive (glow::progModeMessage (1)));
    EXPECT_TRUE (device.receive (glow::surfaceFillMessage ({ 10, 20, 30 })));
    EXPECT_EQ (device.getMode(), LaunchpadEmulator::Mode::programmer);

    // Runs over all two-digit numbers, so that numbers without an LED are seen to stay at the
    // default colour after a fill.
    for (int index = 0; index < 100; ++index)
    {
        const auto expected = LaunchpadEmulator::isLed (index) ? Rgb { 10, 20, 30 } : Rgb {};
        EXPECT_EQ (device.getLed (index), expected) << index;
    }

    EXPECT_TRUE (device.receive (glow::surfaceFillMessage ({ 0, 0, 0 })));
    EXPECT_TRUE (device.receive (glow::progModeMessage (0)));
    EXPECT_EQ (device.getMode(), LaunchpadEmulator::Mode::live);
    // The black fill went out before the mode was left, so the pad is dark once the device is back
    // in Live mode.
    EXPECT_EQ (device.getLed (81), Rgb {});
    EXPECT_EQ (device.getMessageCount(), 4);
    // A mode message is 9 bytes: 0xF0, six header and command bytes, the mode and 0xF7. A fill is
    // 8 + 5 * 80 = 408 bytes, for 64 pads and 16 round buttons; the logo gets no entry.
    EXPECT_EQ (device.getByteCount(), 9 + 408 + 408 + 9);
    EXPECT_TRUE (device.getErrors().isEmpty());
}

TEST (LaunchpadEmulator, LightsOnePadByRow)
{
    LaunchpadEmulator device;
    // No mode message came first: the emulator takes lighting in Live mode as well. 0x51 is 81,
    // which is row 0, column 0 at the top left.
    device.receive (lighting ({ 0x03, 0x51, 0x00, 0x7F, 0x00 }));
    EXPECT_EQ (device.getPad (0, 0), (Rgb { 0, 127, 0 }));
    EXPECT_EQ (device.getPad (7, 7), Rgb {});
    EXPECT_TRUE (device.getErrors().isEmpty());
}

TEST (LaunchpadEmulator, EverythingElseIsAProtocolErrorAndChangesNothing)
{
    // One entry more than the 81 a message may hold. The entries are valid one by one, so the
    // count alone is what gets refused.
    std::vector<std::uint8_t> tooMany;
    for (int i = 0; i < 82; ++i)
        tooMany.insert (tooMany.end(), { 0x03, 0x51, 1, 1, 1 });

    const juce::MidiMessage cases[] = {
        juce::MidiMessage::noteOn (1, 0x51, (juce::uint8) 127),
        juce::MidiMessage::controllerEvent (1, 91, 5),
        lighting ({ 0x03, 0x51, 0x80, 0, 0 }),                               // colour component above 127
        lighting ({ 0x03, 0x63, 1, 1, 1 }),                                  // the logo
        lighting ({ 0x03, 0x0A, 1, 1, 1 }),                                  // no LED
        lighting ({ 0x00, 0x51, 5 }),                                        // palette colour, not RGB
        lighting ({ 0x03, 0x51, 1, 1 }),                                     // truncated entry
        lighting ({}),                                                       // no entry
        lighting (tooMany),                                                  // 82 entries
        sysex ({ 0x00, 0x20, 0x29, 0x02, 0x0E, 0x03, 0x03, 0x51, 1, 1, 1 }), // another model
        sysex ({ 0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E, 0x02 }),                // mode 2
        sysex ({ 0x00, 0x20, 0x29, 0x02, 0x0D, 0x10 }),                      // another command
    };

    for (const auto& message : cases)
    {
        // A new device per message, so the error count must be exactly 1 and can't be made up by
        // an earlier case.
        LaunchpadEmulator device;
        device.receive (message);
        EXPECT_EQ (device.getErrors().size(), 1) << juce::String::toHexString (message.getRawData(), message.getRawDataSize());
        // Most of the lighting cases aim at 0x51, the pad read here, so a message applied in part
        // before its error was found would show.
        EXPECT_EQ (device.getPad (0, 0), Rgb {});
        EXPECT_EQ (device.getMode(), LaunchpadEmulator::Mode::live);
    }
}

TEST (LaunchpadEmulator, EightyOneEntriesAreAccepted)
{
    std::vector<std::uint8_t> entries;
    // All 81 entries name the same LED, which shows that the limit counts entries and not
    // different LEDs.
    for (int i = 0; i < 81; ++i)
        entries.insert (entries.end(), { 0x03, 0x51, 1, 2, 3 });

    LaunchpadEmulator device;
    device.receive (lighting (entries));
    EXPECT_TRUE (device.getErrors().isEmpty());
    EXPECT_EQ (device.getPad (0, 0), (Rgb { 1, 2, 3 }));
}

TEST (LaunchpadEmulator, FailingSendsAreNotReceived)
{
    LaunchpadEmulator device;
    // The argument is how many more sends succeed: the mode message gets through and the fill
    // after it fails.
    device.failSendsAfter (1);

    EXPECT_TRUE (device.receive (glow::progModeMessage (1)));
    EXPECT_FALSE (device.receive (glow::surfaceFillMessage ({ 1, 1, 1 })));
    // A failed send is not counted and lights nothing, as if it had never reached the device.
    EXPECT_EQ (device.getMessageCount(), 1);
    EXPECT_EQ (device.getPad (0, 0), Rgb {});

    // A negative number ends the failing, and the same device receives again.
    device.failSendsAfter (-1);
    EXPECT_TRUE (device.receive (glow::progModeMessage (0)));
}

TEST (LaunchpadEmulator, AnswersTheIdentityRequestAndTheModeReadBack)
{
    using Bytes = std::vector<std::uint8_t>;
    // Written with its 0xF0 and 0xF7, because takeAnswers() gives whole messages; readBack below
    // is a body that sysex() still has to wrap.
    const Bytes identityReply { 0xF0, 0x7E, 0x00, 0x06, 0x02, 0x00, 0x20, 0x29, 0x13, 0x01, 0x00, 0x00, 0x00, 0x04, 0x07, 0x00, 0xF7 };
    // The mode command 0x0E without a mode byte asks for the mode instead of setting it.
    const Bytes readBack { 0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E };

    LaunchpadEmulator device;
    EXPECT_TRUE (device.takeAnswers().empty());

    // The mode is asked for before and after the switch, so the two answers end in 0x00 for Live
    // and 0x01 for programmer. Setting the mode brings no answer of its own: four messages, three
    // answers, in the order of the requests.
    device.receive (sysex ({ 0x7E, 0x7F, 0x06, 0x01 }));
    device.receive (sysex (readBack));
    device.receive (glow::progModeMessage (1));
    device.receive (sysex (readBack));

    const std::vector<Bytes> expected {
        identityReply,
        { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E, 0x00, 0xF7 },
        { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E, 0x01, 0xF7 },
    };
    EXPECT_EQ (device.takeAnswers(), expected);
    // Taking the answers empties the queue, so they are handed out once.
    EXPECT_TRUE (device.takeAnswers().empty());
    EXPECT_TRUE (device.getErrors().isEmpty());

    // Other universal messages are no request the device knows; power loss drops unsent answers.
    device.receive (sysex ({ 0x7E, 0x7F, 0x06, 0x02 }));
    EXPECT_EQ (device.getErrors().size(), 1);
    device.receive (sysex (readBack));
    // The read-back just before has left an answer waiting; without it the check below would pass
    // even if powerOff() dropped nothing.
    device.powerOff();
    EXPECT_TRUE (device.takeAnswers().empty());
}

// In programmer mode a pad sends note-on with its number (velocity 127, then 0 on release) and a
// round button a control change with its number (127, then 0); a number that is no pad or button
// sends nothing, and neither does the device in Live mode.
TEST (LaunchpadEmulator, PressesSendWhatTheDeviceSends)
{
    struct Case
    {
        int number;
        bool pressed;
        std::vector<std::uint8_t> sent; // empty: nothing
    };

    // Units digit 9 with tens 1 to 8 is the right-hand column of buttons, and 91 to 98 is the top
    // row; both send 0xB0. Units digit 0, the logo 99 and numbers outside 0 to 99 send nothing.
    const Case cases[] = {
        { 11, true, { 0x90, 11, 127 } },
        { 88, false, { 0x90, 88, 0 } },
        { 19, true, { 0xB0, 19, 127 } },
        { 89, true, { 0xB0, 89, 127 } },
        { 89, false, { 0xB0, 89, 0 } },
        { 91, true, { 0xB0, 91, 127 } },
        { 98, false, { 0xB0, 98, 0 } },
        { 10, true, {} },
        { 20, true, {} },
        { 90, true, {} },
        { 99, true, {} },
        { 100, true, {} },
        { -1, true, {} },
    };

    LaunchpadEmulator device;
    // Needed before any press, since a device in Live mode sends nothing, as the end of the test
    // checks.
    device.receive (glow::progModeMessage (1));

    for (const auto& c : cases)
    {
        const auto message = device.press (c.number, c.pressed);
        // No message becomes an empty vector, which matches the table's empty entry, so one
        // comparison covers both outcomes.
        const auto sent = message ? std::vector<std::uint8_t> (message->getRawData(), message->getRawData() + message->getRawDataSize()) : std::vector<std::uint8_t> {};
        EXPECT_EQ (sent, c.sent) << c.number << (c.pressed ? " pressed" : " released");
    }

    device.receive (glow::progModeMessage (0));
    EXPECT_FALSE (device.press (11, true).has_value()) << "Live mode";
}
