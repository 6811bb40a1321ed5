#include "core/backend/data_routes.hpp"

#include <string>
#include <vector>

#include "core/api/body_fields.hpp"
#include "core/api/row_text.hpp"
#include "core/api/table_hooks.hpp"
#include "core/auth/access.hpp"
#include "core/auth/gate.hpp"
#include "core/backend/audit_log.hpp"
#include "core/backend/route_table.hpp"
#include "core/backend/shared_lists.hpp"
#include "core/store/row_limits.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"
#include "core/util/utf16.hpp"

namespace velmora::backend {
namespace {

using api::ApiResponse;
using api::appendRow;
using api::errorResponse;
using api::okResponse;
using api::rowOf;
using api::TableHooks;
using store::RecordStore;
using store::StoredRecord;

constexpr std::string_view kSingletonId = "singleton";

// The rows go straight from the store's reading into the answer, so that no row is copied twice,
// in pieces, so that no growing string holds the text twice. Answers the table's version that
// the rows belong to.
std::string listText(store::RecordStore& store, std::string_view table, api::AnswerText& out) {
  constexpr std::string_view kHead = R"({"rows":[)";
  out.clear();
  out.tail() += kHead;
  bool first = true;
  std::string version = store.eachTextAtVersion(
      table,
      [&](const store::RecordTextView& record) {
        std::string& piece = out.tail();
        if (!first) piece += ',';
        first = false;
        appendRow(piece, record, table);
      },
      [&] {
        out.clear();
        out.tail() += kHead;
        first = true;
      });
  out.tail() += "]}";
  return version;
}

// {"changed":[rows as the list writes them],"removed":[ids]}
std::string changesText(const store::TableChanges& changes, std::string_view table) {
  std::string out = R"({"changed":[)";
  for (std::size_t i = 0; i < changes.changed.size(); ++i) {
    if (i > 0) out += ',';
    const auto& record = changes.changed[i];
    appendRow(out, {record.id, record.createdAt, record.data, record.updatedAt}, table);
  }
  out += R"(],"removed":[)";
  for (std::size_t i = 0; i < changes.removed.size(); ++i) {
    if (i > 0) out += ',';
    util::appendJsonString(out, changes.removed[i]);
  }
  out += "]}";
  return out;
}

std::string etagOf(std::string_view version) { return "\"" + std::string(version) + "\""; }

// If-None-Match: a list of tags, weak or strong, or "*"; compared weakly, as for a GET.
bool matchesEtag(std::string_view header, std::string_view etag) {
  while (!header.empty()) {
    const auto comma = header.find(',');
    auto tag = util::webTrim(header.substr(0, comma));
    if (tag == "*") return true;
    if (std::string_view(tag).starts_with("W/")) tag.erase(0, 2);
    if (tag == etag) return true;
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  return false;
}

// Whether the compact text of the body, parsed, is surely no longer than the body as sent, in
// UTF-16 units, and that no longer than `limit`. Writing a parsed text compactly only drops or
// shortens, but for a number in exponent form, which JSON.stringify may write out in full ("1e5"
// is "100000"); a digit before an "e" anywhere sends the body to the full measure.
bool fitsAsSent(std::string_view bodyText, std::size_t limit) {
  // UTF-16 never has more units than UTF-8 has bytes.
  if (bodyText.empty() || bodyText.size() > limit) return false;
  for (std::size_t i = 1; i < bodyText.size(); ++i) {
    const char c = bodyText[i];
    const char before = bodyText[i - 1];
    if ((c == 'e' || c == 'E') && before >= '0' && before <= '9') return false;
  }
  return true;
}

// Whether the JSON text of `value` (the body, or the body without its id) is longer than the
// table allows, measured as the page measures it. When the measure writes that text, it is left
// in `written` for the caller to use.
bool isTooLarge(std::string_view table, const Json& value, std::string_view bodyText,
                bool withoutId, std::optional<std::string>* written = nullptr) {
  const std::size_t limit = store::rowLimitFor(table);
  if (util::hasLoneSurrogate(bodyText)) {
    if (auto marked = util::parseJsonMarked(bodyText); marked && marked->value.is_object()) {
      if (withoutId) marked->value.erase("id");
      return util::pageJsonLength(marked->value, marked->marker) > limit;
    }
  }
  if (fitsAsSent(bodyText, limit)) return false;
  std::string text = util::toJson(value);
  // UTF-16 never has more units than UTF-8 has bytes.
  const bool tooLarge = text.size() > limit && util::utf16Length(text) > limit;
  if (written != nullptr) *written = std::move(text);
  return tooLarge;
}

// {"row":<the row>}, written from the data's stored text as a list writes its rows.
std::string rowAnswer(std::string_view id, std::string_view data, std::string_view table) {
  std::string out = R"({"row":)";
  appendRow(out, {id, {}, data, {}}, table);
  out += '}';
  return out;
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

// `changedSince`, a version the reader holds: when the store can tell the changes since, the
// answer is those changes instead of the whole table.
ApiResponse readTable(std::string_view table, std::string_view ifNoneMatch,
                      const std::optional<std::string>& changedSince) {
  auto store = store::getStore();
  const std::string version = store->tableVersion(table);
  const std::string etag = etagOf(version);
  ApiResponse response;
  if ((!ifNoneMatch.empty() && matchesEtag(ifNoneMatch, etag)) ||
      (changedSince && etagOf(*changedSince) == etag)) {
    response.status = 304;
    response.etag = etag;
    return response;
  }
  if (auth::isSingletonTable(table)) {
    const auto record = store->get(table, kSingletonId);
    response = okResponse(Json{{"row", record ? record->data : Json::object()}});
    response.etag = etag;
    return response;
  }
  response = okResponse(Json::object());
  if (changedSince) {
    if (const auto changes = store->changesSince(table, *changedSince)) {
      response.text = changesText(*changes, table);
      response.etag = etagOf(changes->version);
      return response;
    }
  }
  // Parallel readers (a gallery of photos opened on several screens) share one text.
  auto list = sharedList(table, version,
                         [&](api::AnswerText& text) { return listText(*store, table, text); });
  response.etag = etagOf(list.version);
  response.sharedText = std::move(list.text);
  return response;
}

// The rows as a caller without a session may see them. Its tag differs from the full answer's,
// so a cache never hands one for the other after signing in or out.
ApiResponse readPublicRows(std::string_view table, const TableHooks& hooks,
                           std::string_view ifNoneMatch) {
  auto store = store::getStore();
  const std::string etag = "\"" + store->tableVersion(table) + "-public\"";
  ApiResponse response;
  if (!ifNoneMatch.empty() && matchesEtag(ifNoneMatch, etag)) {
    response.status = 304;
  } else {
    Json rows = Json::array();
    for (const auto& record : store->all(table)) rows.push_back(hooks.anonymousRead(record));
    response = okResponse(Json{{"rows", std::move(rows)}});
  }
  response.etag = etag;
  return response;
}

ApiResponse createRow(RecordStore& store, std::string_view table, const TableHooks& hooks,
                      const std::optional<Json>& body, std::string_view bodyText, bool anonymous) {
  if (auth::isSingletonTable(table))
    return errorResponse(405, "Cannot POST to a singleton resource.");
  if (!body) return noObjectBody();
  auto row = splitRow(*body);
  if (!row) return badRowId();
  // The row's text is written once: for the store, and again read from it for the answer.
  std::optional<std::string> text;
  if (isTooLarge(table, row->data, bodyText, true, &text)) return rowTooLarge();
  if (anonymous && hooks.anonymousStore != nullptr) {
    if (auto refusal = hooks.anonymousStore(store, row->id, row->data)) return std::move(*refusal);
  }
  if (store.get(table, row->id)) return errorResponse(409, "A row with that id already exists.");
  if (hooks.refuseCreate != nullptr) {
    if (auto refusal = hooks.refuseCreate(store, row->data, !anonymous)) {
      return std::move(*refusal);
    }
  }
  if (hooks.beforeCreate) {
    hooks.beforeCreate(store, row->data);
    text.reset();
  }
  if (!text) text = util::toJson(row->data);
  const std::string now = util::nowIso();
  ApiResponse response = okResponse(Json::object());
  response.text = rowAnswer(row->id, *text, table);
  store.putText(table, StoredRecord{row->id, std::move(row->data), now, now}, *text);
  return response;
}

ApiResponse replaceRow(RecordStore& store, std::string_view table, const TableHooks& hooks,
                       const std::optional<Json>& body, std::string_view bodyText,
                       const std::optional<auth::CurrentSession>& session) {
  if (!body) return noObjectBody();
  const std::string now = util::nowIso();
  if (auth::isSingletonTable(table)) {
    if (isTooLarge(table, *body, bodyText, false)) return rowTooLarge();
    const auto stored = store.get(table, kSingletonId);
    store.put(table, StoredRecord{std::string(kSingletonId), *body,
                                  stored ? stored->createdAt : now, now});
    return okResponse(Json{{"row", *body}});
  }
  auto row = splitRow(*body);
  if (!row) return badRowId();
  if (isTooLarge(table, row->data, bodyText, true)) return rowTooLarge();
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
  std::string_view bodyText = call.bodyText;
  if (!session && method == "GET" && hooks.anonymousRead != nullptr) {
    return readPublicRows(table, hooks, call.ifNoneMatch);
  }
  if (!session) {
    const bool publicRead = method == "GET" && rule && rule->kind == auth::RulePart::Kind::Any;
    const bool anonymousCreate =
        method == "POST" && hooks.anonymousCreate != nullptr && row.has_value();
    if (!publicRead && !anonymousCreate) return auth::notSignedIn();
    if (anonymousCreate) {
      if (auto refusal = hooks.anonymousCreate(*row)) return std::move(*refusal);
      // The hook made a row of its own, which the text as sent no longer describes.
      bodyText = {};
    }
  } else if (!rule || !auth::permits(*session, *rule)) {
    return auth::refused();
  }

  if (method == "GET") {
    // Callers without a session read the table whole, as before.
    return readTable(table, call.ifNoneMatch,
                     session ? call.query.get("changedSince") : std::nullopt);
  }

  store::WriteSequence sequence;
  ApiResponse response;
  if (method == "POST") {
    response = createRow(sequence.store(), table, hooks, row, bodyText, !session);
  } else if (method == "PUT") {
    response = replaceRow(sequence.store(), table, hooks, row, bodyText, session);
  } else if (method == "DELETE") {
    response = removeRow(sequence.store(), table, call.query, session);
  } else {
    response = errorResponse(405, "Method not allowed.");
  }
  sequence.commit();
  return response;
}

}  // namespace velmora::backend
