#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::api {

// A long answer text kept as pieces of about PIECE_BYTES, so that building it never holds a
// second, larger copy while a string grows, and a transport can send it piece by piece.
class AnswerText {
 public:
  static constexpr std::size_t PIECE_BYTES = std::size_t{1} << 20;

  // The piece to append to next: the last one, or a new one once the last has its size. A row
  // appended to it may carry it past PIECE_BYTES; the next call then starts a new piece.
  std::string& tail();
  void clear() { pieces_.clear(); }

  [[nodiscard]] const std::vector<std::string>& pieces() const { return pieces_; }
  [[nodiscard]] std::size_t size() const;
  // The whole text in one string, for a transport that needs it so.
  [[nodiscard]] std::string joined() const;

 private:
  std::vector<std::string> pieces_;
};

}  // namespace velmora::api
