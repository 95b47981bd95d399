// SPDX-License-Identifier: GPL-3.0-or-later
// The one test main: JUCE's message manager and GUI support live for the whole run, so tests may
// create components, timers and images.
//
// Every run gets a home folder of its own (and the default configuration folder in it), so settings
// files and logs never touch the user's or another run's, and points JACK at a server that does not
// exist, so no test opens a real audio device and no audio thread runs behind a test's back. A run
// without a display gets an X server of its own.
#include "tests/PosixEnvironment.h"
#include "tests/PrivateXServer.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace
{
// The app's JUCE installs an X error handler that ignores errors, such as a request about a window
// that has just gone away; JUCE does so only in an application, which a test process is not, and
// Xlib's default handler ends the process on any error. Tests get the same handler as the app.
void ignoreXErrorsAsTheAppDoes()
{
#if JUCE_LINUX
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto* setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
#endif
}
} // namespace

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

    // Listing the tests (ctest does so to find them) needs no display.
    std::optional<glow::test::PrivateXServer> xServer;

    if (! GTEST_FLAG_GET (list_tests))
        xServer.emplace();

    ignoreXErrorsAsTheAppDoes();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
