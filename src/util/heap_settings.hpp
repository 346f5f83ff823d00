#pragma once
// How the programs' allocator keeps memory. A scan runs on many short-lived threads that
// allocate at once; a long-running program must still give back what each scan freed.

namespace pt {

// Set once at start-up, before any scan.
void settle_heap();

// Hands memory freed by work that has ended (a scan's index, its threads' heaps) back
// to the system. Takes a while on a large heap: call it off the paths users wait on.
void return_free_memory() noexcept;

}  // namespace pt
