// SPDX-License-Identifier: GPL-3.0-or-later
#include "emulation/LaunchpadEmulator.h"

namespace glow
{

namespace
{
    // Stands in for the device by decoding each message it is sent into a mode, a table of LED
    // colours and a queue of answers. The entry point is receive: it records the message, then
    // interpret strips the SysEx framing and hands the payload to the handler for its command, and
    // a false result becomes a recorded error. The interpret functions and addError take no lock
    // because receive already holds it, while the public readers lock for themselves.
    constexpr int headerSize = 5;
    // One lighting entry is the lighting type, the LED index and three colour components.
    constexpr int entrySize = 5;

    // Universal non-real-time identity reply: device id 00, the maker, family 13 01, model 00 00, then
    // the firmware version as four digits.
    constexpr std::uint8_t identityReply[] { 0xF0, 0x7E, 0x00, 0x06, 0x02, 0x00, 0x20, 0x29, 0x13, 0x01, 0x00, 0x00, 0x00, 0x04, 0x07, 0x00, 0xF7 };

    juce::String hexBytes (const std::uint8_t* bytes, int size)
    {
        return juce::String::toHexString (bytes, size, 1);
}

bool hasDeviceHeader (const std::uint8_t* body, int size)
{
    return size >= headerSize && std::equal (Midi::sysExHeader.begin(), Midi::sysExHeader.end(), body);
}
} // namespace

bool LaunchpadEmulator::receive (const juce::MidiMessage& message)
{
    const auto* bytes = message.getRawData();
    const auto size = message.getRawDataSize();

    {
        const std::lock_guard<std::mutex> guard (lock);

        // A negative counter means no limit, so only an exact 0 fails. After failSendsAfter (2),
        // two sends count it down 2, 1, 0 and the third returns false here, before anything is
        // recorded.
        if (sendsBeforeFailure == 0)
            return false;

        if (sendsBeforeFailure > 0)
            --sendsBeforeFailure;

        // Recorded before it is interpreted, so the history also holds the messages that end up as
        // errors.
        messages.emplace_back (bytes, bytes + size);
        byteCount += size;

        if (! interpret (bytes, size))
            addError ("unexpected message", bytes, size);
    }

    // The mutex is not recursive, so the callback could not read the state through the getters if
    // the lock were still held.
    if (onChange)
        onChange();

    return true;
}

void LaunchpadEmulator::failSendsAfter (int successfulSends)
{
    const std::lock_guard<std::mutex> guard (lock);
    sendsBeforeFailure = successfulSends;
}

bool LaunchpadEmulator::interpret (const std::uint8_t* bytes, int size)
{
    // The size test comes first because bytes[size - 1] needs at least one byte to exist.
    if (size < 2 || bytes[0] != 0xF0 || bytes[size - 1] != 0xF7)
        return false;

    if (size == 6 && bytes[1] == 0x7E)
        return interpretIdentityRequest (bytes, size);

    const auto* body = bytes + 1;
    const auto bodySize = size - 2;

    // A bare header is refused too, so the switch below has a command byte to read.
    if (! hasDeviceHeader (body, bodySize) || bodySize == headerSize)
        return false;

    switch (body[headerSize])
    {
        case Midi::cmdProgLiveMode:
            // What follows the command is the payload. A mode select of 9 bytes has a 7-byte body
            // and leaves 7 - 5 - 1 = 1 byte; the 8-byte read-back request leaves 0.
            return interpretModeSelect (body + headerSize + 1, bodySize - headerSize - 1);
        case Midi::cmdLedLighting:
            return interpretLighting (body + headerSize + 1, bodySize - headerSize - 1);
        default:
            return false;
    }
}

bool LaunchpadEmulator::interpretIdentityRequest (const std::uint8_t* bytes, int size)
{
    // F0 7E <device id, 7F for any> 06 01 F7
    if (size != 6 || bytes[3] != 0x06 || bytes[4] != 0x01)
        return false;

    // The device id in bytes[2] is not compared, so a request for any id is answered. The reply
    // waits in the queue until takeAnswers.
    answers.emplace_back (std::begin (identityReply), std::end (identityReply));
    return true;
}

bool LaunchpadEmulator::interpretModeSelect (const std::uint8_t* body, int size)
{
    if (size == 0)
    {
        // The read-back: the device answers with the select message of its current mode.
        answers.push_back ({ 0xF0 });
        answers.back().insert (answers.back().end(), Midi::sysExHeader.begin(), Midi::sysExHeader.end());
        answers.back().insert (answers.back().end(), { Midi::cmdProgLiveMode, mode == Mode::programmer ? Midi::programmerMode : Midi::liveMode, 0xF7 });
        return true;
    }

    if (size != 1 || body[0] > 1)
        return false;

    // Only the mode changes; the LED colours stay as they were.
    mode = body[0] == Midi::programmerMode ? Mode::programmer : Mode::live;
    return true;
}

bool LaunchpadEmulator::interpretLighting (const std::uint8_t* entries, int size)
{
    const auto count = size / entrySize;

    // Only whole entries count: 10 bytes are two entries, 12 leave a remainder of 2 and are
    // refused.
    if (size % entrySize != 0 || count == 0 || count > Midi::maxLedEntriesPerMessage)
        return false;

    // The device rejects the whole message if any entry is malformed: check first, then apply.
    for (int i = 0; i < count; ++i)
    {
        const auto* entry = entries + i * entrySize;

        // The isLed test also bounds the index at 98, which keeps the write below inside the
        // 100-element table.
        if (entry[0] != Midi::lightRgb || ! isLed (entry[1]) || entry[2] > 127 || entry[3] > 127 || entry[4] > 127)
            return false;
    }

    for (int i = 0; i < count; ++i)
    {
        const auto* entry = entries + i * entrySize;
        // If a message names the same LED twice, the later entry wins.
        leds[entry[1]] = { entry[2], entry[3], entry[4] };
    }

    return true;
}

void LaunchpadEmulator::addError (const juce::String& error, const std::uint8_t* bytes, int size)
{
    errors.add (error + ": " + hexBytes (bytes, size));
}

LaunchpadEmulator::Mode LaunchpadEmulator::getMode() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return mode;
}

