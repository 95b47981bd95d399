// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/DawSurface.h"

namespace glow
{

DawSurface::DawSurface()
    : clock ([]
             { return juce::Time::getMillisecondCounterHiRes(); })
{
}

void DawSurface::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

void DawSurface::receive (const juce::MidiMessage& message, double nowMs) noexcept
{
    // McuMeters takes only channel pressure and notes 0..7, so SysEx falls through to the
    // handshake, which ignores whatever is no request.
    if (McuMeters::accepts (message))
        meters.process (message, nowMs);
    else
        handshake.noteRequest (message);
}

void DawSurface::applyMarks (Marks newMarks) noexcept
{
    // Default marks equal the picture's own defaults (0 seconds, latch off), so returning early on
    // them leaves nothing unapplied.
    if (newMarks == marks)
        return;

    marks = newMarks;
    meterPicture.setPeakHoldSeconds (marks.peakHoldSeconds);
    meterPicture.setOverloadLatch (marks.overloadLatch);
}

Grid8x8 DawSurface::picture() noexcept
{
    return meterPicture.paint (meters, clock());
}

} // namespace glow
