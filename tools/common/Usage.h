// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace glow
{

// A command-line tool's usage text and the two ways the tool shows it, as Debian's own tools do:
// asked for with --help or -h, on standard output with status 0; after a wrong command line (an
// unknown option, a missing or bad value), on standard error after one line that names the fault,
// with status 2. Plain C library output: the tools call it from main, before JUCE starts (the
// applications among them would otherwise need a display, and would hand a second instance's
// command line over to the running one).
class Usage
{
public:
    static constexpr int helpStatus = 0;
    static constexpr int wrongArgumentStatus = 2;

    // toolName: the program's name, which starts the line of each fault; text: the usage, starting
    // "usage: <toolName> ...", one or more lines, without a final newline.
    Usage (const char* toolName, const char* text) noexcept;

    // Whether --help or -h is one of the arguments after the program's name; when it is, the usage
    // is on standard output.
    bool answersHelp (int argc, const char* const* argv) const;

    // "<tool>: <reason>" and then the usage, on standard error. Returns wrongArgumentStatus, for
    // main to return.
    int refuse (const std::string& reason) const;

    const char* getText() const noexcept { return text; }

private:
    const char* toolName;
    const char* text;
};

} // namespace glow