Color::Rgb LaunchpadEmulator::getLed (int ledIndex) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return isLed (ledIndex) ? leds[(size_t) ledIndex] : Color::Rgb {};
}

Color::Rgb LaunchpadEmulator::getPad (int row, int col) const
{
    if (row < 0 || row >= 8 || col < 0 || col >= 8)
        return {};

    // getLed takes the lock itself, so it must not be held here.
    return getLed (XYLayout::note (row, col));
}

std::vector<std::vector<std::uint8_t>> LaunchpadEmulator::getMessages() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return messages;
}

int LaunchpadEmulator::getMessageCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) messages.size();
}

juce::int64 LaunchpadEmulator::getByteCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return byteCount;
}

juce::StringArray LaunchpadEmulator::getErrors() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return errors;
}

std::vector<std::vector<std::uint8_t>> LaunchpadEmulator::takeAnswers()
{
    const std::lock_guard<std::mutex> guard (lock);
    std::vector<std::vector<std::uint8_t>> taken;
    std::swap (taken, answers);
    return taken;
}

void LaunchpadEmulator::clearHistory()
{
    const std::lock_guard<std::mutex> guard (lock);
    // Unread answers and the send-failure counter are kept as well.
    messages.clear();
    errors.clear();
    byteCount = 0;
}

std::optional<juce::MidiMessage> LaunchpadEmulator::press (int number, bool pressed) const
{
    if (! isLed (number) || getMode() != Mode::programmer)
        return std::nullopt;

    const auto value = (std::uint8_t) (pressed ? 127 : 0);
    // Top buttons are 91 to 98 and side buttons end in 9, so 89 becomes a control change and 88 a
    // note.
    const auto isButton = number > 90 || number % 10 == 9;

    return isButton ? juce::MidiMessage::controllerEvent (1, number, value)
                    : juce::MidiMessage::noteOn (1, number, value);
}

void LaunchpadEmulator::powerOff()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // The send-failure counter and the recorded errors outlive the power loss.
        mode = Mode::live;
        leds = {};
        answers.clear();
    }

    if (onChange)
        onChange();
}

bool LaunchpadEmulator::isLed (int ledIndex) noexcept
{
    const auto row = ledIndex / 10;
    const auto col = ledIndex % 10;

    if (row == 9)
        return col >= 1 && col <= 8;

    // Eight rows of nine give 72 indices, and the eight top buttons above make 80. Column 0 and
    // index 99 are no LEDs.
    return row >= 1 && row <= 8 && col >= 1 && col <= 9;
}

} // namespace glow
