#include "core/figures/figures_routes.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "core/api/row_text.hpp"
#include "core/auth/access.hpp"
#include "core/auth/gate.hpp"
#include "core/figures/figures_days.hpp"
#include "core/figures/figures_ledger.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/store/record_store.hpp"
#include "core/util/json.hpp"

namespace velmora::figures {
namespace {

using api::ApiResponse;
using api::errorResponse;

// The tables every figure is drawn from, and the one the list is.
constexpr std::array<std::string_view, 3> kSourceTables = {APPOINTMENTS_TABLE, BILLS_TABLE,
                                                           EXPENSES_TABLE};
constexpr std::array<std::string_view, 1> kListTables = {APPOINTMENTS_TABLE};

// The tables the answers of an action are drawn from.
std::span<const std::string_view> sourcesOf(std::string_view action) {
  if (action == "bookings") return kListTables;
  return kSourceTables;
}

constexpr std::size_t kDefaultCount = 100;
constexpr std::size_t kMostCount = 500;
// Times the list is read again when the appointments changed while it was read.
constexpr int kListReads = 3;

// The refusal a read of one of `tables` would get, or nothing when the caller may read them all.
std::optional<ApiResponse> refusalOf(std::string_view bearerToken,
                                     std::span<const std::string_view> tables) {
  auto gate = auth::requireSession(bearerToken);
  if (auto* refusal = std::get_if<ApiResponse>(&gate)) return std::move(*refusal);
  const auto& session = std::get<auth::CurrentSession>(gate);
  for (const auto table : tables) {
    const auto rule = auth::ruleForMethod(table, "GET");
    if (!rule || !auth::permits(session, *rule)) return auth::refused();
  }
  return std::nullopt;
}

std::optional<std::string> dayParam(const api::RouteCall& call, std::string_view name) {
  auto value = call.query.get(name);
  if (!value || !isFiguresDay(*value)) return std::nullopt;
  return value;
}

// A whole number in digits from `least` to `most`, or `fallback` when the call names none. One
// too large to hold is held as the largest there is: past the end of any list.
std::optional<std::size_t> wholeParam(const api::RouteCall& call, std::string_view name,
                                      std::size_t fallback, std::size_t least,
                                      std::size_t most = std::numeric_limits<std::size_t>::max()) {
  const auto value = call.query.get(name);
  if (!value) return fallback;
  if (value->empty()) return std::nullopt;
  constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();
  std::size_t number = 0;
  for (const char c : *value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::size_t>(c - '0');
    number = number > (kLargest - digit) / 10 ? kLargest : number * 10 + digit;
  }
  if (number < least || number > most) return std::nullopt;
  return number;
}

// A key as JSON.stringify writes it: a first half of a surrogate pair that dayOf kept at its
// end (three WTF-8 bytes) as its escape.
void appendKey(std::string& out, std::string_view key) {
  const std::size_t n = key.size();
  if (n >= 3 && static_cast<unsigned char>(key[n - 3]) == 0xED &&
      static_cast<unsigned char>(key[n - 2]) >= 0xA0) {
    const unsigned unit = 0xD000U | ((static_cast<unsigned char>(key[n - 2]) & 0x3FU) << 6) |
                          (static_cast<unsigned char>(key[n - 1]) & 0x3FU);
    util::appendJsonString(out, key.substr(0, n - 3));
    out.pop_back();
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xFU];
    out += '"';
    return;
  }
  util::appendJsonString(out, key);
}

void appendMember(std::string& out, std::string_view name) {
  if (out.back() != '{') out += ',';
  util::appendJsonString(out, name);
  out += ':';
}

void appendNumberMember(std::string& out, std::string_view name, double value) {
  appendMember(out, name);
  util::appendJsonNumber(out, value);
}

void appendCountMember(std::string& out, std::string_view name, std::int64_t value) {
  appendNumberMember(out, name, static_cast<double>(value));
}

void appendTextMember(std::string& out, std::string_view name, std::string_view value) {
  appendMember(out, name);
  appendKey(out, value);
}

// A member holding one object per item, each written by `each` between its braces.
template <typename Items, typename Each>
void appendObjectsMember(std::string& out, std::string_view name, const Items& items, Each each) {
  appendMember(out, name);
  out += '[';
  for (const auto& item : items) {
    if (out.back() != '[') out += ',';
    out += '{';
    each(item);
    out += '}';
  }
  out += ']';
}

ApiResponse textAnswer(std::string text) {
  ApiResponse response = api::okResponse(Json::object());
  response.text = std::move(text);
  return response;
}

std::string dashboardText(const DashboardFigures& figures) {
  std::string out = "{";
  appendTextMember(out, "today", figures.today);
  appendNumberMember(out, "todayRevenue", figures.todayRevenue);
  appendNumberMember(out, "weekRevenue", figures.weekRevenue);
  appendNumberMember(out, "monthRevenue", figures.monthRevenue);
  appendCountMember(out, "todayAppointments", figures.todayAppointments);
  appendCountMember(out, "completedAppointments", figures.completedAppointments);
  appendCountMember(out, "pendingAppointments", figures.pendingAppointments);
  appendCountMember(out, "customers", figures.customers);
  appendNumberMember(out, "todayExpenses", figures.todayExpenses);
  appendObjectsMember(out, "series", figures.series, [&](const SeriesPoint& point) {
    appendTextMember(out, "date", point.date);
    appendNumberMember(out, "value", point.value);
  });
  appendObjectsMember(out, "bookingsByStylist", figures.bookingsByStylist,
                      [&](const StylistBookings& stylist) {
                        appendTextMember(out, "name", stylist.name);
                        appendCountMember(out, "bookings", stylist.bookings);
                      });
  out += '}';
  return out;
}

std::string revenueText(const RevenueFigures& figures) {
  std::string out = "{";
  appendTextMember(out, "from", figures.from);
  appendTextMember(out, "to", figures.to);
  appendNumberMember(out, "totalRevenue", figures.totalRevenue);
  appendNumberMember(out, "totalExpenses", figures.totalExpenses);
  appendCountMember(out, "billCount", figures.billCount);
  appendNumberMember(out, "paidAmount", figures.paidAmount);
  appendNumberMember(out, "pendingAmount", figures.pendingAmount);
  appendNumberMember(out, "discountAmount", figures.discountAmount);
  appendObjectsMember(out, "days", figures.days, [&](const DayAmount& day) {
    appendTextMember(out, "day", day.day);
    appendNumberMember(out, "amount", day.amount);
  });
  out += '}';
  return out;
}

// The window's entries, each booking with its record as the store holds it; nothing when a
// booking's record is gone.
std::optional<std::string> windowText(store::RecordStore& records, const BookingsWindow& list) {
  std::string out = "[";
  for (const auto& entry : list.window) {
    if (out.back() != '[') out += ',';
    if (const auto* head = std::get_if<DayHead>(&entry)) {
      out += '{';
      appendTextMember(out, "head", head->date);
      out += '}';
      continue;
    }
    const auto& booking = std::get<ListedBooking>(entry);
    const auto record = records.get(APPOINTMENTS_TABLE, booking.id);
    if (!record) return std::nullopt;
    out += '{';
    appendCountMember(out, "index", booking.index);
    appendMember(out, "row");
    // The same row the table read answers, from the text the store keeps for the data.
    const std::string data = util::toJson(record->data);
    api::appendRow(out, {record->id, record->createdAt, data, record->updatedAt},
                   APPOINTMENTS_TABLE);
    out += '}';
  }
  out += ']';
  return out;
}

// The list's window with its rows, all read at one version of appointments: a write in between
// sends the reading round again.
std::string bookingsText(std::string_view today, std::size_t from, std::size_t count) {
  for (int reads = 1;; ++reads) {
    const auto records = store::getStore();
    const std::string version = records->tableVersion(APPOINTMENTS_TABLE);
    const auto list = currentBookings(today, from, count);
    auto window = windowText(*records, list);
    const bool settled = records->tableVersion(APPOINTMENTS_TABLE) == version;
    if (window && (settled || reads == kListReads)) {
      std::string out = "{";
      appendTextMember(out, "today", today);
      appendCountMember(out, "bookings", list.bookings);
      appendCountMember(out, "entries", list.entries);
      appendNumberMember(out, "from", static_cast<double>(from));
      appendMember(out, "window");
      out += *window;
      out += '}';
      return out;
    }
    if (reads == kListReads) {
      throw store::StoreError("The appointments kept changing while their list was read.");
    }
  }
}

}  // namespace

