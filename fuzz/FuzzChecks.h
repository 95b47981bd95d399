// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The properties the fuzz targets check on every input. A broken property prints what broke and
// aborts, which libFuzzer reports as a crash and saves the input that caused it.
namespace glow::fuzz
{

[[noreturn]] inline void fail (const char* what, const std::uint8_t* bytes = nullptr, int size = 0)
{
    std::fprintf (stderr, "fuzz property broken: %s\n", what);

    for (int i = 0; i < size; ++i)
        std::fprintf (stderr, "%02x%c", bytes[i], i + 1 == size ? '\n' : ' ');

    std::abort();
}

inline void require (bool holds, const char* what)
{
    if (! holds)
        fail (what);
}

// A pad of the 8x8 grid in programmer mode: 11..88 with a last digit of 1..8. Buttons (x9, 9x)
// and the logo are never lit by a frame.
inline bool isPadIndex (std::uint8_t index) noexcept
{
    return index >= 11 && index <= 88 && index % 10 >= 1 && index % 10 <= 8;
}

// An RGB LED-lighting SysEx for the pads: F0 00 20 29 02 0D 03, n >= 1 LED entries of five bytes
// (03, a pad, r, g, b), F7, so 8 + 5n bytes, with every byte between F0 and F7 a data byte.
inline bool isValidLedMessage (const std::uint8_t* bytes, int size) noexcept
{
    constexpr std::uint8_t header[] = { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x03 };
    constexpr int headerSize = (int) sizeof (header);

    if (size < headerSize + 5 + 1 || (size - 8) % 5 != 0 || bytes[size - 1] != 0xF7)
        return false;

    for (int i = 0; i < headerSize; ++i)
        if (bytes[i] != header[i])
            return false;

    for (int i = 1; i < size - 1; ++i)
        if (bytes[i] > 0x7F)
            return false;

    for (int entry = headerSize; entry < size - 1; entry += 5)
        if (bytes[entry] != 0x03 || ! isPadIndex (bytes[entry + 1]))
            return false;

    return true;
}

inline void requireValidLedMessage (const std::uint8_t* bytes, int size)
{
    if (! isValidLedMessage (bytes, size))
        fail ("LED message malformed", bytes, size);
}

} // namespace glow::fuzz
