/*
 * Answers GET requests for the salon's figures and lists with JSON text put together by hand.
 * handleFigures settles the action, the method, the session's right to every table behind the
 * action and then the query's parameters, before it reads figures and hands them to a writer.
 * Lists whose ids come from the figures and whose rows come from the store go through settledText,
 * which reads again when a table's version moves in between. The append helpers share the one
 * string being built and look at its last character to place commas, so an object's '{' must be
 * written before its first member.
 */
#include "core/figures/figures_routes.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/api/row_text.hpp"
#include "core/auth/access.hpp"
#include "core/auth/gate.hpp"
#include "core/figures/figures_collation.hpp"
#include "core/figures/figures_days.hpp"
#include "core/figures/figures_ledger.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/store/record_store.hpp"
#include "core/util/json.hpp"

namespace velmora::figures {
namespace {

using api::ApiResponse;
using api::errorResponse;

// The tables every figure is drawn from, the one the confirmation list is, the one the Billing
// and Payments pages read, the two the Staff page's work is, the Expenses page's and the WhatsApp
// log page's.
constexpr std::array<std::string_view, 3> kSourceTables = {APPOINTMENTS_TABLE, BILLS_TABLE,
                                                           EXPENSES_TABLE};
constexpr std::array<std::string_view, 1> kListTables = {APPOINTMENTS_TABLE};
constexpr std::array<std::string_view, 1> kBillTables = {BILLS_TABLE};
constexpr std::array<std::string_view, 2> kStaffTables = {APPOINTMENTS_TABLE, BILLS_TABLE};
constexpr std::array<std::string_view, 1> kExpenseTables = {EXPENSES_TABLE};
constexpr std::array<std::string_view, 1> kMessageTables = {WHATSAPP_LOG_TABLE};
// The Customers page's list, and one customer's history.
constexpr std::array<std::string_view, 3> kCustomerTables = {CUSTOMERS_TABLE, APPOINTMENTS_TABLE,
                                                             BILLS_TABLE};
constexpr std::array<std::string_view, 2> kHistoryTables = {APPOINTMENTS_TABLE, BILLS_TABLE};

// A name not listed here is answered with 404. A new action needs its name here, its tables in
// sourcesOf and its own branch in handleFigures: without the last two it would be checked against
// the three source tables and answered as "revenue".
constexpr std::array<std::string_view, 14> kActions = {
    "dashboard", "revenue",  "bookings",  "day-bookings", "bills",    "payments",    "bill-number",
    "staff",     "expenses", "customers", "customer",     "messages", "message-ids", "last-visits"};

// The tables the answers of an action are drawn from.
std::span<const std::string_view> sourcesOf(std::string_view action) {
  if (action == "bookings" || action == "day-bookings" || action == "last-visits") {
    return kListTables;
  }
  if (action == "bills" || action == "payments" || action == "bill-number") return kBillTables;
  if (action == "staff") return kStaffTables;
  if (action == "expenses") return kExpenseTables;
  if (action == "customers") return kCustomerTables;
  if (action == "customer") return kHistoryTables;
  if (action == "messages" || action == "message-ids") return kMessageTables;
  // Reached by "dashboard" and "revenue", which draw on all three tables.
  return kSourceTables;
}

constexpr std::size_t kDefaultCount = 100;
// A larger count is refused, not cut down: 500 passes and 501 gets a 400.
constexpr std::size_t kMostCount = 500;
// Times the list is read again when the appointments changed while it was read.
constexpr int kListReads = 3;
// The most days one reading of the days' appointments may cover.
constexpr int kMostBookingDays = 62;

// The refusal a read of one of `tables` would get, or nothing when the caller may read them all.
std::optional<ApiResponse> refusalOf(std::string_view bearerToken,
                                     std::span<const std::string_view> tables) {
  auto gate = auth::requireSession(bearerToken);
  if (auto* refusal = std::get_if<ApiResponse>(&gate)) return std::move(*refusal);
  const auto& session = std::get<auth::CurrentSession>(gate);
  // One table is enough to refuse the whole answer, and a table with no rule for GET is refused
  // just as one the session may not read.
  for (const auto table : tables) {
    const auto rule = auth::ruleForMethod(table, "GET");
    if (!rule || !auth::permits(session, *rule)) return auth::refused();
  }
  return std::nullopt;
}

std::optional<std::string> dayParam(const api::RouteCall& call, std::string_view name) {
  auto value = call.query.get(name);
  // A missing day and a malformed one both come back as nothing, so callers answer the two alike.
  if (!value || !isFiguresDay(*value)) return std::nullopt;
  return value;
}

// A month as the first seven characters of a valid day key.
std::optional<std::string> monthParam(const api::RouteCall& call, std::string_view name) {
  auto value = call.query.get(name);
  // The month is tested through its first day: "2024-05" is checked as "2024-05-01". The length is
  // checked first, so that what is returned is exactly the seven characters of a month.
  if (!value || value->size() != 7 || !isFiguresDay(*value + "-01")) return std::nullopt;
  return value;
}

// A whole number in digits from `least` to `most`, or `fallback` when the call names none. One
// too large to hold is held as the largest there is: past the end of any list.
std::optional<std::size_t> wholeParam(const api::RouteCall& call, std::string_view name,
                                      std::size_t fallback, std::size_t least,
                                      std::size_t most = std::numeric_limits<std::size_t>::max()) {
  const auto value = call.query.get(name);
  if (!value) return fallback;
  // Without this an empty value would pass the loop untouched and count as 0.
  if (value->empty()) return std::nullopt;
  constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();
  std::size_t number = 0;
  for (const char c : *value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::size_t>(c - '0');
    // The test comes before the multiplication, so the number never wraps round. If the largest
    // were 255, then after 25 a digit 5 gives 255, since 25 is not above (255 - 5) / 10 = 25,
    // while a digit 6 is held at 255, since 25 is above 24. Once at the largest, the number stays
    // there for each further digit.
    number = number > (kLargest - digit) / 10 ? kLargest : number * 10 + digit;
  }
  // A number held at the largest still passes when the caller gave no `most`, as for "from"; for
  // "count" it is above the limit and refused.
  if (number < least || number > most) return std::nullopt;
  return number;
}

// A key as JSON.stringify writes it: a first half of a surrogate pair that dayOf kept at its
// end (three WTF-8 bytes) as its escape.
void appendKey(std::string& out, std::string_view key) {
  const std::size_t n = key.size();
  // In valid UTF-8 the byte after 0xED is at most 0x9F, so 0xA0 or more marks half of a surrogate
  // pair. Only the last three bytes are looked at; any other key is written in the plain way
  // below.
  if (n >= 3 && static_cast<unsigned char>(key[n - 3]) == 0xED &&
      static_cast<unsigned char>(key[n - 2]) >= 0xA0) {
    // The lead byte gives the top four bits, 0xD, and the other two give six bits each: ED A0 BD
    // becomes 0xD000 | 0x20 << 6 | 0x3D, which is 0xD83D.
    const unsigned unit = 0xD000U | ((static_cast<unsigned char>(key[n - 2]) & 0x3FU) << 6) |
                          (static_cast<unsigned char>(key[n - 1]) & 0x3FU);
    util::appendJsonString(out, key.substr(0, n - 3));
    // Takes off the closing quote just written, so that the escape lands inside the same string;
    // the quote is put back after it.
    out.pop_back();
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    // Four hex digits, highest first: 0xD83D is written as d, 8, 3, d.
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xFU];
    out += '"';
    return;
  }
  util::appendJsonString(out, key);
}

void appendMember(std::string& out, std::string_view name) {
  // Just after '{' the object has no member yet, so no comma is due; after any finished value
  // there is one. `out` must not be empty here, since back() of an empty string is undefined.
  if (out.back() != '{') out += ',';
  util::appendJsonString(out, name);
  out += ':';
}

void appendNumberMember(std::string& out, std::string_view name, double value) {
  appendMember(out, name);
  util::appendJsonNumber(out, value);
}

void appendCountMember(std::string& out, std::string_view name, std::int64_t value) {
  // Counts share the writer of doubles, which hold whole numbers exactly up to 2^53.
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
    // A finished item ends in '}', so a '[' at the end means that this is the first. `each` has to
    // close whatever it opens, or this test and the braces go wrong; a list without items comes
    // out as [].
    if (out.back() != '[') out += ',';
    out += '{';
    each(item);
    out += '}';
  }
  out += ']';
}

