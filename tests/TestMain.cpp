// SPDX-License-Identifier: GPL-3.0-or-later
// The one test main: JUCE's message manager and GUI support live for the whole run, so tests may
// create components, timers and images.
//
// Every run gets a home folder of its own (and the default configuration folder in it), so settings
// files and logs never touch the user's or another run's, and points JACK at a server that does not
// exist, so no test opens a real audio device and no audio thread runs behind a test's back.
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // ctest runs each test in a process of its own, several at once: a name that is merely free
    // when looked at could be taken by two of them, so each one names its home by a fresh id.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("glowstack-test-home-" + juce::Uuid().toString());
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    ::setenv ("JACK_DEFAULT_SERVER", "glowstack-tests-no-such-server", 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
