#pragma once

namespace velmora::util {

// Keeps memory freed by one answer for the next instead of handing it back to the system at once.
// Call once at start, before other threads run.
void keepFreedMemory();

// Hands the memory that is free now back to the system, as after a burst of answers, so that
// what keepFreedMemory keeps does not stay resident for good.
void giveBackFreedMemory();

}  // namespace velmora::util