ApiResponse textAnswer(std::string text) {
  ApiResponse response = api::okResponse(Json::object());
  // The text is already JSON, so it goes into the response as it is, moved and not parsed back
  // into a Json value.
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
  // The lambda writes to the same `out` on which appendObjectsMember has just put '{', so its
  // first member gets no comma. One point gives "series":[{"date":"2024-05-01","value":120}].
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

// The record's row as the table read answers it, from the text the store keeps for the data;
// false when the record is gone.
bool appendStoredRow(std::string& out, store::RecordStore& records, std::string_view table,
                     const std::string& id) {
  const auto record = records.get(table, id);
  // Nothing of the row has been written at this point, but the callers have already added commas
  // and opening brackets, so on false they give up the whole text.
  if (!record) return false;
  const std::string data = util::toJson(record->data);
  api::appendRow(out, {record->id, record->createdAt, data, record->updatedAt}, table);
  return true;
}

// {"index": .., "row": ..} of one listed record; false when the record is gone.
bool appendListedRow(std::string& out, store::RecordStore& records, std::string_view table,
                     std::int64_t index, const std::string& id) {
  out += '{';
  appendCountMember(out, "index", index);
  appendMember(out, "row");
  // On false `out` is left with an object begun and not closed, so it must be thrown away; both
  // windowText functions do so by answering nothing.
  if (!appendStoredRow(out, records, table, id)) return false;
  out += '}';
  return true;
}

// The window's entries, each booking with its record as the store holds it; nothing when a
// booking's record is gone.
std::optional<std::string> windowText(store::RecordStore& records, const BookingsWindow& list) {
  std::string out = "[";
  for (const auto& entry : list.window) {
    if (out.back() != '[') out += ',';
    // Day heads and bookings share one list. A head is written with its date alone, and only
    // bookings carry an index and a row.
    if (const auto* head = std::get_if<DayHead>(&entry)) {
      out += '{';
      appendTextMember(out, "head", head->date);
      out += '}';
      continue;
    }
    // What is not a head must be a booking: std::get throws on any other kind, so a third kind of
    // entry needs its own branch above this line.
    const auto& booking = std::get<ListedBooking>(entry);
    if (!appendListedRow(out, records, APPOINTMENTS_TABLE, booking.index, booking.id)) {
      return std::nullopt;
    }
  }
  out += ']';
  return out;
}

// The window's rows of `table`; nothing when a listed record is gone.
std::optional<std::string> windowText(store::RecordStore& records, std::string_view table,
                                      const std::vector<ListedRow>& window) {
  std::string out = "[";
  for (const auto& listed : window) {
    // The text starts as "[", so the first row finds that bracket and gets no comma, while the
    // later ones find the '}' of the row before.
    if (out.back() != '[') out += ',';
    if (!appendListedRow(out, records, table, listed.index, listed.id)) return std::nullopt;
  }
  out += ']';
  return out;
}

// What `readOnce` writes of the store, read at one version of `tables`, as a list's window is:
// a write in between, or a row gone (nothing written), sends the reading round again.
template <class ReadOnce>
std::string settledText(std::span<const std::string_view> tables, const char* changing,
                        const ReadOnce& readOnce) {
  for (int reads = 1;; ++reads) {
    const auto records = store::getStore();
    std::vector<std::string> versions;
    versions.reserve(tables.size());
    // The versions are taken before the reading and compared after it, so that a write that falls
    // between the two shows as a difference. Taken after the reading, they would hide it.
    for (const auto table : tables) versions.push_back(records->tableVersion(table));
    auto text = readOnce(*records);
    bool settled = true;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      // One table that moved is enough to make the reading unsettled; the tables after it are then
      // not asked.
      settled = settled && records->tableVersion(tables[i]) == versions[i];
    }
    // The first two readings count only if no version moved. The third is answered whenever it has
    // a text, even if a table moved meanwhile, so that steady writing cannot hold a request for
    // ever.
    if (text && (settled || reads == kListReads)) return std::move(*text);
    // Reached only when a row was gone in the last reading too, as there is then no whole text to
    // give.
    if (reads == kListReads) throw store::StoreError(changing);
  }
}

