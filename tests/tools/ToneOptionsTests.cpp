// SPDX-License-Identifier: GPL-3.0-or-later
// glowstack-tone's command line, read as the tool reads it, without a JACK server.
#include "tools/tone/ToneOptions.h"

#include "engines/MeterScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace glow;

namespace
{
using Args = std::vector<std::string>;

// The outcome of one parse: the return value, the options it filled in and the reason it gave for
// a refusal.
struct Parsed
{
    bool ok = false;
    ToneOptions options;
    std::string error;
};

Parsed parse (Args args)
{
    // The program's name takes the first place, as in a real argv. The insert comes before the
    // pointers are collected, because moving the strings would invalidate them.
    args.insert (args.begin(), "glowstack-tone");
    std::vector<const char*> argv;

    for (const auto& arg : args)
        argv.push_back (arg.c_str());

    Parsed parsed;
    parsed.ok = ToneOptions::parse ((int) argv.size(), argv.data(), parsed.options, parsed.error);
    return parsed;
}

// Spells a command line for failure messages. An empty argument shows as two spaces in a row.
std::string joined (const Args& args)
{
    std::string text;

    for (const auto& arg : args)
        text += (text.empty() ? "" : " ") + arg;

    return text;
}

// Port names count from 1: ports (2) gives Glowstack:in_1 and Glowstack:in_2.
Args ports (int count)
{
    Args names;

    for (int i = 1; i <= count; ++i)
        names.push_back ("Glowstack:in_" + std::to_string (i));

    return names;
}

// Puts the port names after the options. The left operand is a copy, so the case's own list stays
// as it was.
Args operator+ (Args options, const Args& more)
{
    options.insert (options.end(), more.begin(), more.end());
    return options;
}

// The level that "off" stands for: minus infinity in dB, which is an amplitude of exactly 0.
constexpr auto silence = -std::numeric_limits<double>::infinity();
} // namespace

TEST (ToneOptions, EachPortPlaysAtTheLevelAskedFor)
{
    struct Case
    {
        std::vector<std::string> args;
        std::vector<double> amplitudes;
    };

    // Amplitude is 10 to the power of dB / 20: -6.0206 dB gives 0.5, 20 dB gives 10 and -120 dB
    // gives 0.000001. The sweep leaves the level alone.
    const Case cases[] = {
        { ports (2), { 1.0, 1.0 } }, // as before per-port levels existed: full scale on every port
        { Args { "--amplitude", "0.25" } + ports (9), std::vector<double> (9, 0.25) },
        { Args { "--levels", "-6.0206,off,0" } + ports (3), { 0.5, 0.0, 1.0 } },
        { Args { "--levels", "20,-120" } + ports (2), { 10.0, 1.0e-6 } },
        { Args { "--channels", "3", "--levels", "0,-20,-40" } + ports (3), { 1.0, 0.1, 0.01 } },
        { Args { "--sweep", "-12", "2", "--levels", "-20" } + ports (1), { 0.1 } },
    };

    for (const auto& c : cases)
    {
        const auto parsed = parse (c.args);
        ASSERT_TRUE (parsed.ok) << joined (c.args) << ": " << parsed.error;

        const auto amplitudes = parsed.options.amplitudes();
        ASSERT_EQ (amplitudes.size(), c.amplitudes.size()) << joined (c.args);

        // The tolerance scales with the expected value, so -120 dB is checked as strictly as full
        // scale, and a port that is off must give exactly 0.
        for (size_t i = 0; i < amplitudes.size(); ++i)
            EXPECT_NEAR (amplitudes[i], c.amplitudes[i], 1.0e-6 * c.amplitudes[i]) << joined (c.args) << ", port " << i + 1;
    }

    // A port that is off keeps its place in levelsDb, so that later levels stay with their own
    // ports.
    const auto silent = parse (Args { "--levels", "off" } + ports (1));
    EXPECT_EQ (silent.options.levelsDb, std::vector<double> { silence });
}

TEST (ToneOptions, TheStaircaseLightsOnePadMoreOnEachChannel)
{
    // The application's default range: the meter's top at +12 dB, its floor at -23.4 dB.
    const MeterScale scale { -23.4f, 12.0f };

    // With --channels and no --levels, the tool makes up the levels itself. Channel 1 must light
    // one pad and channel 8 eight, however many channels are asked for.
    for (int channels = 1; channels <= ToneOptions::maxChannels; ++channels)
    {
        const auto parsed = parse (Args { "--channels", std::to_string (channels) } + ports (channels));
        ASSERT_TRUE (parsed.ok) << parsed.error;
        ASSERT_EQ (parsed.options.levelsDb.size(), (size_t) channels);

        for (int c = 0; c < channels; ++c)
        {
            const auto levelDb = (float) parsed.options.levelsDb[(size_t) c];
            // Row 0 is the top, so a level in row 7 lights one pad. A row spans 35.4 / 8 = 4.425
            // dB; the 2.2 dB offsets below therefore fit only if the level is within about 0.01 dB
            // of its row's middle.
            const auto litPads = 8 - scale.rowOf (levelDb);
            EXPECT_EQ (litPads, c + 1) << "channel " << c + 1 << " of " << channels << " at " << levelDb << " dB";

            // Half a pad from either edge of its band, so that the meter's fall between two
            // blocks never shows it a pad lower.
            for (auto offsetDb : { -2.2f, 2.2f })
                EXPECT_EQ (8 - scale.rowOf (levelDb + offsetDb), c + 1) << "channel " << c + 1;
        }
    }
}

TEST (ToneOptions, BadValuesAreRefusedWithOneLineThatSaysWhy)
{
    // The cases cover missing and malformed values, numbers just past the limits (20.5 and -121
    // dB), counts that differ from the number of ports, and options that exclude each other. Nine
    // ports are refused with --channels or --levels, though they pass with --amplitude above.
    const Args cases[] = {
        {},
        { "--amplitude", "1.5", "a" },
        { "--amplitude", "a" },
        { "--frequency", "0", "a" },
        { "--sweep", "3", "1", "a" },
        { "--seconds", "-1", "a" },
        { "--level", "-6", "a" },
        { "--channels", "0", "a" },
        { "--channels", "2.5", "a", "b" },
        Args { "--channels", "eight" } + ports (8),
        Args { "--channels", "9" } + ports (9),
        Args { "--channels", "8" } + ports (7),
        Args { "--channels", "2" } + ports (3),
        Args { "--channels", "2", "--levels", "-6" } + ports (2),
        { "--levels", "", "a" },
        Args { "--levels", "-6,,-12" } + ports (3),
        { "--levels", "-6,", "a" },
        { "--levels", ",-6", "a" },
        { "--levels", "20.5", "a" },
        { "--levels", "-121", "a" },
        { "--levels", "nan", "a" },
        { "--levels", "inf", "a" },
        { "--levels", "-6dB", "a" },
        Args { "--levels", "1,2,3,4,5,6,7,8,9" } + ports (9),
        { "--levels", "-6,-3", "a" },
        Args { "--levels", "-6" } + ports (2),
        { "--amplitude", "0.5", "--levels", "-6", "a" },
        { "--channels", "1", "--amplitude", "0.5", "a" },
        { "--levels" },
        { "--channels" },
    };

    for (const auto& args : cases)
    {
        const auto parsed = parse (args);
        EXPECT_FALSE (parsed.ok) << joined (args);
        EXPECT_FALSE (parsed.error.empty()) << joined (args);
        // The message holds no newline, not even at its end, so a caller can print it as one line
        // and add the usage after it.
        EXPECT_EQ (parsed.error.find ('\n'), std::string::npos) << parsed.error;
    }
}
