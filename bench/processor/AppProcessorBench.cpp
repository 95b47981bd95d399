// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/AppProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double samplesPerFrame = 800.0; // the 60 Hz throttle at 48 kHz

// A processor in a style, fed numChannels channels of noise at a changing level in 512-sample
// blocks at 48 kHz, with a drain after every block as the timer would do. The throttle makes one
// block in ~1.6 due.
class Rig
{
public:
    Rig (int style, int numChannels)
        : buffer (numChannels, blockSize)
    {
        auto* styleParameter = processor.getAPVTS().getParameter (glow::ids::meterStyle);
        styleParameter->setValueNotifyingHost (styleParameter->convertTo0to1 ((float) style));
        processor.setPlayConfigDetails (numChannels, 0, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::Random random (42);
        noise.assign (16, juce::AudioBuffer<float> (numChannels, blockSize));

        for (auto& b : noise)
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    b.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    }

    // Fills the next block (a changing signal, so due frames have pads to resend) and tells
    // whether the throttle will find a frame due in it.
    bool prepareNextBlock()
    {
        const auto level = 0.2f + 0.8f * (float) ((block++ * 37) % 100) / 100.0f;
        buffer.makeCopyOf (noise[(size_t) block % noise.size()], true);
        buffer.applyGain (level);

        accumulator += blockSize;
        const auto isDue = accumulator >= samplesPerFrame;
        if (isDue)
            accumulator -= samplesPerFrame;

        return isDue;
    }

    void process() { processor.processBlock (buffer, midi); }
    void drain() { processor.getLedOutput().drain (drained); }

    // Runs blocks until one is due and returns how long, in seconds, processBlock took for it.
    double timeNextDueBlock()
    {
        while (! prepareNextBlock())
        {
            process();
            drain();
        }

        const auto start = std::chrono::steady_clock::now();
        process();
        const auto end = std::chrono::steady_clock::now();
        drain();
        return std::chrono::duration<double> (end - start).count();
    }

private:
    glow::AppProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<glow::MidiMsg> drained;
    std::vector<juce::AudioBuffer<float>> noise;
    double accumulator = 0.0;
    int block = 0;
};

// `due` picks which kind of block is timed, by pausing the clock around the other kind.
void runProcessBlock (benchmark::State& state, int style, int numChannels, bool due)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Rig rig (style, numChannels);

    for (auto _ : state)
    {
        state.PauseTiming();
        const auto isDue = rig.prepareNextBlock();

        if (isDue != due)
        {
            rig.process();
            rig.drain();
            state.ResumeTiming();
            continue;
        }
        state.ResumeTiming();

        rig.process();

        state.PauseTiming();
        rig.drain();
        state.ResumeTiming();
    }
}

// Eight strips against the stereo Center meter, a due block of each in turn, timed by hand: both
// figures come from the same moments of the same run, so the machine's noise touches them alike.
// Reports each mean in microseconds and their ratio (goal: at most 2.5).
void BM_ProcessBlock_EightStripsOverStereo_Due (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Rig stereo (1, 2);
    Rig eight (5, 8);
    double stereoSeconds = 0.0;
    double eightSeconds = 0.0;

    for (auto _ : state)
    {
        const auto stereoTime = stereo.timeNextDueBlock();
        const auto eightTime = eight.timeNextDueBlock();
        stereoSeconds += stereoTime;
        eightSeconds += eightTime;
        state.SetIterationTime (stereoTime + eightTime);
    }

    const auto blocks = (double) state.iterations();
    state.counters["stereo_us"] = 1.0e6 * stereoSeconds / blocks;
    state.counters["eight_us"] = 1.0e6 * eightSeconds / blocks;
    state.counters["ratio"] = stereoSeconds > 0.0 ? eightSeconds / stereoSeconds : 0.0;
}
} // namespace

static void BM_ProcessBlock_Center_NotDue (benchmark::State& state) { runProcessBlock (state, 1, 2, false); }
static void BM_ProcessBlock_Center_Due (benchmark::State& state) { runProcessBlock (state, 1, 2, true); }
static void BM_ProcessBlock_Butterfly_NotDue (benchmark::State& state) { runProcessBlock (state, 4, 2, false); }
static void BM_ProcessBlock_Butterfly_Due (benchmark::State& state) { runProcessBlock (state, 4, 2, true); }
static void BM_ProcessBlock_Strips8_NotDue (benchmark::State& state) { runProcessBlock (state, 5, 8, false); }
static void BM_ProcessBlock_Strips8_Due (benchmark::State& state) { runProcessBlock (state, 5, 8, true); }

BENCHMARK (BM_ProcessBlock_Center_NotDue);
BENCHMARK (BM_ProcessBlock_Center_Due);
BENCHMARK (BM_ProcessBlock_Butterfly_NotDue);
BENCHMARK (BM_ProcessBlock_Butterfly_Due);
BENCHMARK (BM_ProcessBlock_Strips8_NotDue);
BENCHMARK (BM_ProcessBlock_Strips8_Due);
BENCHMARK (BM_ProcessBlock_EightStripsOverStereo_Due)->UseManualTime();