// A list's window with its rows, all read at one version of `table`. `read` answers the list,
// `windowOf` its window with the rows (nothing when a row is gone) and `head` writes the members
// before "from" and "window".
template <class Read, class WindowOf, class Head>
std::string listText(std::string_view table, const char* changing, std::size_t from,
                     const Read& read, const WindowOf& windowOf, const Head& head) {
  // settledText holds only a span of this array, which therefore has to live until that call
  // returns.
  const std::array<std::string_view, 1> tables = {table};
  return settledText(tables, changing,
                     [&](store::RecordStore& records) -> std::optional<std::string> {
                       // The list is read inside the callback, so each new reading gets fresh ids.
                       // Read once outside, a list naming a removed record would fail in every
                       // round.
                       const auto list = read();
                       const auto window = windowOf(records, list);
                       if (!window) return std::nullopt;
                       std::string out = "{";
                       head(out, list);
                       // This is the start the call asked for, not one cut to the length of the
                       // list. Above 2^53 it is rounded: the largest 64-bit value is written as
                       // the double 2^64.
                       appendNumberMember(out, "from", static_cast<double>(from));
                       appendMember(out, "window");
                       out += *window;
                       out += '}';
                       return out;
                     });
}

std::string bookingsText(std::string_view today, std::size_t from, std::size_t count) {
  // listText runs these lambdas before it returns, so they can hold `today`, `from` and `count` by
  // reference.
  return listText(
      APPOINTMENTS_TABLE, "The appointments kept changing while their list was read.", from,
      [&] { return currentBookings(today, from, count); },
      [](store::RecordStore& records, const BookingsWindow& list) {
        return windowText(records, list);
      },
      [&](std::string& out, const BookingsWindow& list) {
        appendTextMember(out, "today", today);
        appendCountMember(out, "bookings", list.bookings);
        appendCountMember(out, "entries", list.entries);
      });
}

