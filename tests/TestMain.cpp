// SPDX-License-Identifier: GPL-3.0-or-later
// The one test main: JUCE's message manager and GUI support live for the whole run, so tests may
// create components, timers and images.
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
