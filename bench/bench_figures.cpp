// The figures ledger (core/figures) on the SQLite store of a busy salon: 1 and 10 years of
// 9,000 appointments, 11,800 bills, 480 expenses, 600 customer records and 2,000 WhatsApp log
// entries a year (10 years: 90,000, 118,000, 4,800, 6,000 and 20,000; the appointments name 6,000
// customers, every bill one of its own). BM_FiguresFirstBuild reads the five tables into a new
// ledger, as the first answer
// after start does; BM_DashboardAfterOneChangedBill and BM_RevenueYearAfterOneChangedBill change
// one bill and then answer through the local API, bringing the ledger up to date with that change
// first. BM_DashboardUnchanged answers with nothing changed. BM_TablesReadAlone is the yardstick:
// the three tables read without (0) and with (1) the figures' fields read from each record. The
// counter rows is the number of records read, ledger_mb the heap the built ledger holds.
//
// The confirmation list, a window of 100 entries at its start (0), middle (1) and end (2):
// BM_BookingsWindow through the local API, its rows read from the store; BM_BookingsWalk the
// ledger's walk to the window alone, without the rows; BM_BookingsAfterOneChangedAppointment
// through the local API after one of today's appointments moved to another time.
//
// The Billing and Payments pages: BM_PaymentsAfterOneChangedBill, the Payments page's figures
// after one bill of today changed; BM_BillsWindow, a window of 100 past bills at the start (0) and
// the end (2) of the list through the local API, its rows read from the store; BM_BillsWalk the
// ledger's window alone; BM_BillsAfterOneChangedBill, a window after one bill changed, which
// moves it in the list first; BM_BillsSort, the past bills list put in order from scratch, as
// after a table read whole.
//
// The Staff and Expenses pages: BM_StaffAfterOneChangedBill, the day's and the month's work per
// name after one bill of today changed; BM_ExpensesAfterOneChangedExpense, a window of 100
// expenses at the start (0) and the end (2) of the list, with the totals, after one expense of
// today changed, through the local API.
//
// The Customers page, a window of 100 customers by name through the local API (1 year: 11,800
// customers, 10 years: 118,000, every bill naming one of its own):
// BM_CustomersAfterOneChangedRow at the start (0) and the end (2) of the list, after one bill of
// today changed a row's spend (0) or one customer record was renamed, which moves its row (1);
// BM_CustomersUnchanged the same with nothing changed; BM_CustomersScroll windows one after
// another over the whole list (0) or over the rows a search matched (1); BM_CustomersSearch a
// new search each answer, of a name (0) or a mobile (1); BM_CustomersFirstOrder the first window
// of a built ledger, which makes every row's sort key (index_mb what that keeps, locale_mb what
// one more locale adds).
//
// The WhatsApp log page: BM_MessagesAfterOneNewEntry, a window of 100 entries at the start (0) and
// the end (2) of the log, after one new entry was logged, through the local API, its rows read
// from the store; BM_MessageIdsAfterOneNewEntry, every id of the log, which its "Clear all"
// deletes, after the same (answer_mb the answer's size).
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/salon_stores.hpp"
#include "bench/sample_records.hpp"
#include "core/auth/session.hpp"
#include "core/backend/router.hpp"
#include "core/figures/figures_bills.hpp"
#include "core/figures/figures_customer_index.hpp"
#include "core/figures/figures_ledger.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"
#include "core/util/memory.hpp"

