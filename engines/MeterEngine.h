// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/LaunchpadProtocol.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace glow
{

// Where the audio picture places its meters (see meterColumns). The value is the choice index of
// the meterStyle parameter.
enum class MeterStyle : std::int32_t
{
    left = 0,
    center = 1,
    right = 2,
    wide = 3,
    butterfly = 4,
    strips = 5
};

// The columns of the upright grid that show one channel's meter: `count` columns from `first`.
struct ColumnSpan
{
    int first = 0;
    int count = 0;
};

// Left, Center and Right give channel c (0 or 1) the one column 3 * style + c; Wide gives channel 0
// the left four columns and channel 1 the right four. Butterfly, which paints the whole grid from
// its history, and any other value give none. buildAudioPicture places the meters by this rule,
// for the device and for the editor's preview alike.
constexpr ColumnSpan meterColumns (MeterStyle style, int channel) noexcept
{
    if (channel < 0 || channel > 1)
        return {};

    switch (style)
    {
        case MeterStyle::left:
        case MeterStyle::center:
        case MeterStyle::right:
            return { 3 * (int) style + channel, 1 };
        case MeterStyle::wide:
            return { 4 * channel, 4 };
        case MeterStyle::butterfly:
        case MeterStyle::strips:
            break;
    }

    return {};
}

// A channel's meter column, ready to draw. cells[0] is the top (loud) cell, cells[7] the bottom.
struct ChannelReadout
{
    std::array<std::uint8_t, 8> cells {};
    float levelDb = -100.0f; // -100 for silence
    float peakDb = -100.0f;  // -100 for silence
};

// Peak level meter for up to two channels: an instant rise, a per-sample exponential fall, and a
// peak hold that decays with a 0.5 s time constant once its hold time is over.
//
// Threading: processBlock runs on the audio thread only. Every value another thread may read (the
// published levels and every setting) is an atomic with sequentially consistent loads and stores,
// so readers never take a lock; a reader may see the level of one block and the peak of the next.
// The engine never allocates and never blocks.
//
// Bad input never poisons the meter: samples that are not finite count as silence, levels below
// silenceFloor are flushed to 0 (no denormal arithmetic in the fall), and the readout treats a
// value that is not a number as an empty meter.
class MeterEngine
{
public:
    // A channel's ballistics as last published.
    struct ChannelLevels
    {
        float level = 0.0f;         // smoothed level, linear (1.0 = full scale)
        float peak = 0.0f;          // peak-hold level, linear
        float holdRemaining = 0.0f; // seconds the peak is still held
    };

    // Everything that shapes the meter, applied as one value. Every coefficient is derived from
    // the whole of it, so the order in which its parts change can never matter: the same settings
    // give the same fall, however often and in whatever order they were applied.
    struct Settings
    {
        double sampleRate = 44100.0;         // Hz
        MeterStyle style = MeterStyle::left; // which columns the meters take
        float minDb = -72.0f;                // the meter's range; empty or upside down still reads defined
        float maxDb = 0.0f;
        float peakHoldSeconds = 1.0f; // 0 hides the peak cell
        float releaseMs = 300.0f;     // time constant of the fall, in milliseconds

        bool operator== (const Settings& other) const noexcept;
        bool operator!= (const Settings& other) const noexcept { return ! (*this == other); }
    };

    // Levels at or below this (about -200 dB) are silence.
    static constexpr float silenceFloor = 1.0e-10f;

    // Applies the default Settings.
    MeterEngine() noexcept;

    // The prepare step, the audio thread, or setup before either runs; never allocates. A sample
    // rate that is not above 0 keeps the previous rate, and a fall time that is not above 0 keeps
    // the previous fall, so a bad value never poisons the meter. Levels and peaks are kept.
    void applySettings (const Settings& settings) noexcept;

    // Any thread: the settings as last applied (after the substitutions above). Each part is read
    // on its own, so a reader racing an apply may see parts of two.
    Settings getSettings() const noexcept;

    // Audio thread. Measures one block of one channel (0 = left, 1 = right) and updates that
    // channel's ballistics. Other channels, empty blocks and null pointers are ignored.
    void processBlock (int channel, const float* samples, int numSamples) noexcept;

    // The largest absolute finite sample value, 0 for an empty or silent block.
    static float computePeak (const float* samples, int numSamples) noexcept;

    // A level in dB as a fraction of the meter's range, 0..1. Not-a-number gives 0.
    float dbToNormalized (float db) const noexcept;

    // The index of the topmost lit cell (0 = top), or 8 when no cell is lit.
    static int levelToRow (float normalized) noexcept;

    // Any thread. A channel outside 0..1 reads as an unlit column at -100 dB.
    ChannelReadout getChannelState (int channel) const noexcept;

    // Any thread. Each value is read on its own, so a reader may see the level of one block and
    // the peak of the next. A channel outside 0..1 reads as silence.
    ChannelLevels getChannelLevels (int channel) const noexcept;

    // Any thread: the settings as stored.
    float getMinDb() const noexcept { return minDb.load(); }
    float getMaxDb() const noexcept { return maxDb.load(); }
    float getReleaseCoefficient() const noexcept { return releaseCoeff.load(); } // per sample, derived from rate and fall
    double getSampleRate() const noexcept { return sampleRate.load(); }
    MeterStyle getMeterStyle() const noexcept { return meterStyle.load(); }
    const ColorScheme& getColorScheme() const noexcept { return scheme; }

private:
    struct ChannelState
    {
        std::atomic<float> level { 0.0f };         // smoothed level, linear (1.0 = full scale)
        std::atomic<float> peak { 0.0f };          // peak-hold level, linear
        std::atomic<float> holdRemaining { 0.0f }; // seconds the peak is still held
        float smoothed = 0.0f;                     // filter state; audio thread only
    };

    std::array<ChannelState, 2> channels;
    std::atomic<float> minDb { -72.0f };
    std::atomic<float> maxDb { 0.0f };
    std::atomic<float> releaseMs { 300.0f };
    std::atomic<float> releaseCoeff { 0.0f };
    std::atomic<float> peakHoldSeconds { 1.0f };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<MeterStyle> meterStyle { MeterStyle::left };
    ColorScheme scheme = ColorScheme::classic(); // set at construction, never changed

    // Audio thread. Feeds one block peak (linear) covering numSamples samples into a channel.
    void updateSmoothing (ChannelState& state, float blockPeak, int numSamples) noexcept;
    static float toDb (float level) noexcept;
};

} // namespace glow
