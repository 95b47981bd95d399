// SPDX-License-Identifier: GPL-3.0-or-later

// The X window system's class and its symbols are declared only with the X headers, which JUCE
// includes for the translation units that ask for them; this must come before any JUCE header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/QueuedXEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
// The event loop's internal interface, which JUCE's plug-in wrappers use: its header moved in
// JUCE 8.
#if __has_include(<juce_events/native/juce_EventLoopInternal_linux.h>)
#include <juce_events/native/juce_EventLoopInternal_linux.h>
#else
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif
#endif

namespace glow
{

void QueuedXEvents::dispatch()
{
#if JUCE_LINUX
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr)
        return;

    auto* display = windowSystem->getDisplay();

    if (display == nullptr)
        return;

    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
#endif
}

} // namespace glow
