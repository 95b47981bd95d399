// SPDX-License-Identifier: GPL-3.0-or-later
// glowstack-replay run as a user runs it, on WAV files the tests write themselves.
#include "device/LaunchpadProtocol.h"
#include "tests/tools/ToolRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
// Starts the built glowstack-replay in its own process and returns its exit code, stdout and
// stderr. Stdout then goes through parse, which splits it into messages, and litPads, which
// reduces a message to the set of pads that have a colour.
glow::test::ToolRun runReplay (const juce::StringArray& args)
{
    return glow::test::ToolRun::of (GLOWSTACK_REPLAY_PATH, args);
}

// A WAV file of `channels` channels holding `value` in every sample.
juce::File writeWav (const juce::File& folder, const juce::String& name, int channels, float value, int samples = 1600, int bits = 16, double rate = 48000.0)
{
    auto file = folder.getChildFile (name);
    // JUCE opens an existing file for output with the position at its end. Tests write the same
    // name several times, so without the delete a second WAV would land behind the first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream and completes the file when it is destroyed at the end of
    // this function, so the caller gets a file that is ready to read.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned) channels, bits, {}, 0));
    EXPECT_NE (writer, nullptr);

    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);
    writer->writeFromAudioSampleBuffer (buffer, 0, samples);
    return file;
}

// One message of the tool's output: a decimal sample position, then the message's bytes in
// hexadecimal.
struct Line
{
    juce::int64 firstSample;
    std::vector<int> bytes;
};

std::vector<Line> parse (const juce::String& out)
{
    std::vector<Line> lines;
    for (const auto& text : juce::StringArray::fromLines (out))
    {
        // The newline that ends the output leaves an empty string after the last message.
        if (text.isEmpty())
            continue;
        auto tokens = juce::StringArray::fromTokens (text, " ", {});
        Line line { tokens[0].getLargeIntValue(), {} };
        for (int i = 1; i < tokens.size(); ++i)
        {
            // getHexValue32 reports no error for a malformed token, so the two-digit form is
            // checked separately.
            EXPECT_EQ (tokens[i].length(), 2) << text;
            line.bytes.push_back (tokens[i].getHexValue32());
        }
        lines.push_back (line);
    }
    return lines;
}

// The pads a full-grid message lights, as (row, col).
std::set<std::pair<int, int>> litPads (const std::vector<int>& bytes)
{
    std::set<std::pair<int, int>> lit;
    // Records of five bytes start after seven header bytes. The bound leaves out the closing byte:
    // in a message of 328 bytes the last record starts at 322, and 327 is not taken for another.
    for (size_t at = 7; at + 5 < bytes.size(); at += 5)
        if (bytes[at + 2] != 0 || bytes[at + 3] != 0 || bytes[at + 4] != 0)
            lit.insert ({ glow::XYLayout::rowOfNote ((std::uint8_t) bytes[at + 1]), glow::XYLayout::colOfNote ((std::uint8_t) bytes[at + 1]) });
    return lit;
}

// Expected pads: the given columns, filled from fromRow down to the bottom row. Columns 3 and 4
// from row 2 make 2 x 6 = 12 pads.
std::set<std::pair<int, int>> columns (std::initializer_list<int> cols, int fromRow)
{
    std::set<std::pair<int, int>> cells;
    for (auto col : cols)
        for (int row = fromRow; row < 8; ++row)
            cells.insert ({ row, col });
    return cells;
}

