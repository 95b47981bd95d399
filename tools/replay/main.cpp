// SPDX-License-Identifier: GPL-3.0-or-later
// glowstack-replay: runs the audio processor over a WAV file and prints every LED message it
// produces, one line each: "<index of the block's first sample> <bytes in hex>".
//
// Every error exits with status 2, with nothing on stdout: a wrong command line prints its reason
// and the usage to stderr, an input that cannot be read one line.
#include "processor/AppProcessor.h"
#include "tools/common/Usage.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <iostream>
#include <optional>

namespace
{
// Turns the command line into Options, sets the processor's parameters from them and feeds it the
// input block by block, draining its LED messages after each block. parseOptions and replay report
// failures by throwing UsageError or InputError, and main turns both into an exit status. The
// lines gather in one string that is printed only after the last block, so a read that fails
// halfway leaves stdout empty.
const glow::Usage usage { "glowstack-replay",
                          "usage: glowstack-replay [--style left|center|right|wide|butterfly] [--orientation 0..3] [--boost DB]\n"
                          "                        [--mono 0|1] [--sensitivity V] [--block N] INPUT.wav\n"
                          "Prints the LED messages the audio processor sends for INPUT.wav, one line each:\n"
                          "the index of the block's first sample, then the message's bytes in hex." };

struct Options
{
    // An index into the styles list in parseOptions: 1 is "center".
    int style = 1;
    int orientation = 0;
    float boostDb = 0.0f;
    bool mono = false;
    float sensitivity = 100.0f;
    int blockSize = 512;
    juce::File input;
};

// A wrong command line.
struct UsageError
{
    juce::String message;
};

// An input file that cannot be read as audio.
struct InputError
{
    juce::String message;
};

std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    // getDoubleValue reads text that is no number as 0, so words must be turned away here or they
    // would pass as a valid zero.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return std::nullopt;

    const auto value = trimmed.getDoubleValue();
    // A large exponent can overflow to infinity, which counts as no number.
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

// Both bounds are allowed. With whole set, "2.0" passes because it equals its floor, while "2.5"
// throws.
double numberInRange (const juce::String& option, const juce::String& text, double low, double high, bool whole)
{
    const auto value = parseNumber (text);

    // The test for a missing value comes first, since the later ones dereference it.
    if (! value || *value < low || *value > high || (whole && *value != std::floor (*value)))
        throw UsageError { option + " takes " + (whole ? "a whole number" : "a number") + " from " + juce::String (low) + " to " + juce::String (high) + ", not \"" + text + "\"" };

    return *value;
}

Options parseOptions (const juce::StringArray& args)
{
    static const juce::StringArray styles { "left", "center", "right", "wide", "butterfly" };
    Options options;
    juce::StringArray inputs;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (! arg.startsWith ("--"))
        {
            inputs.add (arg);
            continue;
        }

        // This runs before the option's name is checked, so an unknown option in last place is
        // reported as needing a value.
        if (i + 1 >= args.size())
            throw UsageError { arg + " needs a value" };

        // Stepping i here keeps the value from being taken for an input: in "--block 256 a.wav"
        // the loop goes on at a.wav. The value is taken even if it starts with "--".
        const auto value = args[++i];

        if (arg == "--style")
        {
            // indexOf gives -1 for a name not in the list, which the next check turns into an
            // error.
            options.style = styles.indexOf (value);
            if (options.style < 0)
                throw UsageError { "--style takes left, center, right, wide or butterfly, not \"" + value + "\"" };
        }
        else if (arg == "--orientation")
            options.orientation = (int) numberInRange (arg, value, 0, 3, true);
        else if (arg == "--boost")
            options.boostDb = (float) numberInRange (arg, value, 0, 48, false);
        else if (arg == "--mono")
            options.mono = numberInRange (arg, value, 0, 1, true) > 0;
        else if (arg == "--sensitivity")
            options.sensitivity = (float) numberInRange (arg, value, 80, 175, false);
        else if (arg == "--block")
            options.blockSize = (int) numberInRange (arg, value, 1, 1 << 20, true);
        else
            throw UsageError { "unknown option " + arg };
    }

