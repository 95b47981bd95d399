// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/LaunchpadProtocol.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace glow
{

// A Launchpad Mini MK3 as far as this system drives it: it interprets the programmer/Live mode
// select and RGB LED-lighting SysEx over its 80 LEDs (64 pads, 8 top buttons, 8 side buttons) and
// keeps its mode, the colour of every LED and every message it received. It answers the two
// requests the device answers, the universal identity request and the mode read-back (see
// takeAnswers). Anything else (a note or
// controller, a malformed SysEx, another lighting type, the logo, a colour component above 127) is
// recorded as a protocol error and changes nothing. It starts in Live mode with every LED dark.
//
// Thread-safe: messages may arrive on one thread while another reads the state.
class LaunchpadEmulator
{
public:
    enum class Mode
    {
        live,
        programmer
    };

    // Interprets one message as the device would. False when the send fails (see failSendsAfter);
    // a failed message does not reach the device.
    bool receive (const juce::MidiMessage& message);

    // From now on, this many sends succeed and every later one fails; -1 makes every send succeed.
    void failSendsAfter (int successfulSends);

    Mode getMode() const;

    // The colour of an LED by its index (11..98); black for an index that is no LED.
    Color::Rgb getLed (int ledIndex) const;

    // The colour of the pad in this row and column of the grid (row 0 at the top).
    Color::Rgb getPad (int row, int col) const;

    std::vector<std::vector<std::uint8_t>> getMessages() const;
    int getMessageCount() const;
    juce::int64 getByteCount() const;
    juce::StringArray getErrors() const;

    // The answers to the requests received since the last call, oldest first, as the device sends
    // them back on the port the request came in on. Taking them forgets them.
    std::vector<std::vector<std::uint8_t>> takeAnswers();

    // Forgets the received messages and errors; the mode and LEDs stay.
    void clearHistory();

    // The device loses power, as when it is unplugged: back in Live mode with every LED dark, and
    // no answer left to send. The received messages stay.
    void powerOff();

    // True for the 80 indices the device lights: pads 11..88, side buttons 19..89, top buttons 91..98.
    static bool isLed (int ledIndex) noexcept;

    // What the device sends on its MIDI port in programmer mode when the pad or button with this
    // number (an LED index, see isLed) is pressed or released: a pad sends note-on with its number
    // on channel 1, velocity 127 when pressed and 0 when released; a button sends a control change
    // with its number on channel 1, value 127 when pressed and 0 when released. Nothing for any
    // other number, and nothing in Live mode, where the pads belong to the device's own layouts.
    std::optional<juce::MidiMessage> press (int number, bool pressed) const;

    // Called after every received message, on the thread that sent it, without the lock held.
    std::function<void()> onChange;

private:
    bool interpret (const std::uint8_t* bytes, int size);
    bool interpretIdentityRequest (const std::uint8_t* bytes, int size);
    bool interpretModeSelect (const std::uint8_t* body, int size);
    bool interpretLighting (const std::uint8_t* body, int size);
    void addError (const juce::String& error, const std::uint8_t* bytes, int size);

    mutable std::mutex lock;
    Mode mode = Mode::live;
    std::array<Color::Rgb, 100> leds {};
    std::vector<std::vector<std::uint8_t>> messages;
    juce::int64 byteCount = 0;
    juce::StringArray errors;
    std::vector<std::vector<std::uint8_t>> answers;
    int sendsBeforeFailure = -1;
};

} // namespace glow
