// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/LaunchpadProtocol.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace glow
{

// A picture handed from the audio thread to any reader without a lock: one atomic word per row.
// A reader sees each row whole, but may see rows of two successive pictures. Dark until the first
// publish.
//
// Threads: publish from one writer (the audio thread); read from any thread. Neither allocates.
class PublishedPicture
{
public:
    void publish (const Grid8x8& picture) noexcept;
    Grid8x8 read() const noexcept;

private:
    std::array<std::atomic<std::uint64_t>, 8> rows {};
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "the published picture must stay lock-free");
};

} // namespace glow
