#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::embed {

// One built interface file: where its brotli stream sits in the table's blob.
struct EmbeddedFile {
  std::string_view key;  // "/" and the path inside the built folder, "/" between folders
  std::size_t offset = 0;
  std::size_t storedSize = 0;
  std::size_t fileSize = 0;  // after decompression
};

// The interface files compiled into the program. It only refers to constant data, so any number
// of threads may read it at once; `files` must be sorted by key (byte order) without repeats.
class EmbeddedFileTable {
 public:
  EmbeddedFileTable(std::span<const unsigned char> blob, std::span<const EmbeddedFile> files,
                    std::span<const std::string_view> scriptHashSources)
      : blob_(blob), files_(files), scriptHashSources_(scriptHashSources) {}

  // Binary search; allocates nothing.
  [[nodiscard]] const EmbeddedFile* find(std::string_view key) const;
  // A new decompressed copy on every call; nothing when the key is missing or its stream does
  // not decode to exactly the recorded size.
  [[nodiscard]] std::optional<std::string> getFile(std::string_view key) const;
  [[nodiscard]] std::span<const unsigned char> storedBytes(const EmbeddedFile& file) const;

  // The hash sources of the scripts the desktop host injects into every page, then the page's
  // own; no page of the interface has inline scripts or styles, so that second list is empty.
  [[nodiscard]] std::vector<std::string_view> pageHashSources(std::string_view key) const;

  [[nodiscard]] std::span<const EmbeddedFile> files() const { return files_; }
  [[nodiscard]] std::span<const std::string_view> scriptHashSources() const {
    return scriptHashSources_;
  }

 private:
  std::span<const unsigned char> blob_;
  std::span<const EmbeddedFile> files_;
  std::span<const std::string_view> scriptHashSources_;
};

}  // namespace velmora::embed