class Replay : public ::testing::Test
{
protected:
    // TemporaryFile only picks an unused path here; SetUp makes a directory at it. It must be
    // declared before folder, whose initialiser reads it.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F (Replay, FullScaleStereoLightsTheCentreColumnsOnceAtTheFirstDueBlock)
{
    for (int bits : { 16, 24, 32 })
    {
        // 1600 samples in 512-sample blocks: the 60 Hz frame (800 samples) is first due in the
        // second block; nothing changes after it.
        const auto wav = writeWav (folder, "tone.wav", 2, 0.999f, 1600, bits);
        const auto run = runReplay ({ wav.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.err;

        const auto lines = parse (run.out);
        ASSERT_EQ (lines.size(), 1u) << bits;
        EXPECT_EQ (lines[0].firstSample, 512);
        // 7 header bytes, 64 pads of 5 bytes and 1 closing byte make 328, so the message covers
        // the full grid.
        ASSERT_EQ (lines[0].bytes.size(), 328u);
        EXPECT_EQ (litPads (lines[0].bytes), columns ({ 3, 4 }, 2)) << bits << "-bit";
    }
}

TEST_F (Replay, OptionsReachTheProcessor)
{
    struct Case
    {
        juce::StringArray options;
        int channels;
        std::set<std::pair<int, int>> lit;
    };
    // One channel in the default style lights column 3 alone, two light 3 and 4. Wide gives a
    // channel four columns, so a mono file fills 0 to 3.
    const Case cases[] = {
        { {}, 1, columns ({ 3 }, 2) },
        { { "--style", "left" }, 2, columns ({ 0, 1 }, 2) },
        { { "--style", "right" }, 3, columns ({ 6, 7 }, 2) }, // metered on the first two channels
        { { "--style", "wide" }, 1, columns ({ 0, 1, 2, 3 }, 2) },
        { { "--block", "800" }, 2, columns ({ 3, 4 }, 2) },
    };

    for (const auto& c : cases)
    {
        const auto wav = writeWav (folder, "in.wav", c.channels, 0.999f);
        auto args = c.options;
        args.add (wav.getFullPathName());
        const auto run = runReplay (args);
        ASSERT_EQ (run.exitCode, 0) << run.err;

        const auto lines = parse (run.out);
        ASSERT_FALSE (lines.empty()) << c.options.joinIntoString (" ");
        EXPECT_EQ (litPads (lines[0].bytes), c.lit) << c.options.joinIntoString (" ");
    }
}

TEST_F (Replay, BoostLiftsAQuietSignal)
{
    // -30 dBFS is below the meter's -23.4 dB floor; 24 dB of boost brings it to -6 dBFS.
    const auto wav = writeWav (folder, "quiet.wav", 2, 0.0316f);
    // A message is expected even when no pad is lit, so both runs read the first line.
    EXPECT_TRUE (litPads (parse (runReplay ({ wav.getFullPathName() }).out)[0].bytes).empty());

    const auto boosted = parse (runReplay ({ "--boost", "24", wav.getFullPathName() }).out);
    EXPECT_FALSE (litPads (boosted[0].bytes).empty());
}

TEST_F (Replay, BadInputExitsWithTwoAndPrintsNothing)
{
    const auto wav = writeWav (folder, "ok.wav", 2, 0.5f);
    // The name ends in .wav but the content is text, so the refusal has to come from reading the
    // file.
    const auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("this is not audio");

    // An input that cannot be read: one line on stderr.
    const juce::StringArray unreadable[] = {
        { folder.getChildFile ("missing.wav").getFullPathName() },
        { text.getFullPathName() },
    };

    for (const auto& args : unreadable)
    {
        const auto run = runReplay (args);
        EXPECT_EQ (run.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (run.out.isEmpty()) << args.joinIntoString (" ");
        EXPECT_EQ (juce::StringArray::fromLines (run.err.trim()).size(), 1) << run.err;
    }

    // A wrong command line: one line that says why, then the usage.
    const auto usage = runReplay ({ "--help" }).out;
    // Stops here if the help text is missing, because the comparisons below would otherwise be
    // made against an empty string.
    ASSERT_TRUE (usage.startsWith ("usage: glowstack-replay ")) << usage;

    // Numbers sit just outside their ranges, such as a boost of 49 where 48 is the top. A NaN
    // compares false with both bounds of a range, so it needs its own case.
    const juce::StringArray wrong[] = {
        {},
        { "--style", "diagonal", wav.getFullPathName() },
        { "--orientation", "4", wav.getFullPathName() },
        { "--orientation", "1.5", wav.getFullPathName() },
        { "--boost", "49", wav.getFullPathName() },
        { "--boost", "nan", wav.getFullPathName() },
        { "--mono", "2", wav.getFullPathName() },
        { "--sensitivity", "79", wav.getFullPathName() },
        { "--block", "0", wav.getFullPathName() },
        { "--block", wav.getFullPathName() },
        { "--colour", "red", wav.getFullPathName() },
        { wav.getFullPathName(), wav.getFullPathName() },
    };

    for (const auto& args : wrong)
    {
        const auto run = runReplay (args);
        EXPECT_EQ (run.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (run.out.isEmpty()) << args.joinIntoString (" ");
        EXPECT_TRUE (run.err.startsWith ("glowstack-replay: ")) << run.err;
        // What follows the first newline must equal the help output exactly, which also holds the
        // reason to a single line.
        EXPECT_EQ (run.err.fromFirstOccurrenceOf ("\n", false, false), usage) << run.err;
    }
}
