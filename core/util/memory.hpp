#pragma once

namespace velmora::util {

// Keeps memory freed by one answer for the next instead of handing it back to the system at once.
// Call once at start, before other threads run.
void keepFreedMemory();

}  // namespace velmora::util
