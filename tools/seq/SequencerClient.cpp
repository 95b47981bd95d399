// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/seq/SequencerClient.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <unistd.h>

namespace glow
{

namespace
{
// Runs one ALSA sequencer client: its ports, its subscriptions, sending, and a reader thread for
// what arrives. The order is open, createPort, start, because the reader looks up the decoders
// that createPort made without a lock. Incoming events go from poll through the decoder of their
// destination port to the callback, while send encodes under a mutex on the caller's thread. A
// wake-up pipe lets close end the blocked reader before it releases the handle that both
// directions share.
juce::String describe (int alsaError)
{
    return snd_strerror (alsaError);
}
} // namespace

SequencerClient::~SequencerClient()
{
    close();
}

bool SequencerClient::open (const juce::String& clientName, juce::String& error)
{
    // Blocking: an output waits for room instead of failing, and the reader polls before it reads.
    const auto result = snd_seq_open (&seq, "default", SND_SEQ_OPEN_DUPLEX, 0);

    if (result < 0)
    {
        // Null marks a closed client, which getClientId, listOtherPorts and close test for.
        seq = nullptr;
        error = juce::String::fromUTF8 ("cannot open the ALSA sequencer \xe2\x80\x94 ") + describe (result);
        return false;
    }

    const auto named = snd_seq_set_client_name (seq, clientName.toRawUTF8());

    if (named < 0)
    {
        error = "cannot name the sequencer client: " + describe (named);
        close();
        return false;
    }

    return true;
}

int SequencerClient::createPort (const juce::String& name, unsigned int capability, unsigned int type, juce::String& error)
{
    const auto port = snd_seq_create_simple_port (seq, name.toRawUTF8(), capability, type);

    if (port < 0)
    {
        error = "cannot create the port \"" + name + "\": " + describe (port);
        return -1;
    }

    decoders[port] = std::make_unique<MidiEventCodec>();
    return port;
}

int SequencerClient::getClientId() const
{
    return seq != nullptr ? snd_seq_client_id (seq) : -1;
}

std::vector<SequencerClient::PortInfo> SequencerClient::listOtherPorts() const
{
    std::vector<PortInfo> ports;

    if (seq == nullptr)
        return ports;

    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca (&clientInfo);
    snd_seq_port_info_alloca (&portInfo);
    // The query returns the next client above the given number, so -1 starts the walk at client 0.
    snd_seq_client_info_set_client (clientInfo, -1);

    const auto self = getClientId();

    while (snd_seq_query_next_client (seq, clientInfo) >= 0)
    {
        const auto client = snd_seq_client_info_get_client (clientInfo);

        if (client == self)
            continue;

        snd_seq_port_info_set_client (portInfo, client);
        // Back to -1 for each client, or the walk would go on from the last port of the client
        // before.
        snd_seq_port_info_set_port (portInfo, -1);

        while (snd_seq_query_next_port (seq, portInfo) >= 0)
        {
            ports.push_back ({ { client, snd_seq_port_info_get_port (portInfo) },
                               juce::String::fromUTF8 (snd_seq_client_info_get_name (clientInfo)),
                               juce::String::fromUTF8 (snd_seq_port_info_get_name (portInfo)),
                               snd_seq_port_info_get_capability (portInfo) });
        }
    }

    return ports;
}

bool SequencerClient::connectTo (int ourPort, Address destination, juce::String& error)
{
    const auto result = snd_seq_connect_to (seq, ourPort, destination.client, destination.port);

    if (result < 0)
        error = "cannot connect to " + destination.toString() + ": " + describe (result);

    return result >= 0;
}

bool SequencerClient::connectFrom (int ourPort, Address source, juce::String& error)
{
    const auto result = snd_seq_connect_from (seq, ourPort, source.client, source.port);

    if (result < 0)
        error = "cannot connect from " + source.toString() + ": " + describe (result);

    return result >= 0;
}

bool SequencerClient::start (Callback callback, juce::String& error)
{
    if (::pipe2 (wakeFds, O_CLOEXEC) != 0)
    {
        error = "cannot create a wake-up pipe: " + juce::String (std::strerror (errno));
        return false;
    }

    onMessage = std::move (callback);
    reader = std::thread ([this]
                          { run(); });
    return true;
}

bool SequencerClient::send (int ourPort, const juce::MidiMessage& message, juce::String& error)
{
    // Callers on different threads share the encoder and the handle's output, so one message is
    // encoded and sent at a time.
    const std::lock_guard<std::mutex> guard (sendLock);

    snd_seq_event_t event;
    snd_seq_ev_clear (&event);

    if (! encoder.encode (message, event))
    {
        error = "no sequencer event carries " + juce::String::toHexString (message.getRawData(), message.getRawDataSize(), 1);
        return false;
    }

    // Our port is the sender, its subscribers are the receivers, and direct delivery bypasses the
    // queues, so the event needs no timestamp and no later drain.
    snd_seq_ev_set_source (&event, ourPort);
    snd_seq_ev_set_subs (&event);
    snd_seq_ev_set_direct (&event);

    const auto result = snd_seq_event_output_direct (seq, &event);

    if (result < 0)
        error = "cannot send: " + describe (result);

    return result >= 0;
}

void SequencerClient::close()
{
    // The byte makes poll return in run. The join has to come before the descriptors and the
    // handle are closed, because the reader uses them until it ends. The callback must not call
    // close, as the reader would then join itself.
    if (reader.joinable())
    {
        const char wake = 1;
        [[maybe_unused]] const auto written = ::write (wakeFds[1], &wake, 1);
        reader.join();
    }

    // With -1 and null left behind, a second call, such as the destructor's after an explicit
    // close, finds nothing to release.
    for (auto* fd : { &wakeFds[0], &wakeFds[1] })
    {
        if (*fd >= 0)
            ::close (*fd);

        *fd = -1;
    }

    if (seq != nullptr)
        snd_seq_close (seq);

    seq = nullptr;
    decoders.clear();
}

void SequencerClient::run()
{
    juce::Thread::setCurrentThreadName ("Sequencer reader");

    const auto count = snd_seq_poll_descriptors_count (seq, POLLIN);
    // One slot more than the sequencer needs: with a count of 1 the vector holds 2 entries, and
    // the last, index 1, is the wake-up pipe.
    std::vector<pollfd> fds ((size_t) count + 1);
    snd_seq_poll_descriptors (seq, fds.data(), (unsigned int) count, POLLIN);
    fds[(size_t) count] = { wakeFds[0], POLLIN, 0 };

    for (;;)
    {
        if (::poll (fds.data(), (nfds_t) fds.size(), -1) < 0)
        {
            if (errno == EINTR)
                continue;

            std::cerr << "sequencer reader: poll failed: " << std::strerror (errno) << std::endl;
            return;
        }

        // Tested before the input, so close ends the reader even while events keep arriving.
        if (fds.back().revents != 0)
            return;

        readPendingEvents();
    }
}

void SequencerClient::readPendingEvents()
{
    // The poll said there is input; read what is there without waiting for more.
    do
    {
        snd_seq_event_t* event = nullptr;
        const auto result = snd_seq_event_input (seq, &event);

        // The continue jumps to the loop's condition, not to its top, so another read follows only
        // if an event is already buffered. The handle is blocking, and a read with nothing there
        // would hang where the wake-up pipe can't reach it.
        if (result == -ENOSPC)
        {
            std::cerr << "sequencer reader: the input overran, events were lost" << std::endl;
            continue;
        }

        if (result < 0 || event == nullptr)
            return;

        const auto decoder = decoders.find (event->dest.port);

        if (decoder == decoders.end())
            continue;

        const auto port = event->dest.port;
        decoder->second->decode (*event, [this, port] (const juce::MidiMessage& message)
                                 { onMessage (port, message); });
    } while (snd_seq_event_input_pending (seq, 0) > 0);
}

} // namespace glow