namespace velmora::figures {
namespace {

constexpr int kAppointmentsPerYear = 9'000;
constexpr int kBillsPerYear = 11'800;
constexpr int kExpensesPerYear = 480;
constexpr int kCustomersPerYear = 600;
constexpr int kMessagesPerYear = 2'000;
constexpr int kDaysPerYear = 365;
// The last day of the seeded years, the Dashboard's today.
constexpr const char* kToday = "2025-06-30";
constexpr std::int64_t kTodayMs = 1'751'241'600'000;  // 2025-06-30T00:00:00Z
constexpr std::int64_t kDayMs = 86'400'000;

const bool kFreedMemoryKept = (util::keepFreedMemory(), true);

std::string dayBefore(int days) { return util::isoFromMs(kTodayMs - days * kDayMs).substr(0, 10); }

const char* const kStylists[] = {"Priya", "Anita", "Ravi", "Meena", "Kiran", "Sana", "Deepa"};
const char* const kStatuses[] = {"completed", "completed", "completed", "confirmed",
                                 "pending",   "cancelled", "no-show"};
const char* const kTimes[] = {"10:00 AM", "10:30 AM", "11:30 AM", "12:00 PM", "01:30 PM",
                              "03:00 PM", "04:30 PM", "06:00 PM", "07:00 PM"};

Json appointmentData(int n, const std::string& date) {
  return {{"clientName", "Customer " + std::to_string(n % 6000)},
          {"mobile", "98" + std::to_string(10'000'000 + n % 6000)},
          {"village", "Kothrud"},
          {"service", "Haircut and styling, Head massage"},
          {"stylist", kStylists[n % 7]},
          {"date", date},
          {"time", kTimes[(n / 7) % 9]},
          {"durationMinutes", 60},
          {"price", 450 + (n % 9) * 50},
          {"status", kStatuses[n % 7]},
          {"paymentMethod", "upi"},
          {"paymentStatus", "paid"},
          {"note", ""}};
}

const char* const kCategories[] = {"Supplies", "Rent",        "Electricity",
                                   "Salaries", "Maintenance", "Tea and snacks"};

// The customers the appointments name, the first of them first.
Json customerData(int n) {
  return {{"name", "Customer " + std::to_string(n)},
          {"mobile", "98" + std::to_string(10'000'000 + n)},
          {"district", "Pune"},
          {"village", "Kothrud"},
          {"notes", ""}};
}

Json expenseData(int n, const std::string& date) {
  return {{"amount", 1200 + (n % 13) * 75.5},
          {"date", date},
          {"category", kCategories[n % 6]},
          {"details", "Shampoo and colour stock"},
          {"paidBy", "Owner"},
          {"notes", ""}};
}

// A log entry as the page writes one.
Json messageData(int n, std::int64_t atMs) {
  return {{"customerName", "Customer " + std::to_string(n % 6000)},
          {"mobile", "98" + std::to_string(10'000'000 + n % 6000)},
          {"type", n % 3 == 0 ? "bill" : "appointment-confirmation"},
          {"message",
           "Hello Customer, your appointment at Velmora Salon is confirmed for tomorrow at 10:30 "
           "AM with Priya. Haircut and styling, Head massage. Total Rs. 950. Reply to reschedule."},
          {"date", util::isoFromMs(atMs)},
          {"status", n % 10 == 0 ? "failed" : "sent"},
          {"statusDetail", "Opened WhatsApp with the message ready - tap Send in the chat."}};
}

// One database per number of years, made once and removed at exit.
class Salons {
 public:
  // Installs the salon of `years` years and answers an owner's token for it.
  std::string use(int years) {
    stores_.use(years, [years](store::SqliteStore& records) { seed(records, years); });
    auth::openSessionTable(stores_.folder(years));
    return auth::startSession("user-owner", false).token;
  }

  std::shared_ptr<store::SqliteStore> storeOf(int years) const { return stores_.storeOf(years); }

 private:
  // Oldest first, each record stamped on its day; `count` records a year over `years` years.
  template <class DataOf>
  static void seedTable(store::RecordStore& records, std::string_view table,
                        std::string_view prefix, int count, int years, const DataOf& dataOf) {
    const int days = years * kDaysPerYear;
    const int total = count * years;
    for (int n = 0; n < total; ++n) {
      const int day = days - 1 - static_cast<int>(static_cast<std::int64_t>(n) * days / total);
      const auto at = util::isoFromMs(kTodayMs - day * kDayMs + n % 1000);
      records.put(table, {std::string(prefix) + std::to_string(n), dataOf(n, day), at, at});
    }
  }

  static void seed(store::RecordStore& records, int years) {
    store::withWriteLock([&] {
      bench::putOwner(records);
      seedTable(records, "appointments", "ap-", kAppointmentsPerYear, years,
                [](int n, int day) { return appointmentData(n, dayBefore(day)); });
      seedTable(records, "bills", "bill-", kBillsPerYear, years, [](int n, int day) {
        Json bill = bench::sampleBill(n);
        bill["date"] = util::isoFromMs(kTodayMs - day * kDayMs + 36'000'000);
        return bill;
      });
      seedTable(records, "expenses", "ex-", kExpensesPerYear, years,
                [](int n, int day) { return expenseData(n, dayBefore(day)); });
      seedTable(records, "customers", "cu-", kCustomersPerYear, years,
                [](int n, int) { return customerData(n); });
      seedTable(records, "whatsapp_log", "wa-", kMessagesPerYear, years, [](int n, int day) {
        return messageData(n, kTodayMs - day * kDayMs + 40'000'000);
      });
    });
  }

