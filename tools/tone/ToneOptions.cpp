// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/tone/ToneOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace glow
{

namespace
{
    // Turns the tone tool's arguments into a ToneOptions in two stages. The loop in parse checks
    // each value by itself; checkLoudness then compares the loudness options with each other and
    // with the number of ports, which is known only once every argument is read. Failures leave
    // through fail, which carries the reason up to the caller. Whatever set the levels, they end
    // up in levelsDb, and whether that is empty decides how amplitudes() works.
    constexpr double rangeFloorDb = -23.4; // the application's default meter range
    constexpr double padStepDb = 4.425;

    // Accepts the text only if all of it is one finite number: "12x" stops strtod at the x, empty
    // text leaves end at its start, and "inf" or "nan" parse but fail isfinite. value is
    // overwritten even when the result is false.
    bool parseNumber (const char* text, double& value)
    {
        char* end = nullptr;
        // strtod sets errno on a range error but never clears it, so a stale value would refuse a
        // good number.
        errno = 0;
        value = std::strtod (text, &end);
        return errno == 0 && end != text && *end == '\0' && std::isfinite (value);
    }

    // Returns false so that a caller can set the reason and leave in one statement.
    bool fail (std::string& error, const std::string& reason)
    {
        error = reason;
        return false;
    }

    // "off" is a silent port; anything else a level in dBFS within the tool's range.
    bool parseLevel (const std::string& text, double& levelDb)
    {
        if (text == "off")
        {
            // amplitudes() turns this into exactly 0, since 10 to the power of -infinity is 0.
            levelDb = -std::numeric_limits<double>::infinity();
            return true;
        }

        return parseNumber (text.c_str(), levelDb) && levelDb >= ToneOptions::lowestLevelDb && levelDb <= ToneOptions::highestLevelDb;
    }

    // A comma-separated list of one to maxChannels levels; an empty entry is an error.
    bool parseLevels (const std::string& text, std::vector<double>& levelsDb)
    {
        // A repeated --levels replaces the earlier list instead of adding to it.
        levelsDb.clear();
        std::string::size_type start = 0;

        while (true)
        {
            const auto comma = text.find (',', start);
            double levelDb = 0.0;

            // For the last entry comma is npos, and the huge length makes substr take the rest of
            // the text. In "-6,,off" the second entry is empty, which parseNumber refuses.
            if (! parseLevel (text.substr (start, comma - start), levelDb))
                return false;

            levelsDb.push_back (levelDb);

            if (comma == std::string::npos)
                break;

            start = comma + 1;
        }

        // Only the upper limit needs a test: the loop stores a level before it can break.
        return (int) levelsDb.size() <= ToneOptions::maxChannels;
    }

    // How many values an option takes, 0 for an argument that is no option of the tool.
    int valuesOf (const std::string& argument)
    {
        for (const auto* option : { "--amplitude", "--levels", "--channels", "--frequency", "--seconds", "--name" })
            if (argument == option)
                return 1;

        return argument == "--sweep" ? 2 : 0;
    }

    bool parseChannelCount (const char* text, int& channels)
    {
        double value = 0.0;

        // Whole is judged by value, not spelling: "4.0" passes as 4, while "2.5" differs from its
        // floor and fails.
        if (! parseNumber (text, value) || value != std::floor (value) || value < 1.0 || value > ToneOptions::maxChannels)
            return false;

        channels = (int) value;
        return true;
    }

    // --amplitude, --levels and --channels each say how loud the ports play: one of them at most.
    bool checkLoudness (bool amplitudeGiven, int channels, ToneOptions& options, std::string& error)
    {
        // channels above 0 means that --channels was given, as parseChannelCount accepts nothing
        // below 1.
        const auto perPort = channels > 0 || options.hasLevels();

        if (amplitudeGiven && perPort)
            return fail (error, "--amplitude sets one level for every port; --levels and --channels set one per port: give one of them");

        if (channels > 0 && options.hasLevels() && (int) options.levelsDb.size() != channels)
            return fail (error, "--channels " + std::to_string (channels) + " and " + std::to_string (options.levelsDb.size()) + " level(s) in --levels disagree");

        // When both options are given and agree in number, the levels from --levels stand and no
        // staircase is made.
        if (channels > 0 && ! options.hasLevels())
            options.levelsDb = ToneOptions::staircase (channels);

        // Runs after the staircase is filled in, so one test covers both options: --channels 3
        // with two ports compares 3 levels to 2 targets and fails.
        if (options.hasLevels() && options.levelsDb.size() != options.targets.size())
        {
            const auto count = std::to_string (options.levelsDb.size());
            return fail (error, (channels > 0 ? "--channels " + count : "--levels with " + count + " level(s)") + " needs " + count + " port(s), one per channel; " + std::to_string (options.targets.size()) + " given");
        }

        return true;
    }
} // namespace

bool ToneOptions::parse (int argc, const char* const* argv, ToneOptions& options, std::string& error)
{
    auto amplitudeGiven = false;
    auto channels = 0;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];

        // Keeps every argv[++i] below in range. With --sweep and one argument after it, 2 > 1
        // fails here. A value is not examined for dashes, so --name --levels names the client
        // "--levels".
        if (valuesOf (argument) > argc - 1 - i)
            return fail (error, argument + (valuesOf (argument) == 1 ? " needs a value" : " needs two values"));

        if (argument == "--amplitude")
        {
            if (! parseNumber (argv[++i], options.amplitude) || options.amplitude < 0.0 || options.amplitude > 1.0)
                return fail (error, "--amplitude takes a value from 0 to 1");
            amplitudeGiven = true;
        }
        else if (argument == "--levels")
        {
            if (! parseLevels (argv[++i], options.levelsDb))
                return fail (error, "--levels takes 1 to 8 levels separated by commas, each from -120 to +20 dBFS or off");
        }
        else if (argument == "--channels")
        {
            if (! parseChannelCount (argv[++i], channels))
                return fail (error, "--channels takes a whole number from 1 to 8");
        }
        else if (argument == "--frequency")
        {
            if (! parseNumber (argv[++i], options.frequency) || options.frequency <= 0.0)
                return fail (error, "--frequency takes a positive number of hertz");
        }
        else if (argument == "--sweep")
        {
            if (! parseNumber (argv[++i], options.sweepLowDb) || options.sweepLowDb >= 0.0)
                return fail (error, "--sweep takes a level below 0 dB and a positive rate");
            if (! parseNumber (argv[++i], options.sweepRate) || options.sweepRate <= 0.0)
                return fail (error, "--sweep takes a level below 0 dB and a positive rate");
        }
        else if (argument == "--seconds")
        {
            if (! parseNumber (argv[++i], options.seconds) || options.seconds <= 0.0)
                return fail (error, "--seconds takes a positive number");
        }
        else if (argument == "--name")
        {
            options.clientName = argv[++i];
        }
        else if (argument.rfind ("--", 0) == 0)
        {
            // rfind from position 0 can match only at the start, so an argument with a single dash
            // is taken as a port name.
            return fail (error, "unknown option " + argument);
        }
        else
        {
            options.targets.push_back (argument);
        }
    }

    if (options.targets.empty())
        return fail (error, "no target port given");

    return checkLoudness (amplitudeGiven, channels, options, error);
}

std::vector<double> ToneOptions::staircase (int channels)
{
    std::vector<double> levelsDb;

    // Channel 1 gets -23.4 + 0.5 * 4.425 = -21.1875 dB and channel 8 gets -23.4 + 7.5 * 4.425 =
    // 9.7875 dB, within highestLevelDb.
    for (int c = 1; c <= channels; ++c)
        levelsDb.push_back (rangeFloorDb + ((double) c - 0.5) * padStepDb);

    return levelsDb;
}

std::vector<double> ToneOptions::amplitudes() const
{
    if (! hasLevels())
        return std::vector<double> (targets.size(), amplitude);

    std::vector<double> result;

    // Decibels to linear peak: 0 dB gives 1, -20 dB gives 0.1. After a successful parse there is
    // one level per target, so the result matches the targets here too.
    for (auto levelDb : levelsDb)
        result.push_back (std::pow (10.0, levelDb / 20.0));

    return result;
}

} // namespace glow
