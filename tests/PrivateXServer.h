// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace glow::test
{

// An X server of the test run's own (Xvfb) for a run started without a display, so that a plain
// `ctest` works where no X server runs, as scripts/check's does. With DISPLAY set it starts
// nothing. Either way it checks that the display opens; tests that open windows ask for it with
// requireDisplay() and fail with one line that says why when there is none.
//
// Created once, in the test main, before JUCE starts (which opens the display); Linux only.
class PrivateXServer
{
public:
    PrivateXServer();
    ~PrivateXServer();

    // Empty when the run has a display; otherwise why not, in one line.
    static const std::string& whyNoDisplay();

private:
    bool start();
    void stop();

    int processId = -1; // Xvfb's, while it runs

    PrivateXServer (const PrivateXServer&) = delete;
    PrivateXServer& operator= (const PrivateXServer&) = delete;
};

} // namespace glow::test

// For the set-up of a fixture whose tests open windows: ends the test as failed, with the reason,
// when the run has no display, instead of letting it crash inside the window system.
#define GLOWSTACK_REQUIRE_DISPLAY()                                                      \
    do                                                                                   \
    {                                                                                    \
        if (! glow::test::PrivateXServer::whyNoDisplay().empty())                        \
            GTEST_FAIL() << glow::test::PrivateXServer::whyNoDisplay();                  \
    } while (false)
