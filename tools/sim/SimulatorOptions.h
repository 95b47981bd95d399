// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace glow
{

// glowstack-sim's command line, read in main before JUCE starts (see SimulatorApp for what the
// state folder holds).
struct SimulatorOptions
{
    static constexpr const char* usage = "usage: glowstack-sim --state-dir DIR [--choose-launchpad]\n"
                                         "The application on an emulated Launchpad and DAW port, whose state, logs and command\n"
                                         "pipes are in DIR; with --choose-launchpad the emulated Launchpad is chosen at start.";

    juce::File stateDir; // relative to the working directory when given so
    bool chooseLaunchpad = false;

    // Reads the arguments after the program's name. A wrong argument, or no state folder, gives
    // false and a one-line reason in error.
    static bool parse (int argc, const char* const* argv, SimulatorOptions& options, std::string& error);
};

} // namespace glow
