// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The outside web pages that the Setup Guide links to, kept in one place so that a moved page is
// a one-line change.
namespace glow::helpLinks
{
/** Ableton's guide to setting up a virtual MIDI bus on the Mac. */
inline constexpr const char* macVirtualMidiGuide = "https://help.ableton.com/hc/en-us/articles/209774225-Setting-up-a-virtual-MIDI-bus";

/** The download page of loopMIDI, a virtual MIDI port driver for Windows. */
inline constexpr const char* loopMidiDownload = "https://www.tobias-erichsen.de/software/loopmidi.html";
} // namespace glow::helpLinks
