// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Counts the heap allocations that the current thread makes while a ScopedAllocationCounter is
// alive. The test executable replaces the global operator new (every form: plain, array, aligned,
// nothrow) with a thin wrapper around malloc that counts while a counter is active on the calling
// thread, so allocations on other threads never disturb a test.

namespace glow::test
{

class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    // Allocations made on this thread since construction.
    long getCount() const noexcept;

private:
    long countAtStart = 0;
};

} // namespace glow::test
