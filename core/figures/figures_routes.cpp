#include "core/figures/figures_routes.hpp"

#include <array>
#include <optional>
#include <string>

#include "core/auth/access.hpp"
#include "core/auth/gate.hpp"
#include "core/figures/figures_days.hpp"
#include "core/figures/figures_ledger.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/util/json.hpp"

namespace velmora::figures {
namespace {

using api::ApiResponse;
using api::errorResponse;

// The tables every figure is drawn from.
constexpr std::array<std::string_view, 3> kSourceTables = {APPOINTMENTS_TABLE, BILLS_TABLE,
                                                           EXPENSES_TABLE};

// The refusal a read of one of the source tables would get, or nothing when the caller may read
// them all.
std::optional<ApiResponse> refusalOf(std::string_view bearerToken) {
  const auto session = auth::getCurrentSession(bearerToken);
  if (!session) return auth::notSignedIn();
  const auto role = auth::roleOf(*session);
  const auto permissions = auth::loadPermissions();
  for (const auto table : kSourceTables) {
    const auto rule = auth::ruleForMethod(table, "GET");
    if (!rule || !auth::ruleAllows(*rule, role, permissions)) return auth::refused();
  }
  return std::nullopt;
}

std::optional<std::string> dayParam(const api::RouteCall& call, std::string_view name) {
  auto value = call.query.get(name);
  if (!value || !isFiguresDay(*value)) return std::nullopt;
  return value;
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

}  // namespace

ApiResponse handleFigures(const api::RouteCall& call) {
  const auto action = call.action.value_or("");
  if (action != "dashboard" && action != "revenue") return errorResponse(404, "Not found.");
  if (call.method != "GET") return errorResponse(405, "Method not allowed.");
  if (auto refusal = refusalOf(call.bearerToken)) return std::move(*refusal);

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
