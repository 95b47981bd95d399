// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/AppProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A stereo 512-sample block at 48 kHz through the whole processor, with a drain after every
// block as the timer would do. The throttle makes one block in ~1.6 due; `due` picks which
// kind is timed by pausing the clock around the other kind.
void runProcessBlock (benchmark::State& state, int style, bool due)
{
    juce::ScopedJuceInitialiser_GUI juce;
    glow::AppProcessor processor;
    auto* styleParameter = processor.getAPVTS().getParameter (glow::ids::meterStyle);
    styleParameter->setValueNotifyingHost (styleParameter->convertTo0to1 ((float) style));
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<glow::MidiMsg> drained;
    juce::Random random (42);
    std::vector<juce::AudioBuffer<float>> noise (16, juce::AudioBuffer<float> (2, blockSize));

    for (auto& b : noise)
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                b.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    double accumulator = 0.0;
    int block = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        // A changing signal, so due frames have pads to resend.
        const auto level = 0.2f + 0.8f * (float) ((block++ * 37) % 100) / 100.0f;
        buffer.makeCopyOf (noise[(size_t) block % noise.size()]);
        buffer.applyGain (level);

        accumulator += blockSize;
        const auto isDue = accumulator >= 800.0;
        if (isDue)
            accumulator -= 800.0;

        if (isDue != due)
        {
            processor.processBlock (buffer, midi);
            processor.drainMidiQueue (drained);
            state.ResumeTiming();
            continue;
        }
        state.ResumeTiming();

        processor.processBlock (buffer, midi);

        state.PauseTiming();
        processor.drainMidiQueue (drained);
        state.ResumeTiming();
    }
}
} // namespace

static void BM_ProcessBlock_Center_NotDue (benchmark::State& state) { runProcessBlock (state, 1, false); }
static void BM_ProcessBlock_Center_Due (benchmark::State& state) { runProcessBlock (state, 1, true); }
static void BM_ProcessBlock_Butterfly_NotDue (benchmark::State& state) { runProcessBlock (state, 4, false); }
static void BM_ProcessBlock_Butterfly_Due (benchmark::State& state) { runProcessBlock (state, 4, true); }

BENCHMARK (BM_ProcessBlock_Center_NotDue);
BENCHMARK (BM_ProcessBlock_Center_Due);
BENCHMARK (BM_ProcessBlock_Butterfly_NotDue);
BENCHMARK (BM_ProcessBlock_Butterfly_Due);