std::string billsText(std::size_t from, std::size_t count) {
  return listText(
      BILLS_TABLE, "The bills kept changing while their list was read.", from,
      [&] { return currentBills(from, count); },
      [](store::RecordStore& records, const BillsWindow& list) {
        return windowText(records, BILLS_TABLE, list.window);
      },
      [](std::string& out, const BillsWindow& list) {
        appendCountMember(out, "bills", list.bills);
      });
}

// With the totals of the same reading as the window.
std::string expensesText(std::size_t from, std::size_t count) {
  return listText(
      EXPENSES_TABLE, "The expenses kept changing while their list was read.", from,
      [&] { return currentExpenses(from, count); },
      [](store::RecordStore& records, const ExpensesWindow& list) {
        return windowText(records, EXPENSES_TABLE, list.window);
      },
      [](std::string& out, const ExpensesWindow& list) {
        appendCountMember(out, "expenses", list.expenses);
        appendNumberMember(out, "total", list.total);
        // Categories come out in the order the list holds them; nothing is sorted or summed here.
        appendObjectsMember(out, "byCategory", list.byCategory, [&](const CategoryTotal& category) {
          appendTextMember(out, "category", category.category);
          appendNumberMember(out, "total", category.total);
        });
      });
}

std::string messagesText(std::size_t from, std::size_t count) {
  return listText(
      WHATSAPP_LOG_TABLE, "The WhatsApp log kept changing while it was read.", from,
      [&] { return currentMessages(from, count); },
      [](store::RecordStore& records, const MessagesWindow& list) {
        return windowText(records, WHATSAPP_LOG_TABLE, list.window);
      },
      [](std::string& out, const MessagesWindow& list) {
        appendCountMember(out, "messages", list.messages);
      });
}

// The ids come from one reading and need no rows from the store beside them, so this goes without
// settledText. With no ids the text is {"ids":[]}.
std::string messageIdsText(const std::vector<std::string>& ids) {
  std::string out = R"({"ids":[)";
  for (const auto& id : ids) {
    if (out.back() != '[') out += ',';
    util::appendJsonString(out, id);
  }
  out += "]}";
  return out;
}

std::string staffText(const StaffFigures& figures) {
  std::string out = "{";
  appendTextMember(out, "day", figures.day);
  appendTextMember(out, "month", figures.month);
  // The day's list and the month's hold the same kind of item, so one lambda writes both and their
  // members stay alike.
  const auto appendWork = [&](const StaffWork& work) {
    appendTextMember(out, "name", work.name);
    appendCountMember(out, "jobs", work.jobs);
    appendNumberMember(out, "revenue", work.revenue);
  };
  appendObjectsMember(out, "onDay", figures.onDay, appendWork);
  appendObjectsMember(out, "inMonth", figures.inMonth, appendWork);
  out += '}';
  return out;
}

