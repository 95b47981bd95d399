// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fuzz/FuzzChecks.h"
#include "processor/AppProcessor.h"

#include <cmath>
#include <vector>

namespace glow::fuzz
{

// Every parameter holds a finite value inside its range, a whole index for a choice or a switch.
inline void requireParametersInRange (AppProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        // The cast gives null for a parameter of another type, so the check below has to come
        // before the first use of `ranged`.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        require (ranged != nullptr, "parameter without a range");

        // The tree holds the plain value, in the parameter's own units, while `getValue` further
        // down gives the 0..1 form; each is checked against its own limits.
        const auto* raw = processor.getAPVTS().getRawParameterValue (ranged->getParameterID());
        require (raw != nullptr, "parameter missing from the tree");

        const auto value = raw->load();
        const auto& range = ranged->getNormalisableRange();
        // Not-a-number would fail the range check too, as it compares false with both bounds;
        // testing it first makes the printed line name the real cause.
        require (std::isfinite (value), "parameter not a finite number");
        require (value >= range.start && value <= range.end, "parameter outside its range");

        const auto normalised = ranged->getValue();
        require (normalised >= 0.0f && normalised <= 1.0f, "normalised parameter outside 0..1");

        // A choice at 2.0 passes and one at 2.5 fails, since its floor is 2. Other parameters may
        // hold fractions and skip this.
        if (dynamic_cast<juce::AudioParameterChoice*> (ranged) != nullptr || dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
            require (value == std::floor (value), "choice or switch not a whole index");
    }
}

// The typed readers see what the parameter tree holds.
inline void requireTypedReadersAgree (AppProcessor& processor)
{
    // The pointer is dereferenced unchecked, so each id passed in must name a parameter of the
    // tree.
    const auto raw = [&processor] (const char* id)
    { return processor.getAPVTS().getRawParameterValue (id)->load(); };

    require ((float) processor.getMode() == raw (ids::mode), "mode reader disagrees with the tree");
    // Small whole numbers are exact as floats, so `==` is enough: `strips` (5) must meet 5.0 in
    // the tree.
    require ((float) processor.getMeterStyle() == raw (ids::meterStyle), "style reader disagrees with the tree");
    require ((float) processor.getOrientation() == raw (ids::orientation), "orientation reader disagrees with the tree");
    require ((float) processor.getPeakHold() == raw (ids::peakHold), "peak hold reader disagrees with the tree");
    require ((float) processor.getClipMode() == raw (ids::clip), "clip reader disagrees with the tree");
}

// The output is silence and the MIDI buffer comes back empty.
inline void requireSilentBlock (const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        // Negative zero passes and not-a-number fails; a block of no samples passes.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            require (samples[i] == 0.0f, "output not silent");
    }

    require (midi.isEmpty(), "MIDI buffer not empty after the block");
}

// Drains the hand-off queue: never deeper than its bound, every message a valid LED message.
inline void drainAndCheck (AppProcessor& processor)
{
    std::vector<MidiMsg> drained;
    processor.getLedOutput().drain (drained);
    // The audio target may skip drains for many blocks, so its last drain can meet a long backlog.
    require ((int) drained.size() <= LedOutput::maxQueuedMessages, "queue deeper than its bound");

    for (const auto& message : drained)
    {
        // The size comes first because the message check reads up to `bytes[size - 1]`.
        require (message.size > 0 && message.size <= (int) sizeof (message.data), "queued size out of range");
        requireValidLedMessage (message.data, message.size);
    }
}

} // namespace glow::fuzz
