#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/api/api_response.hpp"
#include "core/store/record_store.hpp"
#include "core/util/json.hpp"

namespace velmora::api {

// What is special about one table of /api/data/<table>, registered by the area that owns the
// table. The data route keeps the access rules, ids and sizes; a hook only adds to them.
struct TableHooks {
  // Present: a POST without a session is let in when its body is an object. The hook may change
  // the body and answers a refusal, or nothing to store it as the signed-in path would.
  std::optional<ApiResponse> (*anonymousCreate)(Json& body) = nullptr;
  // Present: a GET without a session is let in and answers each row as this hook makes it, so
  // a table can show callers without a session only its public fields.
  Json (*anonymousRead)(const store::StoredRecord& record) = nullptr;
  // Present: runs inside the write sequence for a row created without a session, before the id
  // is looked up, so that what it checks against the stored rows cannot change under it. It may
  // give the row another id and answers a refusal, or nothing to go on.
  std::optional<ApiResponse> (*anonymousStore)(store::RecordStore& store, std::string& id,
                                               const Json& data) = nullptr;
  // Runs inside the write sequence for every new row, after the id checks and before
  // beforeCreate, so that what it checks against the stored rows cannot change under it; a row
  // sent again thus meets "already exists" first. `signedIn` tells the salon's own rows from a
  // guest's. Answers a refusal, or nothing to go on.
  std::optional<ApiResponse> (*refuseCreate)(store::RecordStore& store, const Json& data,
                                             bool signedIn) = nullptr;
  // Runs inside the write sequence, after the id checks, before a new row is stored.
  void (*beforeCreate)(store::RecordStore& store, Json& data) = nullptr;
  // Runs inside the write sequence before a row replaces `stored`.
  void (*beforeReplace)(store::RecordStore& store, Json& data,
                        const store::StoredRecord& stored) = nullptr;
};

class TableHookRegistry {
 public:
  // One set of hooks per table; registering a table twice is a programming fault and throws.
  void add(std::string_view table, TableHooks hooks);
  // The table's hooks, all empty for a table nobody registered.
  [[nodiscard]] const TableHooks& forTable(std::string_view table) const;

 private:
  std::map<std::string, TableHooks, std::less<>> hooks_;
};

// An area's entry point that adds the hooks of its tables.
using TableHookModule = void (*)(TableHookRegistry& registry);

}  // namespace velmora::api
