#pragma once

#include <string>

#include "core/store/record_store.hpp"

namespace velmora::billing {

// Hands out the next number of the bill's year, "<prefix>-<year>-<00001>", and
// advances that year's counter in "_meta". Takes no lock: call it only inside
// the write sequence that stores the bill, with that sequence's store, so two
// bills never share a number. Store failures pass to the caller.
std::string nextBillNumber(store::RecordStore& store, const Json& bill);

}  // namespace velmora::billing