ApiResponse handleFigures(const api::RouteCall& call) {
  const auto action = call.action.value_or("");
  if (action != "dashboard" && action != "revenue" && action != "bookings") {
    return errorResponse(404, "Not found.");
  }
  if (call.method != "GET") return errorResponse(405, "Method not allowed.");
  if (auto refusal = refusalOf(call.bearerToken, sourcesOf(action))) return std::move(*refusal);

  if (action == "bookings") {
    const auto today = dayParam(call, "today");
    if (!today) return errorResponse(400, BAD_DAY_SENTENCE);
    const auto from = wholeParam(call, "from", 0, 0);
    const auto count = wholeParam(call, "count", kDefaultCount, 1, kMostCount);
    if (!from || !count) return errorResponse(400, BAD_PART_SENTENCE);
    return textAnswer(bookingsText(*today, *from, *count));
  }
  if (action == "dashboard") {
    const auto today = dayParam(call, "today");
    if (!today) return errorResponse(400, BAD_DAY_SENTENCE);
    return textAnswer(dashboardText(currentDashboard(*today)));
  }
  const auto from = dayParam(call, "from");
  const auto to = dayParam(call, "to");
  if (!from || !to) return errorResponse(400, BAD_DAY_SENTENCE);
  return textAnswer(revenueText(currentRevenue(*from, *to)));
}

}  // namespace velmora::figures
