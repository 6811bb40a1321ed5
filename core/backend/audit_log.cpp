/*
 * Keeps audited records as they stood before an update or delete, lists those entries to the owner
 * and puts deleted records back. writeAudit runs inside the caller's write sequence, while
 * handleAudit passes the owner check before it leads to listEntries or restoreEntry. restoreEntry
 * checks the stored entry field by field, then writes the row and marks the entry within one
 * sequence.
 */
#include "core/backend/audit_log.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "core/api/body_fields.hpp"
#include "core/auth/accounts.hpp"
#include "core/auth/gate.hpp"
#include "core/store/table_names.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"
#include "core/util/random.hpp"
#include "core/util/utf16.hpp"

namespace velmora::backend {
namespace {

using api::ApiResponse;
using api::errorResponse;
using api::okResponse;
using store::StoredRecord;

// Keeps entries of one millisecond in writing order; starts again with each process.
std::atomic<std::uint64_t> auditCounter{0};

std::string_view actionText(AuditAction action) {
  // Any value but Update becomes "delete", the text restoreEntry accepts, so a new enumerator
  // needs its own case here.
  return action == AuditAction::Update ? "update" : "delete";
}

std::string entryId(const std::string& at) {
  std::string counter = std::to_string(++auditCounter);
  // Padding makes ids of one millisecond sort as text in writing order: 42 becomes "000042". The
  // size check also keeps the unsigned subtraction from wrapping once the counter has seven
  // digits.
  if (counter.size() < 6) counter.insert(0, 6 - counter.size(), '0');
  const std::string random = util::randomId("");
  // The random tail tells apart entries of two processes that share a millisecond and a counter
  // value.
  return "audit-" + at + "-" + counter + "-" + random.substr(random.size() - 6);
}

// Only the three fields the log shows; absent ones stay absent.
Json authorOf(const Json& user) {
  Json by = Json::object();
  if (!user.is_object()) return by;
  for (const char* field : {"userId", "name", "role"}) {
    if (const auto value = user.find(field); value != user.end()) by[field] = *value;
  }
  return by;
}

// Entries may come from a restored file: whatever it put there, no secret is answered.
Json listEntry(const std::string& id, const Json& data) {
  Json entry = Json::object();
  entry["id"] = id;
  if (data.is_object()) util::assignMembers(entry, data);
  auth::dropSecretMembers(entry);
  return entry;
}

ApiResponse listEntries(const api::QueryParams& query) {
  const auto filter = query.get("table");
  const bool filtered = filter && !filter->empty();
  // The log keeps more entries than it answers: only those walked over are read as JSON.
  const auto texts = store::getStore()->allTexts(store::AUDIT_TABLE);
  Json entries = Json::array();
  // The limit counts matches, not entries read: if 30 of 2,000 entries match the filter, all 2,000
  // are parsed.
  for (auto it = texts.rbegin(); it != texts.rend() && entries.size() < AUDIT_LIST_LIMIT; ++it) {
    const Json data = store::parseStoredData(it->data, store::AUDIT_TABLE, it->id);
    if (filtered) {
      // Data that is no object yields end(), so the next line skips it before anything is
      // dereferenced.
      const auto table = data.is_object() ? data.find("table") : data.end();
      if (table == data.end() || !table->is_string() || *table != *filter) continue;
    }
    entries.push_back(listEntry(it->id, data));
  }
  return okResponse(Json{{"entries", std::move(entries)}});
}

ApiResponse restoreEntry(const Json& body) {
  std::string id;
  // A missing or non-string id stays empty and ends in the 404 below, without a store lookup.
  if (const Json* given = api::bodyField(body, "id"); given && given->is_string()) id = *given;

  // A refusal has written nothing, so leaving the sequence uncommitted loses nothing.
  store::WriteSequence sequence;
  auto& store = sequence.store();

  auto record = id.empty() ? std::nullopt : store.get(store::AUDIT_TABLE, id);
  if (!record || !record->data.is_object()) return errorResponse(404, "Not found.");
  Json& entry = record->data;
  const Json* action = api::bodyField(entry, "action");
  if (!action || *action != "delete") {
    return errorResponse(400, "Only a deleted record can be restored.");
  }
  // The mark set below blocks a second restore even if the row is gone again; a later audited
  // deletion has its own entry.
  if (api::bodyField(entry, "restoredAt")) {
    return errorResponse(409, "This record was already restored.");
  }
  // Entries may come from a restored backup: never let one write accounts,
  // permissions or any table the log does not record.
  const Json* table = api::bodyField(entry, "table");
  if (!table || !table->is_string() || !isAuditedTable(table->get_ref<const std::string&>())) {
    return errorResponse(400, "Only deleted bills and expenses can be restored.");
  }
  const Json* recordId = api::bodyField(entry, "recordId");
  const Json* before = api::bodyField(entry, "before");
  // Such entries exist (a damaged or hand-made backup): say what is wrong, not "Not found.".
  if (!recordId || !recordId->is_string() ||
      !util::isRecordId(recordId->get_ref<const std::string&>())) {
    return errorResponse(400, "This entry's record id is not valid, so it cannot be restored.");
  }
  if (!before || !before->is_object()) {
    return errorResponse(400, "This entry holds no saved record to restore.");
  }
  const std::string tableName = *table;
  const std::string rowId = *recordId;
  if (store.get(tableName, rowId)) {
    return errorResponse(409, "A record with the same id exists again.");
  }

  const std::string now = util::nowIso();
  // An entry's `before` holds the record's data without its timestamps, so the restored row counts
  // as created now.
  store.put(tableName, StoredRecord{rowId, *before, now, now});
  Json row = Json::object();
  row["id"] = rowId;
  util::assignMembers(row, *before);
  // `before` points into `entry`, whose ordered_json members sit in a vector: adding one may move
  // them, so `before` must not be used after this line. `entry` refers to `record->data`, so the
  // put below stores the mark.
  entry["restoredAt"] = now;
  record->updatedAt = now;
  store.put(store::AUDIT_TABLE, *record);
  sequence.commit();
  return okResponse(Json{{"row", std::move(row)}});
}

}  // namespace

bool isAuditedTable(std::string_view table) {
  return std::find(AUDITED_TABLES.begin(), AUDITED_TABLES.end(), table) != AUDITED_TABLES.end();
}

void writeAudit(store::RecordStore& store, std::string_view table, AuditAction action,
                const StoredRecord& before, const auth::CurrentSession& session) {
  // Read once, so that the id, the `at` field and both timestamps agree.
  const std::string at = util::nowIso();
  Json entry = Json::object();
  entry["table"] = std::string(table);
  entry["recordId"] = before.id;
  entry["action"] = std::string(actionText(action));
  entry["at"] = at;
  entry["by"] = authorOf(session.user);
  entry["before"] = before.data;
  store.put(store::AUDIT_TABLE, StoredRecord{entryId(at), std::move(entry), at, at});
}

ApiResponse handleAudit(const api::RouteCall& call) {
  const auth::Gate gate =
      auth::requireOwner(call.bearerToken, "Only the owner can see the activity log.");
  if (const auto* refusal = std::get_if<ApiResponse>(&gate)) return *refusal;
  if (!call.action && call.method == "GET") return listEntries(call.query);
  if (call.action == "restore" && call.method == "POST") return restoreEntry(call.body);
  // Also reached by a known path with the wrong method, such as GET on restore.
  return errorResponse(405, "Method not allowed.");
}

}  // namespace velmora::backend
