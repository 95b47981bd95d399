// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace glow
{

// The last 256 MIDI messages received on the DAW port, kept for the crash report.
//
// midiRingPush runs on the MIDI input thread for every inbound message: one atomic add, one clock
// read and a few relaxed stores; it never allocates, locks or logs. midiRingDump runs on whichever
// thread crashed and waits for nothing. Every slot field is a relaxed atomic, so a dump that
// overlaps a recording reads whole values (perhaps a mix of the old and the new message of that
// one slot), never torn ones.
void midiRingPush (const juce::MidiMessage& message);

// The same with the time given, in milliseconds since system start.
void midiRingPush (const juce::MidiMessage& message, double timeMs);

// The newest min(maxLines, 256) recordings as text, oldest first, under a header line.
juce::String midiRingDump (int maxLines);

// Forgets every recording. For tests: the application never clears the ring.
void midiRingClear();

} // namespace glow
