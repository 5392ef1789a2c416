#pragma once

// Hands the allocator's free pages back to the system. Memory freed by worker
// threads stays in their heaps, counted against the process, until the
// allocator is asked; the window asks where a large transient working set has
// just gone (the scan's tables, the analysis) and something new is about to be
// built on top of it.
namespace FreeMemory {
void release();
} // namespace FreeMemory
