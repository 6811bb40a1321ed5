#pragma once

namespace velmora::util {

// Keeps memory freed by one answer for the next instead of handing it back to the system at once.
// Call once at start, before other threads run.
void keepFreedMemory();

// Makes every thread allocate from the one main heap. glibc gives back the free top of the main
// heap only, so with further heaps a burst's memory would stay resident in their tops. Call once
// at start, before other threads run.
void useOneHeap();

// Hands the memory that is free now back to the system, as after a burst of answers, so that
// what keepFreedMemory keeps does not stay resident for good.
void giveBackFreedMemory();

}  // namespace velmora::util
