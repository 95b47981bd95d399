// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/MidiDeviceWatch.h"

#if JUCE_LINUX || JUCE_BSD
#include <alsa/asoundlib.h>
#endif

namespace glow
{

#if JUCE_LINUX || JUCE_BSD

// Owns the ALSA handle, so that each way out of the constructor after a successful open closes it.
struct MidiDeviceWatch::Sequencer
{
    ~Sequencer() { snd_seq_close (handle); }

    snd_seq_t* handle = nullptr;
};

namespace
{
    // Must spell a port just as the identifiers given to getDepartureCount do, for example "20-0",
    // or the lookup there finds nothing.
    juce::String portIdentifier (int client, int port)
    {
        return juce::String (client) + "-" + juce::String (port);
    }
} // namespace

MidiDeviceWatch::MidiDeviceWatch()
{
    snd_seq_t* handle = nullptr;

    // Non-blocking mode is what lets readAnnouncements stop at an empty queue instead of stalling
    // the message thread.
    if (snd_seq_open (&handle, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0)
        return;

    auto opened = std::make_unique<Sequencer>();
    opened->handle = handle;
    snd_seq_set_client_name (handle, clientName);

    // Nobody else may connect to this port: it is not a device, and JUCE lists none without the
    // subscription capabilities.
    const auto port = snd_seq_create_simple_port (handle, "announcements", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT, SND_SEQ_PORT_TYPE_APPLICATION);

    // Returning here destroys the local owner, which closes the client, and leaves the member
    // null, so isWatching reports false.
    if (port < 0 || snd_seq_connect_from (handle, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0)
        return;

    sequencer = std::move (opened);
}

// Defaulted here and not in the header, because unique_ptr needs the complete Sequencer type to
// delete it.
MidiDeviceWatch::~MidiDeviceWatch() = default;

void MidiDeviceWatch::readAnnouncements() const
{
    if (sequencer == nullptr)
        return;

    // Drains everything queued since the last call. The loop ends on the first error other than an
    // overflow, normally the -EAGAIN of an empty queue.
    for (;;)
    {
        snd_seq_event_t* event = nullptr;
        const auto result = snd_seq_event_input (sequencer->handle, &event);

        // The kernel's queue for this client overflowed: announcements were lost, so any device
        // may have gone.
        if (result == -ENOSPC)
        {
            ++lostAnnouncements;
            ++changes;
            continue;
        }

        if (result < 0 || event == nullptr)
            return;

        const auto& address = event->data.addr;

        switch (event->type)
        {
            case SND_SEQ_EVENT_PORT_START:
            case SND_SEQ_EVENT_PORT_CHANGE:
                ++changes;
                break;

            // A departure is also a change of the list, so both counts move.
            case SND_SEQ_EVENT_PORT_EXIT:
                ++changes;
                ++portDepartures[portIdentifier (address.client, address.port)];
                break;

            // A client without ports (JUCE opens one for every listing while it holds no port)
            // changes no list; its ports announce their own exits.
            case SND_SEQ_EVENT_CLIENT_EXIT:
                // Leaves the change count alone. A device whose port and client both exit adds two
                // to its departure count, so what matters is that the count moved, not by how
                // much.
                ++clientDepartures[address.client];
                break;

            default:
                break;
        }
    }
}

bool MidiDeviceWatch::isWatching() const noexcept
{
    return sequencer != nullptr;
}

int MidiDeviceWatch::getChangeCount() const
{
    if (! isWatching())
        return -1;

    // Reading first brings the answer up to date with the announcements still waiting in the
    // queue.
    readAnnouncements();
    return changes;
}

int MidiDeviceWatch::getDepartureCount (const juce::String& identifier) const
{
    if (! isWatching())
        return -1;

    readAnnouncements();
    // Starting from the losses makes each overflow move the count of every identifier, even one
    // that was never announced.
    auto count = lostAnnouncements;

    if (const auto port = portDepartures.find (identifier); port != portDepartures.end())
        count += port->second;

    // "128-0" gives "128"; an identifier without a dash is kept whole.
    const auto client = identifier.upToFirstOccurrenceOf ("-", false, false);

    // getIntValue turns text without digits into 0, which would pass for client 0. The empty
    // string needs its own test, since containsOnly accepts it.
    if (client.isNotEmpty() && client.containsOnly ("0123456789"))
        if (const auto entry = clientDepartures.find (client.getIntValue()); entry != clientDepartures.end())
            count += entry->second;

    return count;
}

#else

struct MidiDeviceWatch::Sequencer
{
};

MidiDeviceWatch::MidiDeviceWatch() = default;
MidiDeviceWatch::~MidiDeviceWatch() = default;

void MidiDeviceWatch::readAnnouncements() const {}

bool MidiDeviceWatch::isWatching() const noexcept
{
    return false;
}

int MidiDeviceWatch::getChangeCount() const
{
    return -1;
}

int MidiDeviceWatch::getDepartureCount (const juce::String&) const
{
    return -1;
}

#endif

} // namespace glow
