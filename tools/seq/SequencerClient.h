// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/seq/MidiEventCodec.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace glow
{

// One client of the ALSA sequencer (snd-seq): its ports, connections to other clients' ports, and
// a thread of its own that reads what arrives and hands on whole MIDI messages.
//
// Threads: open, createPort, connect*, start and close belong to one controlling thread; the
// callback runs on the reader thread; send may be called from any thread, the reader's included.
// The client exists from open until close (or destruction): closing makes it vanish for everyone.
class SequencerClient
{
public:
    struct Address
    {
        int client = -1;
        int port = -1;

        juce::String toString() const { return juce::String (client) + ":" + juce::String (port); }
    };

    struct PortInfo
    {
        Address address;
        juce::String clientName;
        juce::String portName;
        unsigned int capability = 0;
    };

    // The receiving port of ours, and one whole message (a split SysEx joined again).
    using Callback = std::function<void (int port, const juce::MidiMessage& message)>;

    SequencerClient() = default;
    ~SequencerClient();

    // Opens the sequencer as a new client with this name. False, with the reason in error, when
    // there is no sequencer or it refuses.
    bool open (const juce::String& clientName, juce::String& error);

    // Creates a port and returns its number, or -1 with the reason in error.
    int createPort (const juce::String& name, unsigned int capability, unsigned int type, juce::String& error);

    int getClientId() const;

    // Every port of every client but this one, in the sequencer's order.
    std::vector<PortInfo> listOtherPorts() const;

    // Subscriptions: from our port to a writable port, and from a readable port to ours.
    bool connectTo (int ourPort, Address destination, juce::String& error);
    bool connectFrom (int ourPort, Address source, juce::String& error);

    // Starts reading; each MIDI message that arrives on one of our ports goes to the callback.
    bool start (Callback callback, juce::String& error);

    // Sends one message out of our port to everyone subscribed to it, at once. Blocks while the
    // sequencer's memory is full rather than dropping the message.
    bool send (int ourPort, const juce::MidiMessage& message, juce::String& error);

    // Stops the reader (no callback runs once this returns) and closes the client.
    void close();

private:
    void run();
    void readPendingEvents();

    snd_seq_t* seq = nullptr;
    int wakeFds[2] { -1, -1 };
    std::thread reader;
    Callback onMessage;

    // One per port of ours, touched only by the reader thread once it runs.
    std::map<int, std::unique_ptr<MidiEventCodec>> decoders;

    std::mutex sendLock;
    MidiEventCodec encoder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerClient)
};

} // namespace glow
