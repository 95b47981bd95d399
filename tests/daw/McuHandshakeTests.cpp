// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/McuHandshake.h"

#include <gtest/gtest.h>

#include <vector>

using glow::McuHandshake;

namespace
{
using Bytes = std::vector<std::uint8_t>;

juce::MidiMessage messageOf (const Bytes& bytes)
{
    return juce::MidiMessage (bytes.data(), (int) bytes.size());
}

Bytes bytesOf (const juce::MidiMessage& message)
{
    return { message.getRawData(), message.getRawData() + message.getRawDataSize() };
}

// What the surface sends back, in order, for the requests delivered since the last answers.
std::vector<Bytes> answersTo (McuHandshake& handshake, const std::vector<Bytes>& requests)
{
    for (const auto& request : requests)
        handshake.noteRequest (messageOf (request));

    std::vector<Bytes> answers;
    handshake.takePendingAnswers ([&answers] (McuHandshake::Pending pending)
                                  { answers.push_back (bytesOf (McuHandshake::answerFor (pending))); });
    return answers;
}

// The surface's serial as it sends it: "GLOW001".
const Bytes kSerial { 0x47, 0x4C, 0x4F, 0x57, 0x30, 0x30, 0x31 };

Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}
} // namespace

TEST (McuHandshake, AnswersTheMainUnitsRequestsAndNothingElse)
{
    const auto hostReply = [] (std::uint8_t model)
    { return join ({ { 0xF0, 0x00, 0x00, 0x66, model, 0x02 }, kSerial, { 0x01, 0x02, 0x03, 0x04, 0xF7 } }); };

    struct Case
    {
        const char* name;
        Bytes request;
        std::vector<Bytes> answers;
    };

    const std::vector<Case> cases {
        { "device query, Mackie Control", { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0xF7 }, { join ({ { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x01 }, kSerial, { 0x12, 0x34, 0x56, 0x78, 0xF7 } }) } },
        { "device query, Logic Control", { 0xF0, 0x00, 0x00, 0x66, 0x10, 0x00, 0xF7 }, { join ({ { 0xF0, 0x00, 0x00, 0x66, 0x10, 0x01 }, kSerial, { 0x12, 0x34, 0x56, 0x78, 0xF7 } }) } },
        { "host connection reply", hostReply (0x14), { join ({ { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x03 }, kSerial, { 0xF7 } }) } },
        { "firmware version request", { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x13, 0x00, 0xF7 }, { { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x14, 'V', '1', '.', '0', '0', 0xF7 } } },
        { "device query, Mackie Control extender", { 0xF0, 0x00, 0x00, 0x66, 0x15, 0x00, 0xF7 }, {} },
        { "device query, Logic Control extender", { 0xF0, 0x00, 0x00, 0x66, 0x11, 0x00, 0xF7 }, {} },
        { "host connection reply, extender", hostReply (0x15), {} },
        { "another manufacturer", { 0xF0, 0x00, 0x20, 0x29, 0x14, 0x00, 0xF7 }, {} },
        { "device query with a byte too many", { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0x00, 0xF7 }, {} },
        { "host connection reply cut short", { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x02, 0x47, 0x4C, 0xF7 }, {} },
        { "firmware request with a wrong argument", { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x13, 0x01, 0xF7 }, {} },
        { "header only", { 0xF0, 0x00, 0x00, 0x66, 0x14, 0xF7 }, {} },
        { "an empty SysEx", { 0xF0, 0xF7 }, {} },
        { "the surface's own answer echoed", { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x03, 0x47, 0x4C, 0x4F, 0x57, 0x30, 0x30, 0x31, 0xF7 }, {} },
        { "a meter message", { 0xD0, 0x3C }, {} },
    };

    for (const auto& c : cases)
    {
        McuHandshake handshake;
        EXPECT_EQ (answersTo (handshake, { c.request }), c.answers) << c.name;
        EXPECT_TRUE (answersTo (handshake, {}).empty()) << c.name << ": answered twice";
    }
}

TEST (McuHandshake, RequestsWaitingTogetherAreAnsweredOnceEachInDialogueOrder)
{
    McuHandshake handshake;
    const Bytes firmware { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x13, 0x00, 0xF7 };
    const Bytes query { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0xF7 };
    const Bytes logicQuery { 0xF0, 0x00, 0x00, 0x66, 0x10, 0x00, 0xF7 };

    const auto answers = answersTo (handshake, { firmware, query, query, logicQuery });

    ASSERT_EQ (answers.size(), 3u);
    EXPECT_EQ (answers[0][4], 0x14);
    EXPECT_EQ (answers[0][5], 0x01); // host connection query first
    EXPECT_EQ (answers[1][4], 0x10);
    EXPECT_EQ (answers[1][5], 0x01);
    EXPECT_EQ (answers[2][5], 0x14); // then the firmware version
}
