// SPDX-License-Identifier: GPL-3.0-or-later
// glowstack-sim: the application on virtual MIDI devices, for end-to-end tests and measurements
// on machines without a Launchpad or a MIDI system. See SimulatorApp.h for what it shows.
//
// The library holds the application's own entry function; this executable supplies its own, so
// the library's is never linked in. It reads the command line before JUCE starts: --help and a
// wrong argument need no display, and are answered even while another instance runs, to which
// JUCE would hand the command line over.
#include "tools/common/Usage.h"
#include "tools/sim/SimulatorApp.h"

namespace
{
// Taken while the program loads, before JUCE starts: the zero of the Launchpad's message log.
const double gProcessStartMs = juce::Time::getMillisecondCounterHiRes();

// Read in main, before JUCE creates the application.
glow::SimulatorOptions gOptions;
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new glow::SimulatorApp (gProcessStartMs, gOptions);
}

int main (int argc, char* argv[])
{
    const glow::Usage usage { "glowstack-sim", glow::SimulatorOptions::usage };

    if (usage.answersHelp (argc, argv))
        return glow::Usage::helpStatus;

    std::string error;

    if (! glow::SimulatorOptions::parse (argc, argv, gOptions, error))
        return usage.refuse (error);

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
