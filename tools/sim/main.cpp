// SPDX-License-Identifier: GPL-3.0-or-later
// glowstack-sim: the application on virtual MIDI devices, for end-to-end tests and measurements
// on machines without a Launchpad or a MIDI system. See SimulatorApp.h for the command line.
//
// The library holds the application's own entry function; this executable supplies its own, so
// the library's is never linked in.
#include "tools/sim/SimulatorApp.h"

namespace
{
// Taken while the program loads, before JUCE starts: the zero of the Launchpad's message log.
const double gProcessStartMs = juce::Time::getMillisecondCounterHiRes();
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new glow::SimulatorApp (gProcessStartMs);
}

JUCE_MAIN_FUNCTION_DEFINITION
