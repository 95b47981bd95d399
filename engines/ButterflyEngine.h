// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/Orientation.h"
#include "engines/MeterEngine.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace glow
{

// The "Butterfly" picture: both channels' live meter columns side by side in the middle of the
// grid (columns 3 and 4 of the upright picture), and a history of three older snapshots per
// channel scrolling outwards from there (columns 2..0 and 5..7), dimmer with age.
//
// Threading: processBlock, shiftHistory and reset run on the audio thread only; `history` and
// `sampleAccumulator` belong to it. In the application only the audio thread builds the picture
// (the editor previews the picture the processor publishes), but buildGrid and getHistoryColumn
// may be called from any thread at the same time as a shift, as the processor's tests and stress
// test do while audio runs: they never read `history` itself but a copy that the audio thread
// republishes after every change, one atomic 64-bit word per column. A concurrent reader therefore
// always sees whole columns; within one picture some columns may come from before a shift and
// others from after it. Nothing here allocates or locks.
class ButterflyEngine
{
public:
    using Column = std::array<std::uint8_t, 8>;

    static constexpr int numChannels = 2;
    static constexpr int numAges = 3;

    ButterflyEngine() noexcept;

    // Audio thread (on a change of style) and construction: dark history, accumulator at 0.
    void reset() noexcept;

    // Construction. Stored clamped to 20..500 ms, 50..2000 ms and 1..6; a value that is not a
    // number gives the lower bound.
    void setShiftIntervalMs (float ms) noexcept;
    void setFadeTimeMs (float ms) noexcept;
    void setTailFalloff (float exponent) noexcept;

    // Audio thread. Counts a block's samples and shifts the history once an interval is full; at
    // most one shift per block, the surplus is carried to the following blocks.
    void processBlock (const MeterEngine& meter, double sampleRate, int numSamples) noexcept;

    // Audio thread. Ages every snapshot by one step and takes the meter's current columns, as the
    // butterfly shows them (ChannelReadout), as age 0.
    void shiftHistory (const MeterEngine& meter) noexcept;

    // Any thread (see above). With mono, the left channel is drawn on both sides.
    Grid8x8 buildGrid (const MeterEngine& meter, Orientation orientation, bool mono) const noexcept;

    // Any thread: the settings as stored.
    float getShiftIntervalMs() const noexcept { return shiftIntervalMs.load(); }
    float getFadeTimeMs() const noexcept { return fadeTimeMs.load(); }
    float getTailFalloff() const noexcept { return tailFalloff.load(); }

    // Any thread. One snapshot of the history as last published, undimmed: channel 0 = left,
    // age 0 = the latest, cells[0] = top.
    Column getHistoryColumn (int channel, int age) const noexcept;

    // Audio thread. Samples counted since the last shift, less whole intervals.
    double getSamplesSinceShift() const noexcept { return sampleAccumulator; }

private:
    // [channel][age][cell]: channel 0 = left, age 0 = the latest snapshot, cell 0 = top.
    std::array<std::array<Column, numAges>, numChannels> history {};
    double sampleAccumulator = 0.0; // samples since the last shift, less whole intervals
    std::atomic<float> shiftIntervalMs { 150.0f };
    std::atomic<float> fadeTimeMs { 400.0f };
    std::atomic<float> tailFalloff { 2.5f };

    void publishHistory() noexcept;
    Column publishedColumn (int channel, int age) const noexcept;
    static std::uint8_t levelForAge (int age, float shiftMs, float fadeMs, float falloff) noexcept;
    static Column scaledToLevel (const Column& cells, std::uint8_t level) noexcept;

    // The copy of `history` that buildGrid reads: one column per word, written by the audio thread.
    std::array<std::array<std::atomic<std::uint64_t>, numAges>, numChannels> published {};

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free,
                   "the published history must stay lock-free");
};

} // namespace glow
