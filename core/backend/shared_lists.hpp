#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/api/answer_text.hpp"

namespace velmora::backend {

// The list answer of a table, shared by the readers that overlap: parallel reads of one table at
// one version hold one text between them, and a read that finds the text being written waits
// for it instead of writing its own. Nothing is kept once the last reader has sent it.
struct SharedList {
  std::shared_ptr<const api::AnswerText> text;
  std::string version;  // the table's version that the rows belong to
};

// `build` writes the list into the text it is given and answers the version of its rows. It
// runs unless a text of `currentVersion` is still held or being written.
SharedList sharedList(std::string_view table, std::string_view currentVersion,
                      const std::function<std::string(api::AnswerText&)>& build);

}  // namespace velmora::backend
