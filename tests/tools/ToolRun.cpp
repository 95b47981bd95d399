// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/tools/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace glow::test
{

ToolRun ToolRun::of (const juce::String& path, const juce::StringArray& args)
{
    juce::TemporaryFile errFile;
    juce::StringArray command { path };
    command.addArray (args);

    // Capture stdout and stderr apart: stdout through the pipe, stderr into a file.
    juce::StringArray shell { "/bin/sh", "-c", "\"$0\" \"$@\" 2>\"$GLOWSTACK_ERR\"" };
    shell.addArray (command);

    ToolRun run;
    juce::ChildProcess child;
    ::setenv ("GLOWSTACK_ERR", errFile.getFile().getFullPathName().toRawUTF8(), 1);
    EXPECT_TRUE (child.start (shell, juce::ChildProcess::wantStdOut));
    run.out = child.readAllProcessOutput();
    child.waitForProcessToFinish (30000);
    run.exitCode = (int) child.getExitCode();
    run.err = errFile.getFile().loadFileAsString();
    return run;
}

} // namespace glow::test
