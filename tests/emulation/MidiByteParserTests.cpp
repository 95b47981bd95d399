// SPDX-License-Identifier: GPL-3.0-or-later
#include "emulation/MidiByteParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glow;

namespace
{
// Goes through juce::MemoryBlock, whose hex loader skips characters that aren't hex digits, so the
// spaces in the test strings are only there for reading.
std::vector<std::uint8_t> bytesOf (const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    juce::MemoryBlock block;
    block.loadFromHexString (hex);

    for (size_t i = 0; i < block.getSize(); ++i)
        bytes.push_back ((std::uint8_t) block[i]);

    return bytes;
}

// Every message the parser makes of the stream, as hex, fed in chunks of the given size.
std::vector<std::string> parse (const std::string& hex, size_t chunkSize)
{
    const auto bytes = bytesOf (hex);
    // One parser lives through all the chunks, because running status and half-finished messages
    // must carry over from one push to the next.
    MidiByteParser parser;
    std::vector<std::string> messages;

    // The last chunk is clipped to what is left: three bytes in chunks of two are pushed as two
    // and then one.
    for (size_t start = 0; start < bytes.size(); start += chunkSize)
        parser.push (bytes.data() + start, std::min (chunkSize, bytes.size() - start), [&] (const juce::MidiMessage& message)
                     { messages.push_back (juce::String::toHexString (message.getRawData(), message.getRawDataSize(), 1).toStdString()); });

    return messages;
}

struct StreamCase
{
    const char* name;
    const char* input;
    // Compared as text, so it must match toHexString exactly: lower-case pairs with one space
    // between bytes. The order is that of delivery, which is why a real-time byte inside a sysex
    // comes before that sysex.
    std::vector<std::string> expected;
};

const StreamCase streams[] = {
    { "channel pressure", "d0 3c", { "d0 3c" } },
    { "running status", "d0 01 13 25", { "d0 01", "d0 13", "d0 25" } },
    { "note on and off", "90 05 7f 80 05 40", { "90 05 7f", "80 05 40" } },
    { "running status of a three-byte message", "90 05 7f 06 7f", { "90 05 7f", "90 06 7f" } },
    { "data before any status is dropped", "3c 7f d0 3c", { "d0 3c" } },
    { "a new status cuts off an unfinished message", "90 05 d0 3c", { "d0 3c" } },
    { "sysex", "f0 00 20 29 02 0d 0e 01 f7", { "f0 00 20 29 02 0d 0e 01 f7" } },
    { "real-time inside a sysex", "f0 01 f8 02 f7", { "f8", "f0 01 02 f7" } },
    { "real-time inside a channel message", "90 05 fe 7f", { "fe", "90 05 7f" } },
    { "a status byte aborts a sysex", "f0 01 02 d0 3c", { "d0 3c" } },
    { "sysex ends running status", "d0 01 f0 7e f7 13", { "d0 01", "f0 7e f7" } },
    { "stray end of sysex and undefined bytes", "f7 f4 f5 d0 3c", { "d0 3c" } },
    { "system common messages end running status", "f2 01 02 03 f6 d0 3c", { "f2 01 02", "f6", "d0 3c" } },
};
} // namespace

TEST (MidiByteParser, CutsStreamsIntoMessagesWhateverTheChunking)
{
    // Size 1 splits every longer message between pushes, 2 cuts some in the middle, and 64 holds
    // each whole stream in one push.
    for (const auto& stream : streams)
        for (const size_t chunkSize : { (size_t) 1, (size_t) 2, (size_t) 64 })
            EXPECT_EQ (parse (stream.input, chunkSize), stream.expected) << stream.name << ", chunks of " << chunkSize;
}

TEST (MidiByteParser, DropsAnOverlongSysExAndCarriesOn)
{
    std::string hex = "f0";

    // Tied to the parser's own limit, so the message stays too long if that changes: with f0 and
    // f7 it has maxSysExBytes + 2 bytes.
    for (size_t i = 0; i < MidiByteParser::maxSysExBytes; ++i)
        hex += " 01";

    hex += " f7 d0 3c";
    // Nothing of the sysex may come out, not even a shortened piece, and the channel pressure
    // right behind it must be intact.
    EXPECT_EQ (parse (hex, 4096), std::vector<std::string> { "d0 3c" });
}
