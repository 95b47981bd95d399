// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/common/Usage.h"

#include <cstdio>
#include <cstring>

namespace glow
{

// Prints a tool's usage text and reports which status fits. The constructor keeps both pointers
// without copying, so the strings must outlive the object.
Usage::Usage (const char* name, const char* usageText) noexcept
    : toolName (name)
    , text (usageText)
{
}

bool Usage::answersHelp (int argc, const char* const* argv) const
{
    for (int i = 1; i < argc; ++i)
    {
        // The whole argument must match, wherever it stands: "--bad --help" still prints the
        // usage.
        if (std::strcmp (argv[i], "--help") == 0 || std::strcmp (argv[i], "-h") == 0)
        {
            std::printf ("%s\n", text);
            std::fflush (stdout);
            return true;
        }
    }

    return false;
}

int Usage::refuse (const std::string& reason) const
{
    std::fprintf (stderr, "%s: %s\n%s\n", toolName, reason.c_str(), text);
    return wrongArgumentStatus;
}

} // namespace glow
