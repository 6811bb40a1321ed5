#include "core/store/record_store.hpp"
#include "core/util/utf16.hpp"

namespace velmora::store {

int compareRecords(const StoredRecord& a, const StoredRecord& b) {
  if (int c = util::compareUtf16(a.createdAt, b.createdAt); c != 0) return c < 0 ? -1 : 1;
  int c = util::compareUtf16(a.id, b.id);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace velmora::store
