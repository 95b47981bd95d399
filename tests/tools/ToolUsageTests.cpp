// SPDX-License-Identifier: GPL-3.0-or-later
// Every command-line tool this configuration builds, run with --help and with wrong command lines.
#include "tests/tools/ToolRun.h"

#include <gtest/gtest.h>

namespace
{
// The names come from the build as one string separated by spaces, so the tests follow what was
// configured. The list lives as long as the program, which the raw name pointers taken from it
// below rely on.
const juce::StringArray builtTools = juce::StringArray::fromTokens (GLOWSTACK_TOOLS, " ", {});

// Builds the full path from the tool directory, so a tool of the same name elsewhere on the PATH
// is not run instead.
glow::test::ToolRun runTool (const juce::String& tool, const juce::StringArray& args)
{
    return glow::test::ToolRun::of (juce::File (GLOWSTACK_TOOL_DIR).getChildFile (tool).getFullPathName(), args);
}
} // namespace

TEST (ToolUsage, HelpPrintsTheUsageOnStandardOutput)
{
    // An empty or wrongly split list would let the loops below pass without running a tool.
    ASSERT_TRUE (builtTools.contains ("glowstack-replay")) << GLOWSTACK_TOOLS;

    for (const auto& tool : builtTools)
    {
        for (const auto* help : { "--help", "-h" })
        {
            const auto run = runTool (tool, { help });
            EXPECT_EQ (run.exitCode, 0) << tool << " " << help;
            EXPECT_TRUE (run.out.startsWith ("usage: " + tool + " ")) << tool << " " << help << ": " << run.out;
            EXPECT_TRUE (run.err.isEmpty()) << tool << " " << help << ": " << run.err;
        }
    }
}

// Each is refused while the command line is read, before the tool opens or writes anything.
TEST (ToolUsage, AWrongCommandLineGetsTheReasonAndTheUsageOnStandardError)
{
    // The name is a bare pointer, so it must point to a literal or into builtTools.
    struct Case
    {
        const char* tool;
        juce::StringArray args;
    };
    const Case cases[] = {
        { "glowstack-replay", { "--boost" } },
        { "glowstack-tone", {} },
        { "glowstack-tone", { "--amplitude", "2", "system:playback_1" } },
        { "glowstack-tone", { "--sweep", "-6" } },
        { "glowstack-sim", {} },
        { "glowstack-sim", { "--state-dir" } },
        { "glowstack-seq-launchpad", {} },
        { "glowstack-seq-launchpad", { "--state-dir", "state", "--name" } },
        { "glowstack-seq-daw", { "--state-dir", "state" } },
        { "glowstack-seq-daw", { "--state-dir", "state", "--port", "DAW", "--wait", "soon" } },
        { "glowstack-minimal-window", { "--jack", "--jack" } },
    };

    // The unknown option goes to each built tool; the particular cases join only if their tool was
    // built.
    std::vector<Case> runs;

    for (const auto& tool : builtTools)
        runs.push_back ({ tool.toRawUTF8(), { "--no-such-option" } });

    for (const auto& c : cases)
        if (builtTools.contains (c.tool))
            runs.push_back (c);

    for (const auto& c : runs)
    {
        const auto what = juce::String (c.tool) + " " + c.args.joinIntoString (" ");
        // The tool's own help output is the reference, so the usage text is not repeated here.
        const auto usage = runTool (c.tool, { "--help" }).out;
        const auto run = runTool (c.tool, c.args);

        EXPECT_EQ (run.exitCode, 2) << what;
        EXPECT_TRUE (run.out.isEmpty()) << what << ": " << run.out;
        EXPECT_TRUE (run.err.startsWith (juce::String (c.tool) + ": ")) << what << ": " << run.err;
        // The reason must end at the first newline, and the rest must match the help output to the
        // last character.
        EXPECT_EQ (run.err.fromFirstOccurrenceOf ("\n", false, false), usage) << what << ": " << run.err;
    }
}
