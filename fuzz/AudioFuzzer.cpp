// SPDX-License-Identifier: GPL-3.0-or-later
// Any audio into the processor: blocks of arbitrary floats (not-a-number, infinities, denormals,
// huge values), of any size up to 8192 samples, with one or two channels, at common sample rates,
// under any parameter settings, with refresh requests and drains of the hand-off queue at any
// point or not at all.
//
// Property: nothing crashes or trips a sanitizer (a float that cannot become an int is one), the
// output is silent, the MIDI buffer comes back empty, the queue never holds more than its bound,
// and every queued message is a well-formed pad-lighting SysEx.
#include "fuzz/ProcessorChecks.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int maxBlockSize = 8192;

// Bounds the work per input: a run that meters more than this many samples per channel stops.
constexpr int maxSamplesPerInput = 1 << 19;

struct BlockPlan
{
    int numSamples = 0;
    int repeats = 1;
    bool requestRefresh = false;
    bool drainAfter = false;
    bool dawMode = false;          // the window's DAW meter mode: blocks only return silence
    std::vector<float> parameters; // normalised, in the tree's order; empty: left as they are
    int resetMeter = -2;           // a press on this upright column before the block; 8 clears all, -2 none
};

// Samples come from the input's own bytes, four to a float and read round and round, so that a
// short input still fills a long block with the values the fuzzer chose.
class SamplePool
{
public:
    explicit SamplePool (std::vector<std::uint8_t> bytesToUse)
        : bytes (std::move (bytesToUse))
    {
    }

    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                samples[i] = next();
        }
    }

private:
    float next() noexcept
    {
        if (bytes.empty())
            return 0.0f;

        std::uint8_t word[4];

        for (auto& byte : word)
        {
            byte = bytes[position];
            position = (position + 1) % bytes.size();
        }

        float sample;
        std::memcpy (&sample, word, sizeof (sample));
        return sample;
    }

    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};

std::vector<float> chooseParameters (FuzzedDataProvider& input, int count)
{
    std::vector<float> values ((std::size_t) count);

    for (auto& value : values)
        value = input.ConsumeProbability<float>();

    return values;
}

void setParameters (glow::AppProcessor& processor, const std::vector<float>& values)
{
    const auto& parameters = processor.getParameters();

    for (std::size_t i = 0; i < values.size() && i < (std::size_t) parameters.size(); ++i)
        parameters[(int) i]->setValueNotifyingHost (values[i]);
}

std::vector<BlockPlan> planBlocks (FuzzedDataProvider& input, int numParameters)
{
    std::vector<BlockPlan> plans ((std::size_t) input.ConsumeIntegralInRange<int> (1, 100));

    for (auto& plan : plans)
    {
        plan.numSamples = input.ConsumeIntegralInRange<int> (0, maxBlockSize);
        plan.repeats = input.ConsumeIntegralInRange<int> (1, 8);
        plan.requestRefresh = input.ConsumeBool();
        plan.drainAfter = input.ConsumeBool();
        plan.dawMode = input.ConsumeIntegralInRange<int> (0, 7) == 0;

        if (input.ConsumeBool())
            plan.parameters = chooseParameters (input, numParameters);

        plan.resetMeter = input.ConsumeIntegralInRange<int> (-2, 8);
    }

    return plans;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The parameter tree needs the message manager, as in the application. It is never shut down:
    // at exit the framework's singletons are already gone by the time a static initialiser's
    // destructor would delete them a second time.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };

    FuzzedDataProvider input (data, size);
    const auto sampleRate = input.PickValueInArray (sampleRates);
    const auto numChannels = input.ConsumeIntegralInRange<int> (1, 9); // one more than the meter has

    glow::AppProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
    processor.prepareToPlay (sampleRate, maxBlockSize);

    const auto numParameters = processor.getParameters().size();
    setParameters (processor, chooseParameters (input, numParameters));

    const auto plans = planBlocks (input, numParameters);
    SamplePool pool (input.ConsumeRemainingBytes<std::uint8_t>());

    juce::MidiBuffer midi;
    int samplesSoFar = 0;

    for (const auto& plan : plans)
    {
        setParameters (processor, plan.parameters);

        processor.setDawMode (plan.dawMode);

        if (plan.requestRefresh)
            processor.getLedOutput().forceFullRefresh();

        if (plan.resetMeter == 8)
            processor.resetAllMeters();
        else if (plan.resetMeter > -2)
            processor.resetMeter (plan.resetMeter);

        juce::AudioBuffer<float> buffer (numChannels, plan.numSamples);

        for (int repeat = 0; repeat < plan.repeats && samplesSoFar <= maxSamplesPerInput; ++repeat)
        {
            pool.fill (buffer);
            processor.processBlock (buffer, midi);
            glow::fuzz::requireSilentBlock (buffer, midi);
            samplesSoFar += plan.numSamples;
        }

        glow::fuzz::requireParametersInRange (processor);
        glow::fuzz::requireTypedReadersAgree (processor);

        if (plan.drainAfter)
            glow::fuzz::drainAndCheck (processor);
    }

    glow::fuzz::drainAndCheck (processor);
    return 0;
}