  bench::SalonStores stores_;
};

Salons& salons() {
  static Salons instance;
  return instance;
}

void BM_FiguresFirstBuild(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  salons().use(years);
  const auto store = salons().storeOf(years);
  std::size_t rows = 0;
  double heldBytes = 0;
  for (auto _ : state) {
    const auto before = ::mallinfo2().uordblks;
    auto ledger = std::make_unique<Ledger>();
    ledger->follow(store);
    benchmark::DoNotOptimize(ledger->dashboard(kToday));
    state.PauseTiming();
    heldBytes = static_cast<double>(::mallinfo2().uordblks - before);
    rows = ledger->rowCount(APPOINTMENTS_TABLE) + ledger->rowCount(BILLS_TABLE) +
           ledger->rowCount(EXPENSES_TABLE) + ledger->rowCount(CUSTOMERS_TABLE) +
           ledger->rowCount(WHATSAPP_LOG_TABLE);
    ledger.reset();  // freed outside the timing
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["ledger_mb"] = heldBytes / 1e6;
}

// The yardstick: the three tables read through the store, each record handed over and
// nothing done with it; and the same with the figures' fields read from each record.
void BM_TablesReadAlone(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  salons().use(years);
  const auto store = salons().storeOf(years);
  const bool decode = state.range(1) != 0;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto table : {APPOINTMENTS_TABLE, BILLS_TABLE, EXPENSES_TABLE}) {
      store->eachTextAtVersion(
          table,
          [&](const store::RecordTextView& record) {
            bytes += record.data.size();
            if (!decode) return;
            if (table == APPOINTMENTS_TABLE) {
              benchmark::DoNotOptimize(readAppointment(record.data));
            } else if (table == BILLS_TABLE) {
              benchmark::DoNotOptimize(readBill(record.data));
            } else {
              benchmark::DoNotOptimize(readExpense(record.data));
            }
          },
          [] {});
    }
    state.counters["mb"] = static_cast<double>(bytes) / 1e6;
  }
}

// Changes one bill of today (its total moves on) between answers.
void changeOneBill(int n) {
  store::withWriteLock([&] {
    Json bill = bench::sampleBill(0);
    bill["date"] = std::string(kToday) + "T10:00:00.000Z";
    bill["totalAmount"] = 800 + n % 100;
    const auto at = util::isoFromMs(kTodayMs + 40'000'000);
    store::getStore()->put("bills", {"bill-changed", bill, at, util::nowIso()});
  });
}

// Times the answer at `path` after each call of `change`, the change itself untimed.
void answerAfterEachChange(benchmark::State& state, const std::string& token,
                           const std::string& path, void (*change)(int)) {
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    change(++n);
    state.ResumeTiming();
    auto answer = backend::handleLocalRequest({"GET", path, std::nullopt, token});
    if (answer.status != 200) state.SkipWithError("figures refused");
    benchmark::DoNotOptimize(api::answerBody(std::move(answer)));
  }
}

void answerAfterOneChangedBill(benchmark::State& state, const std::string& path) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  backend::handleLocalRequest({"GET", path, std::nullopt, token});  // the ledger built
  answerAfterEachChange(state, token, path, changeOneBill);
}

void BM_DashboardAfterOneChangedBill(benchmark::State& state) {
  answerAfterOneChangedBill(state, std::string("/api/figures/dashboard?today=") + kToday);
}

void BM_RevenueYearAfterOneChangedBill(benchmark::State& state) {
  answerAfterOneChangedBill(state, "/api/figures/revenue?from=2024-07-01&to=2025-06-30");
}

void BM_DashboardUnchanged(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  const std::string path = std::string("/api/figures/dashboard?today=") + kToday;
  backend::handleLocalRequest({"GET", path, std::nullopt, token});
  for (auto _ : state) {
    auto answer = backend::handleLocalRequest({"GET", path, std::nullopt, token});
    benchmark::DoNotOptimize(api::answerBody(std::move(answer)));
  }
}

constexpr int kWindowEntries = 100;

std::string bookingsPath(std::int64_t from) {
  return std::string("/api/figures/bookings?today=") + kToday + "&from=" + std::to_string(from) +
         "&count=" + std::to_string(kWindowEntries);
}

