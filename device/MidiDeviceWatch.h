// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

namespace glow
{

// Follows the platform's announcements of MIDI ports coming and going. Two things need it: a
// device that left and came back under the same identifier between two looks at the device list
// (its old connection is dead, although the list looks the same), and the cost of looking, since
// the list needs reading again only when it changed.
//
// On Linux it is an ALSA sequencer client of its own, "Glowstack: device watch", with one private
// port subscribed to the sequencer's announcements, which it reads without a thread of its own
// whenever it is asked. Without a sequencer, and on other platforms, it knows nothing and says so.
//
// Message thread only.
class MidiDeviceWatch
{
public:
    static constexpr const char* clientName = "Glowstack: device watch";

    MidiDeviceWatch();
    ~MidiDeviceWatch();

    // False where nothing is announced: every count below is then -1.
    bool isWatching() const noexcept;

    // Moves whenever a port came, went or changed.
    int getChangeCount() const;

    // How often the port with this identifier ("client-port", as JUCE names ALSA ports) or the
    // client that held it went away.
    int getDepartureCount (const juce::String& identifier) const;

private:
    struct Sequencer;

    void readAnnouncements() const;

    std::unique_ptr<Sequencer> sequencer;

    // Filled from the announcements as they are read.
    mutable int changes = 0;
    mutable int lostAnnouncements = 0; // each loss may have hidden any departure
    mutable std::map<int, int> clientDepartures;
    mutable std::map<juce::String, int> portDepartures;

    JUCE_DECLARE_NON_COPYABLE (MidiDeviceWatch)
};

} // namespace glow
