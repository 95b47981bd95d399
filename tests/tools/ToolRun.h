// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace glow::test
{

// What a command-line tool did when run as a user runs it: its exit status and what it wrote to
// standard output and to standard error, apart.
struct ToolRun
{
    int exitCode = -1;
    juce::String out, err;

    // Runs the executable at path with the arguments through /bin/sh, and waits up to 30 s for it.
    static ToolRun of (const juce::String& path, const juce::StringArray& args);
};

} // namespace glow::test
