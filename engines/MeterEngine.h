// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace glow
{

// Peak level meter for up to eight channels: an instant rise, a per-sample exponential fall, a
// peak hold that decays with a 0.5 s time constant once its hold time is over (an infinite hold
// time keeps the highest peak until it is cleared), and a clip mark for blocks that reach full
// scale. It measures and knows nothing of how a reading is shown: ChannelReadout turns its
// readings into a column of cells.
//
// Threading: processBlock runs on the audio thread only. Every value another thread may read (the
// published levels and every setting) is an atomic with sequentially consistent loads and stores,
// so readers never take a lock; a reader may see the level of one block and the peak of the next.
// Reset requests come from any thread as bits of one atomic mask; only the audio thread, when it
// takes them (applyResetRequests), writes the ballistics. The engine never allocates and never
// blocks.
//
// Bad input never poisons the meter: samples that are not finite count as silence, and levels
// below silenceFloor are flushed to 0 (no denormal arithmetic in the fall).
class MeterEngine
{
public:
    // A channel's ballistics as last published.
    struct ChannelLevels
    {
        float level = 0.0f;         // smoothed level, linear (1.0 = full scale)
        float peak = 0.0f;          // peak-hold level, linear
        float holdRemaining = 0.0f; // seconds the peak is still held
        bool clipLatched = false;   // a block reached full scale while latching, not yet cleared

        // The level reaches full scale: a clip under way, latched or not.
        bool isAtFullScale() const noexcept { return level >= fullScale; }
    };

    // Everything that shapes the meter, applied as one value. Every coefficient is derived from
    // the whole of it, so the order in which its parts change can never matter: the same settings
    // give the same fall, however often and in whatever order they were applied.
    struct Settings
    {
        double sampleRate = 44100.0; // Hz
        float minDb = -72.0f;        // the range (MeterScale) the meter is read on; not used to measure
        float maxDb = 0.0f;
        float peakHoldSeconds = 1.0f; // 0 holds no peak (and the readout shows none); +infinity holds until cleared
        float releaseMs = 300.0f;     // time constant of the fall, in milliseconds
        bool latchClip = false;       // a clip stays marked until cleared; off drops the marks held

        bool operator== (const Settings& other) const noexcept;
        bool operator!= (const Settings& other) const noexcept { return ! (*this == other); }
    };

    // Levels at or below this (about -200 dB) are silence.
    static constexpr float silenceFloor = 1.0e-10f;

    // The channels the engine meters: one per column of the grid.
    static constexpr int maxChannels = 8;

    // A block whose peak reaches this (0 dBFS) clips.
    static constexpr float fullScale = 1.0f;

    // Applies the default Settings.
    MeterEngine() noexcept;

    // The prepare step, the audio thread, or setup before either runs; never allocates. A sample
    // rate that is not above 0 keeps the previous rate, and a fall time that is not above 0 keeps
    // the previous fall, so a bad value never poisons the meter. Levels and peaks are kept.
    void applySettings (const Settings& settings) noexcept;

    // Any thread: the settings as last applied (after the substitutions above). Each part is read
    // on its own, so a reader racing an apply may see parts of two.
    Settings getSettings() const noexcept;

    // Audio thread. Measures one block of the first numChannels channels (at most maxChannels;
    // 0 = left, 1 = right), channel c from channelSamples[c], and updates each one's ballistics
    // and, while latching, its clip mark. A null pointer leaves its channel as it is; an empty
    // block changes nothing. The channels' falls run side by side, so eight cost about what one
    // does.
    void processBlock (const float* const* channelSamples, int numChannels, int numSamples) noexcept;

    // Any thread; lock-free. Asks the audio thread to reset a channel's held peak (back to its
    // current level, its hold over) and its latched clip, or those of every channel. A channel
    // outside 0..maxChannels - 1 is ignored; requests made before the audio thread takes them
    // count once.
    void resetMeter (int channel) noexcept;
    void resetAllMeters() noexcept;

    // Audio thread, at the start of a block: carries out the reset requests made so far.
    void applyResetRequests() noexcept;

    // Audio thread. Resets a channel to silence: no level, no peak, no clip. For a channel that
    // the device no longer delivers, so that it starts afresh when it comes back.
    void resetChannel (int channel) noexcept;

    // The largest absolute finite sample value, 0 for an empty or silent block.
    static float computePeak (const float* samples, int numSamples) noexcept;

    // Any thread. Each value is read on its own, so a reader may see the level of one block and
    // the peak of the next. A channel outside 0..maxChannels - 1 reads as silence.
    ChannelLevels getChannelLevels (int channel) const noexcept;

    // Any thread: the settings as stored.
    float getMinDb() const noexcept { return minDb.load(); }
    float getMaxDb() const noexcept { return maxDb.load(); }
    float getPeakHoldSeconds() const noexcept { return peakHoldSeconds.load(); }
    bool isLatchingClips() const noexcept { return latchClip.load(); }
    float getReleaseCoefficient() const noexcept { return releaseCoeff.load(); } // per sample, derived from rate and fall
    double getSampleRate() const noexcept { return sampleRate.load(); }

private:
    struct ChannelState
    {
        std::atomic<float> level { 0.0f };         // smoothed level, linear (1.0 = full scale)
        std::atomic<float> peak { 0.0f };          // peak-hold level, linear
        std::atomic<float> holdRemaining { 0.0f }; // seconds the peak is still held
        std::atomic<bool> clipLatched { false };   // written by the audio thread only
        float smoothed = 0.0f;                     // filter state; audio thread only
    };

    std::array<ChannelState, maxChannels> channels;
    std::atomic<float> minDb { -72.0f };
    std::atomic<float> maxDb { 0.0f };
    std::atomic<float> releaseMs { 300.0f };
    std::atomic<float> releaseCoeff { 0.0f };
    std::atomic<float> peakHoldSeconds { 1.0f };
    std::atomic<bool> latchClip { false };
    std::atomic<double> sampleRate { 44100.0 };

    // One bit per channel whose reset is asked for; the audio thread exchanges it for 0.
    std::atomic<std::uint32_t> resetRequests { 0 };
    static_assert (maxChannels <= 32, "one bit per channel");

    using Levels = std::array<float, maxChannels>;

    // Audio thread. Lowers each level towards its block peak, one step per sample.
    static void fall (Levels& levels, const Levels& targets, float coeff, int numSamples) noexcept;
    // Audio thread. Holds, or lets fall, a channel's peak after a block with this peak and level.
    void updatePeak (ChannelState& state, float target, float level, float blockSeconds, float decay) noexcept;
    void markClip (ChannelState& state, float blockPeak) noexcept;
    static void resetState (ChannelState& state) noexcept;
    static bool isChannel (int channel) noexcept { return channel >= 0 && channel < maxChannels; }
};

} // namespace glow
