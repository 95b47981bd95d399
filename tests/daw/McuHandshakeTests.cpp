// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/McuHandshake.h"

#include <gtest/gtest.h>

#include <vector>

using glow::McuHandshake;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The message keeps its own copy of the bytes, so a temporary vector may be passed. The size goes
// along unchanged, which lets a case send a message that is too short or too long.
juce::MidiMessage messageOf (const Bytes& bytes)
{
    return juce::MidiMessage (bytes.data(), (int) bytes.size());
}

// Copies the raw data out, so that an answer outlives its message and can be compared byte by
// byte.
Bytes bytesOf (const juce::MidiMessage& message)
{
    return { message.getRawData(), message.getRawData() + message.getRawDataSize() };
}

// What the surface sends back, in order, for the requests delivered since the last answers.
std::vector<Bytes> answersTo (McuHandshake& handshake, const std::vector<Bytes>& requests)
{
    // Every request is noted before a single answer is taken, as when a burst arrives between two
    // ticks. With an empty list this is just another take, which shows whether anything is still
    // waiting.
    for (const auto& request : requests)
        handshake.noteRequest (messageOf (request));

    std::vector<Bytes> answers;
    handshake.takePendingAnswers ([&answers] (McuHandshake::Pending pending)
                                  { answers.push_back (bytesOf (McuHandshake::answerFor (pending))); });
    return answers;
}

// The surface's serial as it sends it: "GLOW001".
const Bytes serial { 0x47, 0x4C, 0x4F, 0x57, 0x30, 0x30, 0x31 };

// Needed because a braced list of bytes cannot take in the serial, itself a vector.
Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

// Byte 4 holds the model and byte 5 the kind of message; requests and answers share this layout,
// and the checks below index answers by it.
Bytes deviceQuery (std::uint8_t model)
{
    return { 0xF0, 0x00, 0x00, 0x66, model, 0x00, 0xF7 };
}

// Six bytes of header, seven of serial, four more and the closing 0xF7 make 18.
Bytes hostReply (std::uint8_t model)
{
    return join ({ { 0xF0, 0x00, 0x00, 0x66, model, 0x02 }, serial, { 0x01, 0x02, 0x03, 0x04, 0xF7 } });
}

Bytes firmwareRequest (std::uint8_t model)
{
    return { 0xF0, 0x00, 0x00, 0x66, model, 0x13, 0x00, 0xF7 };
}
} // namespace

// Each case starts from a fresh handshake, takes an identity if it needs one, sends a single
// request and then asks again with nothing new.
TEST (McuHandshake, AnswersTheMainUnitsRequestsAndNothingElse)
{
    struct Case
    {
        const char* name;
        std::uint8_t identity; // the model of a device query answered before; 0 for none
        Bytes request;
        // Empty when the request must be ignored.
        std::vector<Bytes> answers;
    };

    // Most refused requests differ from an accepted one in a single detail, such as the model, one
    // extra byte or a wrong argument. The short ones also need the length checked before byte 4 or
    // 5 is read: the meter message has only two bytes, and in the header-only case byte 5 is
    // already the closing 0xF7.
    const std::vector<Case> cases {
        { "device query, Mackie Control", 0, deviceQuery (0x14), { join ({ { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x01 }, serial, { 0x12, 0x34, 0x56, 0x78, 0xF7 } }) } },
        { "device query, Logic Control", 0, deviceQuery (0x10), { join ({ { 0xF0, 0x00, 0x00, 0x66, 0x10, 0x01 }, serial, { 0x12, 0x34, 0x56, 0x78, 0xF7 } }) } },
        { "host connection reply", 0x14, hostReply (0x14), { join ({ { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x03 }, serial, { 0xF7 } }) } },
        { "firmware version request", 0x14, firmwareRequest (0x14), { { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x14, 'V', '1', '.', '0', '0', 0xF7 } } },
        { "firmware version request, Logic Control", 0x10, firmwareRequest (0x10), { { 0xF0, 0x00, 0x00, 0x66, 0x10, 0x14, 'V', '1', '.', '0', '0', 0xF7 } } },
        { "host connection reply before any device query", 0, hostReply (0x14), {} },
        { "firmware version request before any device query", 0, firmwareRequest (0x14), {} },
        { "host connection reply for the other model", 0x14, hostReply (0x10), {} },
        { "firmware version request for the other model", 0x10, firmwareRequest (0x14), {} },
        { "device query, Mackie Control extender", 0, deviceQuery (0x15), {} },
        { "device query, Logic Control extender", 0, deviceQuery (0x11), {} },
        { "host connection reply, extender", 0x14, hostReply (0x15), {} },
        { "another manufacturer", 0, { 0xF0, 0x00, 0x20, 0x29, 0x14, 0x00, 0xF7 }, {} },
        { "device query with a byte too many", 0, { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0x00, 0xF7 }, {} },
        { "host connection reply cut short", 0x14, { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x02, 0x47, 0x4C, 0xF7 }, {} },
        { "firmware request with a wrong argument", 0x14, { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x13, 0x01, 0xF7 }, {} },
        { "header only", 0, { 0xF0, 0x00, 0x00, 0x66, 0x14, 0xF7 }, {} },
        { "an empty SysEx", 0, { 0xF0, 0xF7 }, {} },
        { "the surface's own answer echoed", 0x14, { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x03, 0x47, 0x4C, 0x4F, 0x57, 0x30, 0x30, 0x31, 0xF7 }, {} },
        { "a meter message", 0x14, { 0xD0, 0x3C }, {} },
    };

    for (const auto& c : cases)
    {
        McuHandshake handshake;

        if (c.identity != 0)
        {
            // Takes the query's own answer out of the way, so that only the answers to the case's
            // request are compared. Without an identity the refusals below would pass for the
            // wrong reason, hence the assertion.
            ASSERT_EQ (answersTo (handshake, { deviceQuery (c.identity) }).size(), 1u) << c.name;
        }

        EXPECT_EQ (answersTo (handshake, { c.request }), c.answers) << c.name;
        EXPECT_TRUE (answersTo (handshake, {}).empty()) << c.name << ": answered twice";
    }
}

