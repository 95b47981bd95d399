// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PublishedPicture.h"

#include <cstring>

namespace glow
{

void PublishedPicture::publish (const Grid8x8& picture) noexcept
{
    // Relaxed is enough: each word is a whole row, and a reader may mix rows of two pictures.
    for (size_t row = 0; row < picture.size(); ++row)
    {
        std::uint64_t word = 0;
        std::memcpy (&word, picture[row].data(), sizeof (word));
        rows[row].store (word, std::memory_order_relaxed);
    }
}

Grid8x8 PublishedPicture::read() const noexcept
{
    Grid8x8 picture;

    for (size_t row = 0; row < picture.size(); ++row)
    {
        const auto word = rows[row].load (std::memory_order_relaxed);
        std::memcpy (picture[row].data(), &word, sizeof (word));
    }

    return picture;
}

} // namespace glow
