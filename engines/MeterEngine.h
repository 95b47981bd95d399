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

// A channel's meter column, ready to draw. cells[0] is the top (loud) cell, cells[7] the bottom.
struct ChannelReadout
{
    std::array<std::uint8_t, 8> cells {};
    float levelDb = -100.0f; // -100 for silence
    float peakDb = -100.0f;  // -100 for silence
};

// Peak level meter for up to eight channels: an instant rise, a per-sample exponential fall, a
// peak hold that decays with a 0.5 s time constant once its hold time is over (an infinite hold
// time keeps the highest peak until it is cleared), and a clip mark for blocks that reach full
// scale.
//
// Threading: processBlock runs on the audio thread only. Every value another thread may read (the
// published levels and every setting) is an atomic with sequentially consistent loads and stores,
// so readers never take a lock; a reader may see the level of one block and the peak of the next.
// Clear requests come from any thread as bits of one atomic mask; only the audio thread, when it
// takes them (applyClearRequests), writes the ballistics. The engine never allocates and never
// blocks.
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
        bool clipLatched = false;   // a block reached full scale while latching, not yet cleared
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
        float peakHoldSeconds = 1.0f; // 0 hides the peak cell; +infinity holds until cleared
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

    // Audio thread. Measures one block of one channel (0 = left, 1 = right, up to maxChannels - 1)
    // and updates that channel's ballistics and, while latching, its clip mark. Other channels,
    // empty blocks and null pointers are ignored.
    void processBlock (int channel, const float* samples, int numSamples) noexcept;

    // Audio thread. The same for the first numChannels channels of one block at once (at most
    // maxChannels), channel c from channelSamples[c]; a null pointer leaves its channel as it is.
    // The channels' falls run side by side, so eight cost about what one does.
    void processBlock (const float* const* channelSamples, int numChannels, int numSamples) noexcept;

    // Any thread; lock-free. Asks the audio thread to clear a channel's held peak (back to its
    // current level, its hold over) and its latched clip, or those of every channel. A channel
    // outside 0..maxChannels - 1 is ignored; requests made before the audio thread takes them
    // count once.
    void resetMeter (int channel) noexcept;
    void resetAllMeters() noexcept;

    // Audio thread, at the start of a block: carries out the clear requests made so far.
    void applyClearRequests() noexcept;

    // Audio thread. Resets a channel to silence: no level, no peak, no clip. For a channel that
    // the device no longer delivers, so that it starts afresh when it comes back.
    void resetChannel (int channel) noexcept;

    // The largest absolute finite sample value, 0 for an empty or silent block.
    static float computePeak (const float* samples, int numSamples) noexcept;

    // A level in dB as a fraction of the meter's range, 0..1. Not-a-number gives 0.
    float dbToNormalized (float db) const noexcept;

    // The index of the topmost lit cell (0 = top), or 8 when no cell is lit.
    static int levelToRow (float normalized) noexcept;

    // Any thread. The lit bar, the held peak's cell in the scheme's peak colour where the bar does
    // not reach it, and the clip mark: cell 0 in the peak colour while a clip is latched, or, in
    // the Strips style without latching, while the level is at or above full scale. The Butterfly
    // style, a picture of the past already, shows neither peak nor clip. A channel outside
    // 0..maxChannels - 1 reads as an unlit column at -100 dB.
    ChannelReadout getReadout (int channel) const noexcept;

    // Any thread. Each value is read on its own, so a reader may see the level of one block and
    // the peak of the next. A channel outside 0..maxChannels - 1 reads as silence.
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
    std::atomic<MeterStyle> meterStyle { MeterStyle::left };
    ColorScheme scheme = ColorScheme::classic(); // set at construction, never changed

    // One bit per channel whose clear is asked for; the audio thread exchanges it for 0.
    std::atomic<std::uint32_t> clearRequests { 0 };
    static_assert (maxChannels <= 32, "one bit per channel");

    using Levels = std::array<float, maxChannels>;

    // Audio thread. Lowers each level towards its block peak, one step per sample.
    static void fall (Levels& levels, const Levels& targets, float coeff, int numSamples) noexcept;
    // Audio thread. Holds, or lets fall, a channel's peak after a block with this peak and level.
    void updatePeak (ChannelState& state, float target, float level, float blockSeconds, float decay) noexcept;
    void markClip (ChannelState& state, float blockPeak) noexcept;
    bool showsClip (const ChannelState& state, MeterStyle style, float level) const noexcept;
    static void clear (ChannelState& state) noexcept;
    static bool isChannel (int channel) noexcept { return channel >= 0 && channel < maxChannels; }
    static float toDb (float level) noexcept;
};

// Left, Center and Right give channel c (0 or 1) the one column 3 * style + c; Wide gives channel 0
// the left four columns and channel 1 the right four; Strips gives channel c (0..7) column c.
// Butterfly, which paints the whole grid from its history, and any other value give none.
// buildAudioPicture places the meters by this rule, for the device and for the editor's preview
// alike.
constexpr ColumnSpan meterColumns (MeterStyle style, int channel) noexcept
{
    if (channel < 0)
        return {};

    switch (style)
    {
        case MeterStyle::left:
        case MeterStyle::center:
        case MeterStyle::right:
            return channel < 2 ? ColumnSpan { 3 * (int) style + channel, 1 } : ColumnSpan {};
        case MeterStyle::wide:
            return channel < 2 ? ColumnSpan { 4 * channel, 4 } : ColumnSpan {};
        case MeterStyle::strips:
            return channel < MeterEngine::maxChannels ? ColumnSpan { channel, 1 } : ColumnSpan {};
        case MeterStyle::butterfly:
            break;
    }

    return {};
}

// How many input channels a style shows: eight in Strips, two (the first one or both) in the others.
constexpr int maxMeteredChannels (MeterStyle style) noexcept
{
    return style == MeterStyle::strips ? MeterEngine::maxChannels : 2;
}

// The channel whose meter takes this column of the upright picture in a style (the inverse of
// meterColumns), or -1 where no meter is: the dark columns, every column of the Butterfly, and
// columns outside 0..7.
constexpr int channelInColumn (MeterStyle style, int uprightColumn) noexcept
{
    for (int channel = 0; channel < MeterEngine::maxChannels; ++channel)
    {
        const auto span = meterColumns (style, channel);

        if (uprightColumn >= span.first && uprightColumn < span.first + span.count)
            return channel;
    }

    return -1;
}

} // namespace glow