std::string paymentsText(const PaymentFigures& figures) {
  std::string out = "{";
  appendTextMember(out, "today", figures.today);
  appendNumberMember(out, "collectedToday", figures.collectedToday);
  appendCountMember(out, "todaysBills", figures.todaysBills);
  appendNumberMember(out, "pendingDues", figures.pendingDues);
  appendCountMember(out, "dues", figures.dues);
  appendNumberMember(out, "weekCollections", figures.weekCollections);
  appendCountMember(out, "weekBills", figures.weekBills);
  appendCountMember(out, "bills", figures.bills);
  appendObjectsMember(out, "split", figures.split, [&](const MethodShare& share) {
    appendTextMember(out, "method", nameOf(share.method));
    appendNumberMember(out, "amount", share.amount);
    appendNumberMember(out, "share", share.share);
  });
  out += '}';
  return out;
}

// The Customers page's window; members a row has not are left out.
std::string customersText(const CustomersWindow& list, std::size_t from) {
  std::string out = "{";
  appendCountMember(out, "customers", list.customers);
  appendMember(out, "counts");
  // appendMember leaves the text ending in ':', so this nested object is opened and closed by
  // hand. Its '{' keeps a comma from the first count, and its '}' brings one before "matched".
  out += '{';
  appendCountMember(out, "all", list.counts.all);
  // The member is called "new" but the field `fresh`, as `new` is a keyword in C++.
  appendCountMember(out, "new", list.counts.fresh);
  appendCountMember(out, "returning", list.counts.returning);
  appendCountMember(out, "high-value", list.counts.highValue);
  out += '}';
  appendCountMember(out, "matched", list.matched);
  appendNumberMember(out, "from", static_cast<double>(from));
  const auto optional = [&](std::string_view name, const std::optional<std::string>& text) {
    // Only a missing value leaves the member out; text that is held but empty is still written, as
    // "".
    if (text) appendTextMember(out, name, *text);
  };
  appendObjectsMember(out, "window", list.window, [&](const ListedCustomer& listed) {
    appendCountMember(out, "index", listed.index);
    appendMember(out, "row");
    // The row's fields come with the list itself and not from the store, so there is no second
    // reading to keep in step with the first.
    const CustomerDraft& row = listed.row;
    out += '{';
    appendTextMember(out, "customerId", listed.customerId);
    optional("recordId", row.recordId);
    appendTextMember(out, "name", row.name);
    optional("mobile", row.mobile);
    optional("district", row.district);
    optional("village", row.village);
    appendCountMember(out, "visits", row.visits);
    appendNumberMember(out, "totalSpend", row.totalSpend);
    optional("lastVisit", row.lastVisit);
    out += '}';
  });
  out += '}';
  return out;
}

// The Customers page's query; nothing when a part of it is not valid.
std::optional<CustomerQuery> customerQueryOf(const api::RouteCall& call) {
  const auto from = wholeParam(call, "from", 0, 0);
  const auto count = wholeParam(call, "count", kDefaultCount, 1, kMostCount);
  // A call without a segment gets "all", while a name that segmentNamed does not know makes the
  // whole query invalid.
  const auto segment = segmentNamed(call.query.get("segment").value_or("all"));
  auto locale = call.query.get("locale");
  // The locale may be missing, but one that is given must be a valid tag. All parts are tested
  // together, so the caller cannot tell which of them was wrong.
  if (!from || !count || !segment || (locale && !isLocaleTag(*locale))) return std::nullopt;
  // The values go in by position, so this order has to match CustomerQuery. A call with only
  // from=20 gives an empty locale, the segment "all", an empty search, 20 and 100.
  return CustomerQuery{locale.value_or(""), *segment, call.query.get("search").value_or(""), *from,
                       *count};
}

