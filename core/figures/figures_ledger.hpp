#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/figures/figures_bills.hpp"
#include "core/figures/figures_bookings.hpp"
#include "core/figures/figures_customer_index.hpp"
#include "core/figures/figures_customers.hpp"
#include "core/figures/figures_dated.hpp"
#include "core/figures/figures_last_visits.hpp"
#include "core/figures/figures_messages.hpp"
#include "core/store/record_store.hpp"

// The money figures of the Dashboard and the Reports page, kept from the appointments, bills and
// expenses of a store: what each row contributed, sums per day key in key order and counters
// over all rows. Built by one walk of the tables, then kept current with the store's
// changes, so that an answer costs the days it covers and not the rows.
//
// The rules are the page's (app/pages/reports/dashboardFigures.ts, revenueReport.ts, days.ts).
// An appointment lies on its date text as stored; a bill and an expense on the first ten UTF-16
// units of theirs; an empty key lies in no period. Keys compare as text. Sums are exact (each
// amount added as the fixed-point value it is), rounded once when answered, so that the same
// rows give the same figures however they came in.
//
// It also keeps the appointments in the order of the Dashboard's confirmation list
// (figures_bookings.hpp), the bills in the order of the past bills list (figures_bills.hpp) and
// the expenses in the order of the Expenses page's list (figures_dated.hpp), for answering those
// lists a window at a time; the Payments page's figures (app/pages/billing/paymentFigures.ts),
// summed in paise; the Staff page's jobs and takings per name and key
// (app/pages/catalog/staffFigures.ts); the Expenses page's totals (app/pages/expenses/totals.ts);
// the Customers page's list, merged from the customer records too, with each mobile's
// appointments and bills (figures_customers.hpp), in the page's order (figures_customer_index.hpp);
// the WhatsApp log's entries in record order (figures_messages.hpp); and each mobile's last visit
// for the Offers page (figures_last_visits.hpp).
namespace velmora::figures {

struct SeriesPoint {
  std::string date;
  double value = 0;
  bool operator==(const SeriesPoint&) const = default;
};

struct StylistBookings {
  std::string name;
  std::int64_t bookings = 0;
  bool operator==(const StylistBookings&) const = default;
};

struct DashboardFigures {
  std::string today;
  double todayRevenue = 0;
  double weekRevenue = 0;
  double monthRevenue = 0;
  std::int64_t todayAppointments = 0;
  std::int64_t completedAppointments = 0;
  std::int64_t pendingAppointments = 0;
  std::int64_t customers = 0;
  double todayExpenses = 0;
  std::vector<SeriesPoint> series;                 // today-13 .. today, oldest first
  std::vector<StylistBookings> bookingsByStylist;  // every stylist text, by name
  bool operator==(const DashboardFigures&) const = default;
};

struct DayAmount {
  std::string day;
  double amount = 0;
  bool operator==(const DayAmount&) const = default;
};

struct RevenueFigures {
  std::string from;
  std::string to;
  double totalRevenue = 0;
  double totalExpenses = 0;
  std::int64_t billCount = 0;
  double paidAmount = 0;
  double pendingAmount = 0;
  double discountAmount = 0;
  std::vector<DayAmount> days;  // each key in from..to an appointment or a bill has, ascending
  bool operator==(const RevenueFigures&) const = default;
};

// One payment method's part of what was collected.
struct MethodShare {
  PaymentMethod method = PaymentMethod::other;
  double amount = 0;
  double share = 0;  // whole percent of the total, halves up; 0 when the total is 0
  bool operator==(const MethodShare&) const = default;
};

struct PaymentFigures {
  std::string today;
  double collectedToday = 0;
  std::int64_t todaysBills = 0;
  double pendingDues = 0;
  std::int64_t dues = 0;
  double weekCollections = 0;  // the bills of today-6 and every later day
  std::int64_t weekBills = 0;
  std::int64_t bills = 0;
  // Over today's bills, or every bill when today has none: each method met, most first, equal
  // ones as first met in record order.
  std::vector<MethodShare> split;
  bool operator==(const PaymentFigures&) const = default;
};

// One name's work: its appointments, each a job with its price, and the totals of the bills that
// name it.
struct StaffWork {
  std::string name;
  std::int64_t jobs = 0;
  double revenue = 0;
  bool operator==(const StaffWork&) const = default;
};

struct StaffFigures {
  std::string day;
  std::string month;
  // Every name a row of the period counts under, by UTF-16 units.
  std::vector<StaffWork> onDay;
  std::vector<StaffWork> inMonth;
  bool operator==(const StaffFigures&) const = default;
};

struct CategoryTotal {
  std::string category;
  double total = 0;
  bool operator==(const CategoryTotal&) const = default;
};

struct ExpensesWindow {
  std::int64_t expenses = 0;  // every expense of the list
  double total = 0;
  // Every category met, largest first, equal ones as first met in record order.
  std::vector<CategoryTotal> byCategory;
  std::vector<ListedRow> window;
  bool operator==(const ExpensesWindow&) const = default;
};

// Days of the Dashboard's series.
inline constexpr int SERIES_DAYS = 14;

// Not safe for use from several threads at once; the process's ledger below is.
class Ledger {
 public:
  Ledger();
  ~Ledger();
  Ledger(const Ledger&) = delete;
  Ledger& operator=(const Ledger&) = delete;

