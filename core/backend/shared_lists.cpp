/*
 * Lets overlapping readers of a table share one answer text. Each table has an entry with a lock,
 * a version and a weak pointer; sharedList either joins the text that is still alive or builds a
 * new one.
 */
#include "core/backend/shared_lists.hpp"

#include <map>
#include <mutex>

namespace velmora::backend {
namespace {

struct Latest {
  std::mutex writing;  // held while the text is written, so that one text is written at once
  std::string version;
  std::weak_ptr<const api::AnswerText> text;
};

std::shared_ptr<Latest> latestOf(std::string_view table) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<Latest>, std::less<>> tables;
  // Guards only the map, so a long build for one table does not hold up another.
  std::lock_guard lock(mutex);
  const auto found = tables.find(table);
  if (found != tables.end()) return found->second;
  return tables.emplace(std::string(table), std::make_shared<Latest>()).first->second;
}

}  // namespace

SharedList sharedList(std::string_view table, std::string_view currentVersion,
                      const std::function<std::string(api::AnswerText&)>& build) {
  const auto latest = latestOf(table);
  std::lock_guard lock(latest->writing);
  if (latest->version == currentVersion) {
    if (auto held = latest->text.lock()) return SharedList{std::move(held), latest->version};
  }
  auto text = std::make_shared<api::AnswerText>();
  std::string version = build(*text);
  // Set only after build returns, so a throw leaves the entry as it was.
  latest->version = version;
  latest->text = text;
  return SharedList{std::move(text), std::move(version)};
}

}  // namespace velmora::backend