// The rows of `ids` in `table` as the table read writes them; nothing when one is gone.
std::optional<std::string> rowsText(store::RecordStore& records, std::string_view table,
                                    const std::vector<std::string>& ids) {
  std::string out = "[";
  for (const auto& id : ids) {
    if (out.back() != '[') out += ',';
    // Rows keep the order of `ids` and carry no index. One that is gone drops the whole text, so
    // that settledText reads again and does not answer with a gap.
    if (!appendStoredRow(out, records, table, id)) return std::nullopt;
  }
  out += ']';
  return out;
}

// The Offers page's audiences: each mobile's last visit.
std::string lastVisitsText(const std::vector<LastVisit>& visits) {
  std::string out = "{";
  // Drawn from the figures alone, without rows from the store, so one reading does.
  appendObjectsMember(out, "visits", visits, [&](const LastVisit& visit) {
    appendTextMember(out, "mobile", visit.mobile);
    appendTextMember(out, "last", visit.last);
    appendTextMember(out, "name", visit.name);
  });
  out += '}';
  return out;
}

// One mobile's appointments and bills.
std::string historyText(const std::string& mobile) {
  // Both tables are watched, as a write to either can change which ids belong to the history or
  // what their rows say. The ids are asked for inside the callback, so a new round starts from the
  // tables as they are then.
  return settledText(kHistoryTables, "The customers kept changing while their history was read.",
                     [&](store::RecordStore& records) -> std::optional<std::string> {
                       const auto history = currentCustomerHistory(mobile);
                       const auto appointments =
                           rowsText(records, APPOINTMENTS_TABLE, history.appointments);
                       const auto bills = rowsText(records, BILLS_TABLE, history.bills);
                       // A row gone from either table spoils the whole answer; appointments are
                       // not sent without their bills.
                       if (!appointments || !bills) return std::nullopt;
                       std::string out = "{";
                       appendTextMember(out, "mobile", mobile);
                       appendMember(out, "appointments");
                       out += *appointments;
                       appendMember(out, "bills");
                       out += *bills;
                       out += '}';
                       return out;
                     });
}

// The appointments of the days from `from` to `to`.
std::string dayBookingsText(const std::string& from, const std::string& to) {
  return settledText(kListTables, "The appointments kept changing while their days were read.",
                     [&](store::RecordStore& records) -> std::optional<std::string> {
                       // The ids are asked for again in each round, so a booking removed after the
                       // first reading is no longer looked for in the second.
                       const auto appointments =
                           rowsText(records, APPOINTMENTS_TABLE, currentDayBookings(from, to));
                       if (!appointments) return std::nullopt;
                       std::string out = "{";
                       appendTextMember(out, "from", from);
                       appendTextMember(out, "to", to);
                       appendMember(out, "appointments");
                       out += *appointments;
                       out += '}';
                       return out;
                     });
}

