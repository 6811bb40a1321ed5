#include "core/backend/data_routes.hpp"

#include <string>

#include "core/api/body_fields.hpp"
#include "core/api/table_hooks.hpp"
#include "core/auth/access.hpp"
#include "core/auth/gate.hpp"
#include "core/backend/audit_log.hpp"
#include "core/backend/constants.hpp"
#include "core/backend/route_table.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"
#include "core/util/utf16.hpp"

namespace velmora::backend {
namespace {

using api::ApiResponse;
using api::errorResponse;
using api::okResponse;
using api::TableHooks;
using store::RecordStore;
using store::StoredRecord;

constexpr std::string_view kSingletonId = "singleton";

// A row as the page sees it: the id, then the fields of the data.
Json rowOf(std::string_view id, const Json& data) {
  Json row = Json::object();
  row["id"] = std::string(id);
  if (data.is_object()) {
    for (const auto& [key, value] : data.items()) row[key] = value;
  }
  return row;
}

bool isTooLarge(std::string_view table, const Json& value) {
  const std::string text = util::toJson(value);
  const std::size_t limit = rowLimitFor(table);
  // UTF-16 never has more units than UTF-8 has bytes.
  return text.size() > limit && util::utf16Length(text) > limit;
}

struct RowBody {
  std::string id;
  Json data;
};

// The body's `id` apart from the rest, or nothing when it is no valid record id.
std::optional<RowBody> splitRow(const Json& body) {
  const auto id = body.find("id");
  if (id == body.end() || !id->is_string()) return std::nullopt;
  const auto& text = id->get_ref<const std::string&>();
  if (!util::isRecordId(text)) return std::nullopt;
  RowBody row{text, body};
  row.data.erase("id");
  return row;
}

ApiResponse badRowId() { return errorResponse(400, R"("id" is required.)"); }
ApiResponse noObjectBody() { return errorResponse(400, "A JSON object body is required."); }
ApiResponse rowTooLarge() { return errorResponse(413, "Row is too large."); }

ApiResponse readTable(std::string_view table) {
  auto store = store::getStore();
  if (auth::isSingletonTable(table)) {
    const auto record = store->get(table, kSingletonId);
    return okResponse(Json{{"row", record ? record->data : Json::object()}});
  }
  Json rows = Json::array();
  for (const auto& record : store->all(table)) rows.push_back(rowOf(record.id, record.data));
  return okResponse(Json{{"rows", std::move(rows)}});
}

ApiResponse createRow(RecordStore& store, std::string_view table, const TableHooks& hooks,
                      const std::optional<Json>& body) {
  if (auth::isSingletonTable(table))
    return errorResponse(405, "Cannot POST to a singleton resource.");
  if (!body) return noObjectBody();
  auto row = splitRow(*body);
  if (!row) return badRowId();
  if (isTooLarge(table, row->data)) return rowTooLarge();
  if (store.get(table, row->id)) return errorResponse(409, "A row with that id already exists.");
  if (hooks.beforeCreate) hooks.beforeCreate(store, row->data);
  const std::string now = util::nowIso();
  store.put(table, StoredRecord{row->id, row->data, now, now});
  return okResponse(Json{{"row", rowOf(row->id, row->data)}});
}

ApiResponse replaceRow(RecordStore& store, std::string_view table, const TableHooks& hooks,
                       const std::optional<Json>& body,
                       const std::optional<auth::CurrentSession>& session) {
  if (!body) return noObjectBody();
  const std::string now = util::nowIso();
  if (auth::isSingletonTable(table)) {
    if (isTooLarge(table, *body)) return rowTooLarge();
    const auto stored = store.get(table, kSingletonId);
    store.put(table, StoredRecord{std::string(kSingletonId), *body,
                                  stored ? stored->createdAt : now, now});
    return okResponse(Json{{"row", *body}});
  }
  auto row = splitRow(*body);
  if (!row) return badRowId();
  if (isTooLarge(table, row->data)) return rowTooLarge();
  const auto stored = store.get(table, row->id);
  if (!stored) return errorResponse(404, "Not found.");
  if (hooks.beforeReplace) hooks.beforeReplace(store, row->data, *stored);
  if (isAuditedTable(table))
    writeAudit(store, table, AuditAction::Update, *stored, session.value());
  store.put(table, StoredRecord{row->id, row->data, stored->createdAt, now});
  return okResponse(Json{{"row", rowOf(row->id, row->data)}});
}

ApiResponse removeRow(RecordStore& store, std::string_view table, const api::QueryParams& query,
                      const std::optional<auth::CurrentSession>& session) {
  if (auth::isSingletonTable(table)) {
    return errorResponse(405, "Cannot DELETE a singleton resource.");
  }
  const auto id = query.get("id");
  if (!id || id->empty()) return errorResponse(400, R"("id" query param is required.)");
  if (isAuditedTable(table)) {
    if (const auto stored = store.get(table, *id)) {
      writeAudit(store, table, AuditAction::Delete, *stored, session.value());
    }
  }
  store.remove(table, *id);
  return okResponse(Json{{"ok", true}});
}

}  // namespace

std::size_t rowLimitFor(std::string_view table) {
  for (const auto& limit : TABLE_ROW_LIMITS) {
    if (limit.table == table) return limit.maxChars;
  }
  return MAX_ROW_CHARS;
}

ApiResponse handleData(const api::RouteCall& call) {
  if (!call.action) return errorResponse(404, "Not found.");
  const std::string_view table = *call.action;
  const std::string_view method = call.method;
  if (!auth::TABLE_RULES->contains(table)) return errorResponse(404, "Unknown table.");

  const TableHooks& hooks = tableHooks().forTable(table);
  const auto session = auth::getCurrentSession(call.bearerToken);
  const auto rule = auth::ruleForMethod(table, method);
  std::optional<Json> row;
  if (api::isPlainObject(call.body)) row = call.body;
  if (!session) {
    const bool publicRead = method == "GET" && rule && rule->kind == auth::RulePart::Kind::Any;
    const bool anonymousCreate =
        method == "POST" && hooks.anonymousCreate != nullptr && row.has_value();
    if (!publicRead && !anonymousCreate) return auth::notSignedIn();
    if (anonymousCreate) {
      if (auto refusal = hooks.anonymousCreate(*row)) return std::move(*refusal);
    }
  } else if (!rule || !auth::permits(*session, *rule)) {
    return auth::refused();
  }

  if (method == "GET") return readTable(table);

  store::WriteSequence sequence;
  ApiResponse response;
  if (method == "POST") {
    response = createRow(sequence.store(), table, hooks, row);
  } else if (method == "PUT") {
    response = replaceRow(sequence.store(), table, hooks, row, session);
  } else if (method == "DELETE") {
    response = removeRow(sequence.store(), table, call.query, session);
  } else {
    response = errorResponse(405, "Method not allowed.");
  }
  sequence.commit();
  return response;
}

}  // namespace velmora::backend
