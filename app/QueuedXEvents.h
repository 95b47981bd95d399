// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace glow
{

// Dispatches the X events that Xlib has already read off the X connection but nobody has handled.
//
// JUCE's Linux event loop handles X events only when poll() finds the X connection's socket
// readable. Any X round trip on the message thread (a repaint, a property or atom query) reads
// every event that has arrived by then into Xlib's own queue and leaves the socket empty: those
// events, a click on a tab or the window manager's close request among them, then wait in Xlib's
// queue until some later event makes the socket readable again. When nothing else happens, a
// user's click or close has no effect at all. A round trip lands between an event's arrival and its
// dispatch most often on a loaded machine or in a slow (sanitizer) build, but can in any.
//
// dispatch() runs JUCE's own handler for the X connection's descriptor, the one the event loop
// runs when the socket is readable and the one JUCE's plug-in wrappers run from their host's loop:
// it takes the X lock and handles whatever Xlib holds, on the calling thread. With nothing queued
// it costs one XPending (one ioctl on the socket, no round trip). The scheduler calls it at the
// start of each tick, which bounds the wait of a queued event to one tick.
//
// Message thread only: JUCE's window code that handles the events expects it. A handled event can
// do anything a click or a close does, closing the window included, so the caller checks its own
// state again afterwards. Does nothing before the window system has opened its display, and
// nothing at all on other platforms than Linux, whose event loops have no such queue.
class QueuedXEvents
{
public:
    static void dispatch();
};

} // namespace glow
