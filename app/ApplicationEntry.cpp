// SPDX-License-Identifier: GPL-3.0-or-later
// The application's entry point: JUCE's standalone wrapper supplies main() and asks this function
// for the application object. Kept apart so that another executable (the simulator) can link the
// library and supply its own.
#include "app/LaunchpadMeterApp.h"

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new glow::LaunchpadMeterApp();
}
