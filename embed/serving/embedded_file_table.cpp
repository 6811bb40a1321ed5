/*
 * Finds a file's record by key, cuts its stream out of the shared blob and decompresses it.
 * getFile runs these steps in that order, and a failure in any of them gives an empty optional.
 */
#include "embed/serving/embedded_file_table.hpp"

#include <algorithm>

#include <brotli/decode.h>

namespace velmora::embed {

const EmbeddedFile* EmbeddedFileTable::find(std::string_view key) const {
  const auto it =
      std::lower_bound(files_.begin(), files_.end(), key,
                       [](const EmbeddedFile& f, std::string_view k) { return f.key < k; });
  // For a missing key lower_bound gives the next greater record or the end, so equality must still
  // be checked.
  if (it == files_.end() || it->key != key) return nullptr;
  return &*it;
}

std::span<const unsigned char> EmbeddedFileTable::storedBytes(const EmbeddedFile& file) const {
  // Comparing with the remainder avoids an overflowing sum: with a blob of 100, offset 90 and size
  // 20, 20 exceeds 10 and the span is empty.
  if (file.offset > blob_.size() || file.storedSize > blob_.size() - file.offset) return {};
  return blob_.subspan(file.offset, file.storedSize);
}

std::optional<std::string> EmbeddedFileTable::getFile(std::string_view key) const {
  const EmbeddedFile* file = find(key);
  if (file == nullptr) return std::nullopt;
  const auto stored = storedBytes(*file);
  if (stored.empty()) return std::nullopt;  // every brotli stream has at least one byte
  std::string bytes(file->fileSize, '\0');
  // Goes in as the buffer's capacity and comes back as the count written, which exposes a stream
  // shorter than recorded.
  std::size_t decodedSize = bytes.size();
  const auto result = BrotliDecoderDecompress(stored.size(), stored.data(), &decodedSize,
                                              reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != file->fileSize) return std::nullopt;
  return bytes;
}

std::vector<std::string_view> EmbeddedFileTable::pageHashSources(std::string_view) const {
  return {scriptHashSources_.begin(), scriptHashSources_.end()};
}

}  // namespace velmora::embed
