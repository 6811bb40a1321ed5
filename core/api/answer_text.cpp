/*
 * Grows a long text piece by piece and, on request, copies the pieces in order into one string.
 */
#include "core/api/answer_text.hpp"

namespace velmora::api {

std::string& AnswerText::tail() {
  if (pieces_.empty() || pieces_.back().size() >= PIECE_BYTES) {
    // Adding a piece may move the others, so a reference from an earlier tail() must not be used
    // afterwards.
    pieces_.emplace_back().reserve(PIECE_BYTES);
  }
  return pieces_.back();
}

std::size_t AnswerText::size() const {
  std::size_t total = 0;
  for (const auto& piece : pieces_) total += piece.size();
  return total;
}

std::string AnswerText::joined() const {
  std::string whole;
  whole.reserve(size());
  for (const auto& piece : pieces_) whole += piece;
  return whole;
}

}  // namespace velmora::api