// Four ASCII digits, as the page's /^\d{4}$/ takes a year.
std::optional<std::string> yearParam(const api::RouteCall& call) {
  auto value = call.query.get("year");
  // The size counts bytes and each byte must be a digit, so "2024" and "0000" pass, while "+202"
  // and "24" do not.
  if (!value || value->size() != 4 ||
      !std::ranges::all_of(*value, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return value;
}

std::string billNumberText(const std::string& year) {
  // The store's number is passed on as it is, with nothing added for a next bill. It is a single
  // call, so there is no second reading to match it with.
  const auto highest = store::getStore()->highestRunningNumber(BILLS_TABLE, "billNumber", year);
  std::string out = "{";
  appendTextMember(out, "year", year);
  appendCountMember(out, "highest", highest);
  out += '}';
  return out;
}

}  // namespace

ApiResponse handleFigures(const api::RouteCall& call) {
  // A call without an action becomes the empty name, which is not in kActions, and so gets a 404.
  const auto action = call.action.value_or("");
  if (std::ranges::find(kActions, action) == kActions.end()) {
    return errorResponse(404, "Not found.");
  }
  if (call.method != "GET") return errorResponse(405, "Method not allowed.");
  // Access is settled before any parameter is looked at, so a refused caller gets the refusal even
  // when the query is malformed too. This is the only check of access here: a branch below that
  // reads a table sourcesOf does not name for its action would answer from it unchecked.
  if (auto refusal = refusalOf(call.bearerToken, sourcesOf(action))) return std::move(*refusal);

  if (action == "bookings") {
    const auto today = dayParam(call, "today");
    if (!today) return errorResponse(400, BAD_DAY_SENTENCE);
    const auto from = wholeParam(call, "from", 0, 0);
    // A missing count means 100. Both 0 and 501 are out of range and get a 400.
    const auto count = wholeParam(call, "count", kDefaultCount, 1, kMostCount);
    if (!from || !count) return errorResponse(400, BAD_PART_SENTENCE);
    return textAnswer(bookingsText(*today, *from, *count));
  }
  if (action == "day-bookings") {
    const auto from = dayParam(call, "from");
    const auto to = dayParam(call, "to");
    // Day keys start with the year and have a fixed width, so comparing them as text compares the
    // dates. Both ends count towards the 62 days, hence the minus one: from 2024-01-01 the last
    // day allowed is 2024-03-02, 61 days on.
    if (!from || !to || *to < *from || addDays(*from, kMostBookingDays - 1) < *to) {
      return errorResponse(400, BAD_DAY_SENTENCE);
    }
    return textAnswer(dayBookingsText(*from, *to));
  }
  if (action == "bills") {
    const auto from = wholeParam(call, "from", 0, 0);
    const auto count = wholeParam(call, "count", kDefaultCount, 1, kMostCount);
    if (!from || !count) return errorResponse(400, BAD_PART_SENTENCE);
    return textAnswer(billsText(*from, *count));
  }
  if (action == "expenses") {
    const auto from = wholeParam(call, "from", 0, 0);
    const auto count = wholeParam(call, "count", kDefaultCount, 1, kMostCount);
    if (!from || !count) return errorResponse(400, BAD_PART_SENTENCE);
    return textAnswer(expensesText(*from, *count));
  }
  if (action == "messages") {
    // `from` has no upper limit, so a start past the end is not an error: newestFirst gives no
    // rows for it and the window is [].
    const auto from = wholeParam(call, "from", 0, 0);
    const auto count = wholeParam(call, "count", kDefaultCount, 1, kMostCount);
    if (!from || !count) return errorResponse(400, BAD_PART_SENTENCE);
    return textAnswer(messagesText(*from, *count));
  }
  if (action == "message-ids") return textAnswer(messageIdsText(currentMessageIds()));
  if (action == "last-visits") return textAnswer(lastVisitsText(currentLastVisits()));
  if (action == "staff") {
    // The day and the month are checked separately and not against each other, so the day
    // 2024-05-31 may come with the month 2024-06.
    const auto day = dayParam(call, "day");
    const auto month = monthParam(call, "month");
    if (!day || !month) return errorResponse(400, BAD_DAY_SENTENCE);
    return textAnswer(staffText(currentStaff(*day, *month)));
  }
  if (action == "payments") {
    const auto today = dayParam(call, "today");
    if (!today) return errorResponse(400, BAD_DAY_SENTENCE);
    return textAnswer(paymentsText(currentPayments(*today)));
  }
  if (action == "bill-number") {
    const auto year = yearParam(call);
    if (!year) return errorResponse(400, BAD_YEAR_SENTENCE);
    return textAnswer(billNumberText(*year));
  }
  if (action == "customers") {
    const auto query = customerQueryOf(call);
    if (!query) return errorResponse(400, BAD_PART_SENTENCE);
    // `from` is handed over beside the window because customersText writes it back to the caller,
    // and it comes from the same query the window was read with.
    return textAnswer(customersText(currentCustomersWindow(*query), query->from));
  }
  if (action == "customer") {
    // Any text, the empty one too: customers without a mobile have a history of their own.
    const auto mobile = call.query.get("mobile");
    if (!mobile) return errorResponse(400, BAD_CUSTOMER_SENTENCE);
    return textAnswer(historyText(*mobile));
  }
  if (action == "dashboard") {
    const auto today = dayParam(call, "today");
    if (!today) return errorResponse(400, BAD_DAY_SENTENCE);
    return textAnswer(dashboardText(currentDashboard(*today)));
  }
  // Only "revenue" is left by now: names not in kActions were turned away at the top, and each
  // other action has returned from its own branch.
  const auto from = dayParam(call, "from");
  const auto to = dayParam(call, "to");
  if (!from || !to) return errorResponse(400, BAD_DAY_SENTENCE);
  return textAnswer(revenueText(currentRevenue(*from, *to)));
}

}  // namespace velmora::figures