// The first entry of the window at the start (0), middle (1) or end (2) of a list of `entries`.
std::int64_t windowStart(std::int64_t entries, std::int64_t place) {
  if (place == 0) return 0;
  return place == 1 ? entries / 2 : std::max<std::int64_t>(0, entries - kWindowEntries);
}

std::int64_t listEntries(const std::string& token) {
  const auto answer = backend::handleLocalRequest({"GET", bookingsPath(0), std::nullopt, token});
  const auto body = util::parseJson(api::answerBody(answer));
  return body ? body->value("entries", std::int64_t{0}) : 0;
}

void BM_BookingsWindow(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  const std::int64_t entries = listEntries(token);
  const std::string path = bookingsPath(windowStart(entries, state.range(1)));
  for (auto _ : state) {
    auto answer = backend::handleLocalRequest({"GET", path, std::nullopt, token});
    if (answer.status != 200) state.SkipWithError("bookings refused");
    benchmark::DoNotOptimize(api::answerBody(std::move(answer)));
  }
  state.counters["entries"] = static_cast<double>(entries);
}

void BM_BookingsWalk(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  salons().use(years);
  Ledger ledger;
  ledger.follow(salons().storeOf(years));
  const auto entries = ledger.bookings(kToday, 0, 0).entries;
  const auto from = static_cast<std::size_t>(windowStart(entries, state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(ledger.bookings(kToday, from, kWindowEntries));
  state.counters["entries"] = static_cast<double>(entries);
}

// Moves one appointment of today to another time between answers.
void changeOneAppointment(int n) {
  store::withWriteLock([&] {
    const auto at = util::isoFromMs(kTodayMs + 40'000'000);
    Json data = appointmentData(n, kToday);
    data["time"] = kTimes[n % 9];
    store::getStore()->put("appointments", {"ap-changed", data, at, util::nowIso()});
  });
}

void BM_BookingsAfterOneChangedAppointment(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  const std::string path = bookingsPath(windowStart(listEntries(token), state.range(1)));
  answerAfterEachChange(state, token, path, changeOneAppointment);
}

void BM_PaymentsAfterOneChangedBill(benchmark::State& state) {
  answerAfterOneChangedBill(state, std::string("/api/figures/payments?today=") + kToday);
}

std::string billsPath(std::int64_t from) {
  return "/api/figures/bills?from=" + std::to_string(from) +
         "&count=" + std::to_string(kWindowEntries);
}

std::int64_t billsListed(const std::string& token) {
  const auto answer = backend::handleLocalRequest({"GET", billsPath(0), std::nullopt, token});
  const auto body = util::parseJson(api::answerBody(answer));
  return body ? body->value("bills", std::int64_t{0}) : 0;
}

void BM_BillsWindow(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  const std::int64_t bills = billsListed(token);
  const std::string path = billsPath(windowStart(bills, state.range(1)));
  for (auto _ : state) {
    auto answer = backend::handleLocalRequest({"GET", path, std::nullopt, token});
    if (answer.status != 200) state.SkipWithError("bills refused");
    benchmark::DoNotOptimize(api::answerBody(std::move(answer)));
  }
  state.counters["bills"] = static_cast<double>(bills);
}

void BM_BillsWalk(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  salons().use(years);
  Ledger ledger;
  ledger.follow(salons().storeOf(years));
  const auto bills = ledger.bills(0, 0).bills;
  const auto from = static_cast<std::size_t>(windowStart(bills, state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(ledger.bills(from, kWindowEntries));
  state.counters["bills"] = static_cast<double>(bills);
}

void BM_BillsAfterOneChangedBill(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  const std::string path = billsPath(windowStart(billsListed(token), state.range(1)));
  answerAfterEachChange(state, token, path, changeOneBill);
}

void BM_BillsSort(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  salons().use(years);
  std::deque<std::string> ids;  // the bills' ids, where the views of `bills` find them
  std::vector<Bill> bills;
  salons().storeOf(years)->eachText(
      BILLS_TABLE,
      [&](const store::RecordTextView& record) {
        if (auto row = readBill(record.data)) {
          ids.emplace_back(record.id);
          bills.emplace_back(ids.back(), row->date, record.createdAt, row->method, 0);
        }
      },
      [&] {
        ids.clear();
        bills.clear();
      });
  for (auto _ : state) {
    BillOrder order;
    for (const auto& bill : bills) order.add(bill);
    order.settle();
    benchmark::DoNotOptimize(order.window(0, 1));
  }
  state.counters["bills"] = static_cast<double>(bills.size());
}

void BM_StaffAfterOneChangedBill(benchmark::State& state) {
  answerAfterOneChangedBill(state,
                            std::string("/api/figures/staff?day=") + kToday + "&month=2025-06");
}

// Changes one expense of today (its amount moves on) between answers.
void changeOneExpense(int n) {
  store::withWriteLock([&] {
    Json expense = expenseData(n, kToday);
    expense["amount"] = 500 + n % 100;
    const auto at = util::isoFromMs(kTodayMs + 40'000'000);
    store::getStore()->put("expenses", {"ex-changed", expense, at, util::nowIso()});
  });
}

std::string expensesPath(std::int64_t from) {
  return "/api/figures/expenses?from=" + std::to_string(from) +
         "&count=" + std::to_string(kWindowEntries);
}

void BM_ExpensesAfterOneChangedExpense(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  const std::string token = salons().use(years);
  const std::int64_t expenses = static_cast<std::int64_t>(kExpensesPerYear) * years + 1;
  const std::string path = expensesPath(windowStart(expenses, state.range(1)));
  answerAfterEachChange(state, token, path, changeOneExpense);
  state.counters["expenses"] = static_cast<double>(expenses);
}

std::string customersPath(std::int64_t from, std::string_view search = "") {
  return "/api/figures/customers?locale=en-US&from=" + std::to_string(from) +
         "&count=" + std::to_string(kWindowEntries) + "&search=" + std::string(search);
}

std::int64_t customersListed(const std::string& token) {
  const auto answer = backend::handleLocalRequest({"GET", customersPath(0), std::nullopt, token});
  const auto body = util::parseJson(api::answerBody(answer));
  return body ? body->value("customers", std::int64_t{0}) : 0;
}

// Renames one customer record between answers, back and forth, so that its row takes another
// place in the order.
void renameOneCustomer(int n) {
  store::withWriteLock([&] {
    Json customer = customerData(3000);
    customer["name"] = n % 2 == 0 ? "Customer 3000" : "Zara Customer";
    const auto at = util::isoFromMs(kTodayMs - 3000 * kDayMs);
    store::getStore()->put("customers", {"cu-3000", customer, at, util::nowIso()});
  });
}

void BM_CustomersAfterOneChangedRow(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  const std::int64_t customers = customersListed(token);
  const std::string path = customersPath(windowStart(customers, state.range(1)));
  answerAfterEachChange(state, token, path,
                        state.range(2) == 0 ? changeOneBill : renameOneCustomer);
  state.counters["customers"] = static_cast<double>(customers);
}

void BM_CustomersUnchanged(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  const std::string path = customersPath(windowStart(customersListed(token), state.range(1)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto answer = backend::handleLocalRequest({"GET", path, std::nullopt, token});
    if (answer.status != 200) state.SkipWithError("customers refused");
    bytes = api::answerBody(std::move(answer)).size();
  }
  state.counters["answer_kb"] = static_cast<double>(bytes) / 1e3;
}

// The list scrolled a window at a time, nothing changed: the whole list (0), or the rows a search
// matched (1).
void BM_CustomersScroll(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  const std::string_view search = state.range(1) == 0 ? "" : "Customer%201";
  std::int64_t matched = 0;
  {
    const auto answer =
        backend::handleLocalRequest({"GET", customersPath(0, search), std::nullopt, token});
    const auto body = util::parseJson(api::answerBody(answer));
    matched = body ? body->value("matched", std::int64_t{0}) : 0;
  }
  std::int64_t from = 0;
  for (auto _ : state) {
    auto answer =
        backend::handleLocalRequest({"GET", customersPath(from, search), std::nullopt, token});
    if (answer.status != 200) state.SkipWithError("customers refused");
    benchmark::DoNotOptimize(api::answerBody(std::move(answer)));
    from = from + kWindowEntries < matched ? from + kWindowEntries : 0;
  }
  state.counters["matched"] = static_cast<double>(matched);
}

// A new search each answer, nothing changed: a name's part (0) or a mobile's (1).
void BM_CustomersSearch(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  const std::vector<std::string> searches =
      state.range(1) == 0 ? std::vector<std::string>{"tomer%2012", "tomer%2013"}
                          : std::vector<std::string>{"9810001", "9810002"};
  backend::handleLocalRequest({"GET", customersPath(0), std::nullopt, token});
  std::size_t n = 0;
  for (auto _ : state) {
    auto answer = backend::handleLocalRequest(
        {"GET", customersPath(0, searches[n++ % 2]), std::nullopt, token});
    if (answer.status != 200) state.SkipWithError("customers refused");
    benchmark::DoNotOptimize(api::answerBody(std::move(answer)));
  }
}

// The first window of a built ledger: every row's lower-cased name and sort key made and the
// list put in order, as the first answer after start, or in a locale not held yet, does.
// index_mb is the heap that keeps.
void BM_CustomersFirstOrder(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  salons().use(years);
  const auto store = salons().storeOf(years);
  double heldBytes = 0;
  double localeBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto ledger = std::make_unique<Ledger>();
    ledger->follow(store);
    const auto before = ::mallinfo2().uordblks;
    state.ResumeTiming();
    benchmark::DoNotOptimize(ledger->customersWindow({"en-US", CustomerSegment::all, "", 0, 100}));
    state.PauseTiming();
    const auto built = ::mallinfo2().uordblks;
    heldBytes = static_cast<double>(built - before);
    benchmark::DoNotOptimize(ledger->customersWindow({"sv", CustomerSegment::all, "", 0, 100}));
    localeBytes = static_cast<double>(::mallinfo2().uordblks - built);
    ledger.reset();
    state.ResumeTiming();
  }
  state.counters["index_mb"] = heldBytes / 1e6;
  state.counters["locale_mb"] = localeBytes / 1e6;
}

// Logs one new entry, the latest of all, as a send does: numbered on across runs, so that each
// is new.
void logOneEntry(int /*n*/) {
  static int logged = 0;
  const int n = ++logged;
  store::withWriteLock([&] {
    const std::int64_t atMs = kTodayMs + 50'000'000 + n;
    const auto at = util::isoFromMs(atMs);
    store::getStore()->put("whatsapp_log",
                           {"wa-new-" + std::to_string(n), messageData(n, atMs), at, at});
  });
}

std::string messagesPath(std::int64_t from) {
  return "/api/figures/messages?from=" + std::to_string(from) +
         "&count=" + std::to_string(kWindowEntries);
}

void BM_MessagesAfterOneNewEntry(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  const std::string token = salons().use(years);
  const std::int64_t messages = static_cast<std::int64_t>(kMessagesPerYear) * years;
  const std::string path = messagesPath(windowStart(messages, state.range(1)));
  backend::handleLocalRequest({"GET", path, std::nullopt, token});  // the ledger built
  answerAfterEachChange(state, token, path, logOneEntry);
  state.counters["messages"] = static_cast<double>(messages);
}

void BM_MessageIdsAfterOneNewEntry(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  const std::string path = "/api/figures/message-ids";
  backend::handleLocalRequest({"GET", path, std::nullopt, token});
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    logOneEntry(0);
    state.ResumeTiming();
    auto answer = backend::handleLocalRequest({"GET", path, std::nullopt, token});
    if (answer.status != 200) state.SkipWithError("message ids refused");
    const std::string body = api::answerBody(std::move(answer));
    bytes = body.size();
    benchmark::DoNotOptimize(body);
  }
  state.counters["answer_mb"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(BM_TablesReadAlone)->Args({10, 0})->Args({10, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiguresFirstBuild)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashboardAfterOneChangedBill)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RevenueYearAfterOneChangedBill)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DashboardUnchanged)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BookingsWindow)->ArgsProduct({{1, 10}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BookingsWalk)->ArgsProduct({{1, 10}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BookingsAfterOneChangedAppointment)
    ->ArgsProduct({{1, 10}, {0, 2}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaymentsAfterOneChangedBill)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BillsWindow)->ArgsProduct({{1, 10}, {0, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BillsWalk)->ArgsProduct({{10}, {0, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BillsAfterOneChangedBill)->ArgsProduct({{10}, {0, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BillsSort)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaffAfterOneChangedBill)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpensesAfterOneChangedExpense)
    ->ArgsProduct({{10}, {0, 2}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CustomersAfterOneChangedRow)
    ->ArgsProduct({{1, 10}, {0, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersUnchanged)->ArgsProduct({{1, 10}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CustomersScroll)->ArgsProduct({{1, 10}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CustomersSearch)->ArgsProduct({{1, 10}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersFirstOrder)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessagesAfterOneNewEntry)->ArgsProduct({{10}, {0, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MessageIdsAfterOneNewEntry)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora::figures
