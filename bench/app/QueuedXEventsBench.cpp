// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QueuedXEvents.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

using namespace glow;

namespace
{
// JUCE's window system with one window on the desktop, as the app has it; made once for every run
// of the benchmark, because JUCE's message manager is not meant to start twice in a process.
struct ShownWindow
{
    ShownWindow()
    {
        window.setSize (640, 445);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component window;
};
} // namespace

// What the scheduler adds to each of its 120 ticks a second when no X event waits, the usual case.
// Needs an X display (DISPLAY); run it on a private Xvfb:
//   GlowstackBench --benchmark_filter=QueuedXEvents
static void BM_QueuedXEventsNoneWaiting (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        state.SkipWithError ("needs an X display (DISPLAY)");
        return;
    }

    static ShownWindow shown;

    for (auto _ : state)
        QueuedXEvents::dispatch();
}
BENCHMARK (BM_QueuedXEventsNoneWaiting);
