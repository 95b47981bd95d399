// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace glow
{

// What a DAW reports over Mackie Control for the eight channel strips of its current bank: each
// strip's latest meter code with the time it arrived, its overload and record-arm states, and the
// time of the last meter message. It decodes and keeps; painting is McuMeterPicture's job.
//
// Threading: process runs on the MIDI input thread and is the only writer. Any thread may read,
// with relaxed loads: a strip's code and the time it arrived share one atomic word, so a reader
// never pairs a new code with an old time; otherwise nothing depends on the order in which two
// values become visible. No operation locks or allocates.
//
// Index n of every per-strip value is channel strip n + 1 of the DAW's current bank. Whatever
// message arrives, nothing is indexed outside the eight strips.
class McuMeters
{
public:
    static constexpr int numStrips = 8;
    static constexpr int maxLevelCode = 13;

    // A strip's latest meter code and when it arrived, read together.
    struct Level
    {
        std::uint8_t code = 0;
        double timeMs = 0.0; // 0 before any code arrived
    };

    McuMeters() = default;

    // Whether a message is one of the meters' own: channel pressure (the meters; any channel)
    // with its value byte, or note on or off for notes 0..7 (the record-arm states; any channel)
    // with its note and velocity bytes. A message cut short is not, so that nothing reads past
    // its end. Any thread.
    static bool accepts (const juce::MidiMessage& message) noexcept;

    // MIDI input thread, with the message's time of arrival in milliseconds on the picture's
    // clock. Note on/off for notes 0..7 arm or disarm that strip and leave its level alone (a host
    // keeps metering an armed track's input); channel pressure carries a strip in bits 6..4 and a
    // code in bits 3..0: 0..13 is the level, 14 sets the overload, 15 clears it, and the time of
    // every such message is kept. Every message that accepts refuses is ignored. Never allocates
    // or locks.
    void process (const juce::MidiMessage& message, double nowMs) noexcept;

    // Any thread. Strips outside 0..7 read as code 0 at time 0, and false.
    Level getLevel (int strip) const noexcept;
    bool isClipping (int strip) const noexcept;
    bool isArmed (int strip) const noexcept;

    // Any thread. The time of the last meter message; 0 before any.
    double getLastMessageMs() const noexcept;

    // Message thread: the strips whose overload the host set since the last call, bit n for strip
    // n, forgotten by taking them. An overload set and cleared again between two looks at
    // isClipping shows here, so that a picture that keeps overloads misses none.
    std::uint8_t takeOverloadsSet() noexcept;

private:
    std::array<std::atomic<std::uint64_t>, numStrips> levels {}; // stamped meter codes (stamp)
    std::array<std::atomic<bool>, numStrips> clip {};
    std::array<std::atomic<bool>, numStrips> armed {};
    std::atomic<double> lastMessageMs { 0.0 };    // 0: no meter message since construction
    std::atomic<std::uint8_t> overloadsSet { 0 }; // bit n: strip n's overload was set since the last take

    // A strip's code and its time of arrival in one word: the code in the low 8 bits, whole
    // microseconds of the millisecond clock above them (enough for two thousand years of uptime).
    static std::uint64_t stamp (std::uint8_t code, double nowMs) noexcept;
    static Level unstamp (std::uint64_t stamped) noexcept;

    void processNote (const juce::MidiMessage& message) noexcept;
    void processMeter (const juce::MidiMessage& message, double nowMs) noexcept;
    void setOverload (size_t strip) noexcept;
};

} // namespace glow
