// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/LaunchpadDriver.h"
#include "device/LaunchpadProtocol.h"
#include "device/Orientation.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace glow
{

// Receives the Mackie Control channel meters and record-arm states of the eight channel strips a
// DAW reports, and draws them as eight meters of eight pads each.
//
// Like the hardware surfaces it stands in for, it lowers each meter by itself: a strip holds its
// code for 300 ms after it arrived, then falls one code every 150 ms. Hosts that follow the
// protocol send a code only when the level rises above what the surface shows; hosts that resend
// the level all the time (about every 100 ms, later when the machine is busy) are shown exactly as
// they send as long as no resend comes more than 300 ms after the one before.
//
// Threading: processIncomingMidi runs on the MIDI input thread and is the only writer of `levels`,
// `clip`, `armed` and `lastMessageMs`. Everything else runs on the message thread, which reads
// those four with relaxed loads and alone owns `displayLevels` and `lastUpdateMs`. A strip's code
// and the time it arrived share one atomic word, so a tick never pairs a new code with an old
// time; otherwise nothing depends on the order in which two shared values become visible. No
// operation locks or allocates.
//
// Index n of every per-strip array is channel strip n + 1 of the DAW's current bank. Whatever
// message arrives, nothing is indexed outside the eight strips.
class MCUReceiver
{
public:
    // A strip of eight colour bytes: index 0 is the loud end of the meter, 7 the quiet end.
    using ChannelStrip = std::array<std::uint8_t, 8>;

    static constexpr int kNumStrips = 8;
    static constexpr int kMaxLevelCode = 13;

    // The DAW counts as connected while its last meter message is at most this old.
    static constexpr double kSilenceTimeoutMs = 3000.0;

    // The display level falls by this many meter codes per second towards its target.
    static constexpr double kFallCodesPerSecond = 120.0;

    // A received code is shown as it arrived for this long, then lowers itself by one code per
    // kDecayMsPerCode, so the top code 12 (100 %) is gone after 1.95 s.
    static constexpr double kDecayHoldMs = 300.0;
    static constexpr double kDecayMsPerCode = 150.0;

    // Dark pads above a meter, by meter code 0..13.
    static constexpr std::array<int, 14> kMapping { 8, 7, 6, 5, 4, 3, 3, 2, 2, 2, 1, 1, 0, 0 };

    MCUReceiver() = default;

    // MIDI input thread. Note on/off for notes 0..7 (any channel) arm or disarm that strip and
    // leave its level alone (a host keeps metering an armed track's input); channel pressure (any
    // channel) carries a strip in bits 6..4 and a code in bits 3..0: 0..13 is the level, 14 sets
    // the overload, 15 clears it, and the time of every such message is kept (from the
    // high-resolution millisecond counter, read only for meter messages). Everything else,
    // including a message too short to carry its data bytes, is ignored. Never allocates or locks.
    void processIncomingMidi (const juce::MidiMessage& message) noexcept;

    // As above, with the time of arrival given in milliseconds on the same clock.
    void processIncomingMidi (const juce::MidiMessage& message, double nowMs) noexcept;

    // kMapping[level] for 0..13, 8 (nothing lit) for any other code.
    static int mcuLevelToTopRow (std::uint8_t level) noexcept;

    // Message thread, once per output tick. Smooths the levels (instant rise, a fall of 120 codes
    // per second since the previous connected update, towards each strip's received code, held for
    // 300 ms after it arrived and then lowered by one code per 150 ms) and paints all 64 pads in
    // the orientation. Returns false, after blanking the frame buffer, while no meter message has
    // arrived for more than 3000 ms or none ever has; the display levels are then left as they
    // were.
    bool updateGrid (LaunchpadDriver& driver, Orientation orientation) noexcept;

    // As above, at the given time on the high-resolution millisecond clock.
    bool updateGrid (LaunchpadDriver& driver, Orientation orientation, double nowMs) noexcept;

    // Every pad of the frame buffer dark.
    void renderDisconnected (LaunchpadDriver& driver) const noexcept;

    // Message thread. One channel's meter from its display level and flags: a clipping channel
    // shows its loud-end pad red, an armed one its quiet-end pad red whatever the level (the
    // level it records at is what its user needs to see). A channel outside 0..7 gives a dark
    // strip.
    ChannelStrip buildChannelStrip (int channel) const noexcept;

    // The strip of one display level (a meter code, rounded to the nearest) with its marks, as
    // buildChannelStrip paints every channel: a level below half a code is dark, without the
    // overload mark; an armed strip has its quiet-end pad red.
    static ChannelStrip paintStrip (double displayLevel, bool overload, bool recordArmed) noexcept;

    // Message thread. All eight strips upright (channel 1 in the left column, meters rising from
    // the bottom row), whatever the orientation and the connection: while the DAW is silent it
    // keeps showing the meters as they were left.
    Grid8x8 buildPreviewGrid() const noexcept;

    // Any thread. A strip's latest meter code 0..13, and when it arrived (0 before any); its
    // overload and record-arm flags; the time of the last meter message (0 before any). Strips
    // outside 0..7 read as 0 and false.
    std::uint8_t getLevel (int strip) const noexcept;
    double getLevelTimeMs (int strip) const noexcept;
    bool isClipping (int strip) const noexcept;
    bool isArmed (int strip) const noexcept;
    double getLastMessageMs() const noexcept;

    // Message thread. A strip's smoothed meter code as the last connected update left it.
    double getDisplayLevel (int strip) const noexcept;

private:
    std::array<std::atomic<std::uint64_t>, kNumStrips> levels {}; // stamped meter codes (stampLevel)
    std::array<std::atomic<bool>, kNumStrips> clip {};
    std::array<std::atomic<bool>, kNumStrips> armed {};
    std::atomic<double> lastMessageMs { 0.0 }; // 0: no meter message since construction

    std::array<double, kNumStrips> displayLevels {}; // smoothed codes, message thread only
    double lastUpdateMs = 0.0;                       // message thread only; 0: no update yet

    // A strip's code and its time of arrival in one word: the code in the low 8 bits, whole
    // microseconds of the millisecond clock above them (enough for two thousand years of uptime).
    static std::uint64_t stampLevel (std::uint8_t code, double nowMs) noexcept;

    void processNote (const juce::MidiMessage& message) noexcept;
    void processMeter (const juce::MidiMessage& message, double nowMs) noexcept;
    bool isConnected (double nowMs) const noexcept;
    void advanceDisplayLevels (double nowMs) noexcept;
    void placeStrips (Grid8x8& grid, Orientation orientation) const noexcept;

    // The meter of one display level into a dark strip, with the overload mark; a level below
    // half a code leaves it dark, without the mark.
    static void paintLevel (ChannelStrip& strip, double display, bool overload) noexcept;
};

} // namespace glow