// The first main unit queried gives the connection its identity. From 0x15, 0x11, 0x10, 0x14 the
// two extenders are passed over, 0x10 is taken and 0x14 then goes unanswered.
TEST (McuHandshake, OneIdentityPerConnection)
{
    // Each step: the device queries (by model) that arrive before a tick, then the models whose
    // query the tick answers. A step that reopens the port first starts a new connection.
    struct Step
    {
        bool reopenFirst;
        std::vector<std::uint8_t> queries;
        std::vector<std::uint8_t> answered;
    };

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };

    // Answering does not free the identity: in the later-tick case the last step answers 0x14
    // although 0x10 arrived before it.
    const std::vector<Case> cases {
        { "a host's burst, Mackie Control first", { { false, { 0x14, 0x15, 0x10, 0x11 }, { 0x14 } } } },
        { "a host's burst, Logic Control first", { { false, { 0x10, 0x11, 0x14, 0x15 }, { 0x10 } } } },
        { "extenders first take no identity", { { false, { 0x15, 0x11, 0x10, 0x14 }, { 0x10 } } } },
        { "extenders only", { { false, { 0x15, 0x11 }, {} }, { false, { 0x14 }, { 0x14 } } } },
        { "the other model in a later tick", { { false, { 0x14 }, { 0x14 } }, { false, { 0x10 }, {} }, { false, { 0x10, 0x14 }, { 0x14 } } } },
        { "the same model again after a host restart", { { false, { 0x10 }, { 0x10 } }, { false, { 0x10 }, { 0x10 } }, { false, { 0x10 }, { 0x10 } } } },
        { "a reopened port takes a new identity", { { false, { 0x14 }, { 0x14 } }, { true, { 0x10, 0x14 }, { 0x10 } }, { true, { 0x14 }, { 0x14 } } } },
        { "a reopened port forgets requests not yet answered", { { false, {}, {} }, { true, {}, {} } } },
    };

    for (const auto& c : cases)
    {
        // One handshake serves all steps of a case, so the identity carries over until a step
        // resets it.
        McuHandshake handshake;
        int stepNumber = 0;

        for (const auto& step : c.steps)
        {
            ++stepNumber;

            // Must come before the step's queries are noted, or the reset would drop them too.
            if (step.reopenFirst)
                handshake.reset();

            std::vector<Bytes> requests;
            for (const auto model : step.queries)
                requests.push_back (deviceQuery (model));

            std::vector<std::uint8_t> answered;
            for (const auto& answer : answersTo (handshake, requests))
            {
                EXPECT_EQ (answer[5], 0x01) << c.name << ", step " << stepNumber; // a host connection query
                answered.push_back (answer[4]);
            }

            EXPECT_EQ (answered, step.answered) << c.name << ", step " << stepNumber;
        }
    }

    // Requests left waiting when the port closes are not answered on the next connection.
    McuHandshake handshake;
    // Noted directly, since answersTo would take the answer at once and leave nothing for the
    // reset to drop.
    handshake.noteRequest (messageOf (deviceQuery (0x14)));
    handshake.reset();
    EXPECT_TRUE (answersTo (handshake, {}).empty());
}

TEST (McuHandshake, RequestsWaitingTogetherAreAnsweredOnceEachInDialogueOrder)
{
    McuHandshake handshake;

    // Five requests give three answers: the repeated 0x14 query merges with the first, and 0x10 is
    // refused because 0x14 is already the identity. The firmware request arrives before the host's
    // reply but is answered after it, so the order of arrival does not decide.
    const auto answers = answersTo (handshake, { deviceQuery (0x14), firmwareRequest (0x14), hostReply (0x14), deviceQuery (0x14), deviceQuery (0x10) });

    // Stops the test here on a wrong count, as the lines below index three answers.
    ASSERT_EQ (answers.size(), 3u);
    EXPECT_EQ (answers[0][5], 0x01); // host connection query first
    EXPECT_EQ (answers[1][5], 0x03); // then the connection confirmation
    EXPECT_EQ (answers[2][5], 0x14); // then the firmware version

    for (const auto& answer : answers)
        EXPECT_EQ (answer[4], 0x14);
}

// Pins the exact wording, so a change to the log text has to be made here as well.
TEST (McuHandshake, ModelNamesForTheLog)
{
    EXPECT_EQ (McuHandshake::describeModel (0x14), "model 0x14 (Mackie Control)");
    EXPECT_EQ (McuHandshake::describeModel (0x10), "model 0x10 (Logic Control)");
}