    if (inputs.size() != 1)
        throw UsageError { inputs.isEmpty() ? juce::String ("no input file given") : juce::String ("only one input file can be given") };

    // A relative path is resolved against the working directory; an absolute one is used as it is.
    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (inputs[0]);
    return options;
}

// Takes the value in the parameter's own units and converts it to the 0 to 1 range that
// setValueNotifyingHost expects. The id must belong to a parameter of the processor, as the
// pointer is used directly.
void setParameter (glow::AppProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.getAPVTS().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

juce::String hexLine (juce::int64 firstSample, const glow::MidiMsg& message)
{
    juce::String line (firstSample);

    // Padding keeps two digits per byte: sample 512 with bytes 0x90, 0x0B and 0x7F gives "512 90
    // 0b 7f".
    for (int i = 0; i < message.size; ++i)
        line << " " << juce::String::toHexString ((int) message.data[i]).paddedLeft ('0', 2);

    return line;
}

int replay (const Options& options)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    if (! options.input.existsAsFile())
        throw InputError { "cannot find " + options.input.getFullPathName() };

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));

    if (reader == nullptr)
        throw InputError { "cannot read " + options.input.getFullPathName() + " as audio" };

    if (reader->numChannels == 0 || reader->sampleRate <= 0)
        throw InputError { options.input.getFullPathName() + " has no audio channels" };

    // More than two channels are metered on the first two, as the app meters a bigger device.
    const auto channels = (int) std::min (reader->numChannels, 2u);

    glow::AppProcessor processor;
    setParameter (processor, glow::ids::meterStyle, (float) options.style);
    setParameter (processor, glow::ids::orientation, (float) options.orientation);
    setParameter (processor, glow::ids::boostDb, options.boostDb);
    setParameter (processor, glow::ids::monoSum, options.mono ? 1.0f : 0.0f);
    setParameter (processor, glow::ids::sensitivity, options.sensitivity);

    // prepareToPlay does not store the rate and block size in the JUCE base class, so they are set
    // first for code that asks the processor for them.
    processor.setRateAndBufferSizeDetails (reader->sampleRate, options.blockSize);
    processor.prepareToPlay (reader->sampleRate, options.blockSize);

    juce::AudioBuffer<float> buffer (channels, options.blockSize);
    juce::MidiBuffer midi;
    std::vector<glow::MidiMsg> drained;
    juce::String output;

    for (juce::int64 start = 0; start < reader->lengthInSamples; start += options.blockSize)
    {
        // The last block may be shorter: 1200 samples in blocks of 512 start at 0, 512 and 1024,
        // with lengths 512, 512 and 176.
        const auto length = (int) std::min<juce::int64> (options.blockSize, reader->lengthInSamples - start);
        // The final true keeps the memory already allocated when the buffer shrinks; old samples
        // need not survive, as the read overwrites them.
        buffer.setSize (channels, length, false, false, true);

        // The last two flags choose the reader's left and right channels; the right one is asked
        // for only when the buffer has a second channel.
        if (! reader->read (&buffer, 0, length, start, true, channels > 1))
            throw InputError { "cannot read " + options.input.getFullPathName() + " past sample " + juce::String (start) };

        processor.processBlock (buffer, midi);
        // Draining after every block ties each message to the start of the block that produced it.
        processor.getLedOutput().drain (drained);

        for (const auto& message : drained)
            output << hexLine (start, message) << "\n";
    }

    std::cout << output;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (usage.answersHelp (argc, argv))
        return glow::Usage::helpStatus;

    // Lives until main returns, so JUCE stays initialised for the whole life of the processor
    // created in replay.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    // Reading the arguments as UTF-8 keeps file names with non-ASCII letters intact.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        // Parsing finishes before replay begins, so a wrong command line is reported without the
        // input being opened.
        return replay (parseOptions (args));
    }
    catch (const UsageError& error)
    {
        return usage.refuse (error.message.toStdString());
    }
    catch (const InputError& error)
    {
        // The command line was valid here, so the usage is left out.
        std::cerr << "glowstack-replay: " << error.message << std::endl;
        return glow::Usage::wrongArgumentStatus;
    }
}
