// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/AllocationCounter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// Plain thread-locals with constant initialisers: reading them never allocates.
thread_local int tActiveCounters = 0;
// Never reset: each counter remembers the value it started from, so counters can nest.
thread_local long tAllocations = 0;

// Called before malloc, so a request that then fails is counted as well.
void noteAllocation() noexcept
{
    if (tActiveCounters > 0)
        ++tAllocations;
}

void* allocate (std::size_t size) noexcept
{
    noteAllocation();
    // malloc (0) may return null, which orThrow() would take for a failure, so an empty request
    // asks for one byte.
    return std::malloc (size == 0 ? 1 : size);
}

// Over-aligned blocks are carved out of a larger malloc block, with the address malloc returned
// stored just before the aligned start (portable, unlike posix_memalign or aligned_alloc).
void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    noteAllocation();
    const auto align = static_cast<std::size_t> (alignment);

    // Keeps the sum below from wrapping round to a block that is too small.
    if (size > SIZE_MAX - align - sizeof (void*))
        return nullptr;

    auto* raw = static_cast<char*> (std::malloc (size + align + sizeof (void*)));

    if (raw == nullptr)
        return nullptr;

    const auto start = reinterpret_cast<std::uintptr_t> (raw + sizeof (void*));
    // Rounds up to a multiple of the alignment, which must be a power of two. With alignment 64,
    // 8-byte pointers and raw at 1008, start is 1016, plus 63 is 1079, and masking gives 1024; raw
    // is then stored at 1016.
    auto* aligned = reinterpret_cast<char*> ((start + align - 1) & ~(std::uintptr_t) (align - 1));
    // Copied bytewise because an alignment smaller than a pointer's can leave this slot
    // misaligned.
    std::memcpy (aligned - sizeof (void*), &raw, sizeof (void*));
    return aligned;
}

// Takes only blocks from allocateAligned(); for others, the bytes before the block hold no malloc
// address.
void freeAligned (void* block) noexcept
{
    if (block == nullptr)
        return;

    void* raw = nullptr;
    std::memcpy (&raw, static_cast<char*> (block) - sizeof (void*), sizeof (void*));
    std::free (raw);
}

// Turns null into the exception that ordinary new must throw; the nothrow forms skip this step and
// return null.
void* orThrow (void* block)
{
    if (block == nullptr)
        throw std::bad_alloc();

    return block;
}
} // namespace

namespace glow::test
{
// The totals are thread-local, so a counter must be read and destroyed on the thread that created
// it.
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : countAtStart (tAllocations)
{
    ++tActiveCounters;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    --tActiveCounters;
}

long ScopedAllocationCounter::getCount() const noexcept
{
    // If an outer counter starts at 0 and an inner one after two allocations, a third makes the
    // outer report 3 and the inner 1.
    return tAllocations - countAtStart;
}
} // namespace glow::test

//==============================================================================
// The replaced global allocation functions.
void* operator new (std::size_t size) { return orThrow (allocate (size)); }
void* operator new[] (std::size_t size) { return orThrow (allocate (size)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return orThrow (allocateAligned (size, alignment)); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return orThrow (allocateAligned (size, alignment)); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned (size, alignment); }

// Forms without an alignment can free directly, since allocate() returned malloc's own pointer.
// Releasing memory does not change the count.
void operator delete (void* block) noexcept { std::free (block); }
void operator delete[] (void* block) noexcept { std::free (block); }
void operator delete (void* block, std::size_t) noexcept { std::free (block); }
void operator delete[] (void* block, std::size_t) noexcept { std::free (block); }
void operator delete (void* block, const std::nothrow_t&) noexcept { std::free (block); }
void operator delete[] (void* block, const std::nothrow_t&) noexcept { std::free (block); }
// The aligned forms must go through freeAligned(), because the pointer they receive is not the one
// malloc returned.
void operator delete (void* block, std::align_val_t) noexcept { freeAligned (block); }
void operator delete[] (void* block, std::align_val_t) noexcept { freeAligned (block); }
void operator delete (void* block, std::size_t, std::align_val_t) noexcept { freeAligned (block); }
void operator delete[] (void* block, std::size_t, std::align_val_t) noexcept { freeAligned (block); }
void operator delete (void* block, std::align_val_t, const std::nothrow_t&) noexcept { freeAligned (block); }
void operator delete[] (void* block, std::align_val_t, const std::nothrow_t&) noexcept { freeAligned (block); }
