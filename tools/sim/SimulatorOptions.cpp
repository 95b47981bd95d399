// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sim/SimulatorOptions.h"

#include <cstring>

namespace glow
{

// Walks the arguments once, filling options as it goes, and stops at the first one it does not
// know. The state folder is checked only after the loop, so the options may come in either order.
bool SimulatorOptions::parse (int argc, const char* const* argv, SimulatorOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        // As the last argument, --state-dir fails the i + 1 test and ends as an unknown argument.
        if (std::strcmp (argv[i], "--state-dir") == 0 && i + 1 < argc)
            options.stateDir = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[++i]));
        else if (std::strcmp (argv[i], "--choose-launchpad") == 0)
            options.chooseLaunchpad = true;
        else
        {
            error = std::string ("unknown argument \"") + argv[i] + "\"";
            return false;
        }
    }

    if (options.stateDir == juce::File())
    {
        error = "--state-dir is required";
        return false;
    }

    return true;
}

} // namespace glow