  // One record of appointments, bills, expenses, customers or the WhatsApp log as the store holds
  // it; a put replaces what the record of that id contributed. Other tables are ignored.
  // `createdAt` is the record's, which with its id places an appointment among those of the same
  // day and time, a bill or an expense among those of the same date, each of them in the
  // customers' list, and a log entry in the log.
  void put(std::string_view table, std::string_view id, std::string_view data,
           std::string_view createdAt = {});
  void remove(std::string_view table, std::string_view id);
  // Every record of the table taken out.
  void clear(std::string_view table);

  // Brings the ledger to the store's five tables as they are now: each table's changes since
  // the version held, or the table read whole when the store cannot tell them (another store,
  // a restore, removals no longer kept). Answers how many tables were read whole. Store
  // failures throw; a table whose reading failed is read whole the next time, and so is one
  // whose reading `stop` ended part way (the call then throws).
  int follow(const std::shared_ptr<store::RecordStore>& store, const std::stop_token& stop = {});

  // `today`, `from` and `to` are valid day keys (isFiguresDay).
  [[nodiscard]] DashboardFigures dashboard(std::string_view today) const;
  // From after to is an empty period: zeros and no days.
  [[nodiscard]] RevenueFigures revenue(std::string_view from, std::string_view to) const;
  // The confirmation list on `today` (a valid day key), the entries from `from` on, at most
  // `count` of them.
  [[nodiscard]] BookingsWindow bookings(std::string_view today, std::size_t from,
                                        std::size_t count) const;
  // The ids of the appointments dated `from` to `to` (valid day keys) as the page compares date
  // texts, cancelled ones too, in record order.
  [[nodiscard]] std::vector<std::string> dayBookings(std::string_view from,
                                                     std::string_view to) const;
  // The past bills list, the bills from `from` on, at most `count` of them.
  [[nodiscard]] BillsWindow bills(std::size_t from, std::size_t count) const;
  // `today` is a valid day key.
  [[nodiscard]] PaymentFigures payments(std::string_view today) const;
  // The work on `day`, a valid day key, and in `month`, the first seven characters of one.
  [[nodiscard]] StaffFigures staff(std::string_view day, std::string_view month) const;
  // The Expenses page's list, the expenses from `from` on, at most `count` of them, with the
  // totals over all of them.
  [[nodiscard]] ExpensesWindow expenses(std::size_t from, std::size_t count) const;
  // The WhatsApp log newest first, the entries from `from` on, at most `count` of them.
  [[nodiscard]] MessagesWindow messages(std::size_t from, std::size_t count) const;
  // Every id of the WhatsApp log, in record order.
  [[nodiscard]] std::vector<std::string> messageIds() const;
  // The Customers page's rows, each in the order its key was first met.
  [[nodiscard]] std::vector<CustomerDraft> customers() const;
  // Those rows as the page lists them (figures_customer_index.hpp), a window of them.
  [[nodiscard]] CustomersWindow customersWindow(const CustomerQuery& query) const;
  // The appointments and bills of `mobile`, each in record order.
  [[nodiscard]] CustomerHistory customerHistory(std::string_view mobile) const;

  // Each mobile's last visit, in the order its first appointment is met.
  [[nodiscard]] std::vector<LastVisit> lastVisits() const;

  // Rows held per table, for tests and benchmarks.
  [[nodiscard]] std::size_t rowCount(std::string_view table) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The figures of the current store (store::getStore()), from the process's one ledger, brought
// up to date first under its lock. Store failures throw.
DashboardFigures currentDashboard(std::string_view today);
RevenueFigures currentRevenue(std::string_view from, std::string_view to);
BookingsWindow currentBookings(std::string_view today, std::size_t from, std::size_t count);
std::vector<std::string> currentDayBookings(std::string_view from, std::string_view to);
BillsWindow currentBills(std::size_t from, std::size_t count);
PaymentFigures currentPayments(std::string_view today);
StaffFigures currentStaff(std::string_view day, std::string_view month);
ExpensesWindow currentExpenses(std::size_t from, std::size_t count);
MessagesWindow currentMessages(std::size_t from, std::size_t count);
std::vector<std::string> currentMessageIds();
CustomersWindow currentCustomersWindow(const CustomerQuery& query);
CustomerHistory currentCustomerHistory(std::string_view mobile);
std::vector<LastVisit> currentLastVisits();

// Starts reading the current store into the process's ledger on a thread of its own, so that
// the first answer after start finds it built; an answer asked for meanwhile waits for it. Does
// nothing when no store is open. A failure is left to the first answer, which reads again.
void prepareFiguresInBackground();
// Stops that reading and waits for it, so that it holds the store no longer: before the store is
// closed. What was read is left for the next answer to finish.
void stopPreparingFigures();

}  // namespace velmora::figures
