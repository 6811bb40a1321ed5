#include "core/figures/figures_ledger.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/figures/figures_bookings.hpp"
#include "core/figures/figures_days.hpp"
#include "core/figures/figures_rows.hpp"

namespace velmora::figures {
// Named rather than anonymous: Ledger::State holds these.
namespace ledger_parts {

__extension__ using Int128 = __int128;

// A sum of amounts, exact whatever order they come and go in. An amount that is a whole number
// of 2^-64 below 2^40 in size (every amount of rupees and paise, and far more) is added as that
// fixed-point number; any other (a tiny fraction, a huge or infinite one) is kept aside and
// added in a fixed order when the sum is read.
class Money {
 public:
  void add(double amount) {
    if (const auto fixed = fixedOf(amount)) {
      exact_ += *fixed;
    } else {
      odd_.push_back(amount);
    }
  }
  void remove(double amount) {
    if (const auto fixed = fixedOf(amount)) {
      exact_ -= *fixed;
      return;
    }
    const auto bits = std::bit_cast<std::uint64_t>(amount);
    const auto found = std::ranges::find_if(
        odd_, [&](double held) { return std::bit_cast<std::uint64_t>(held) == bits; });
    if (found != odd_.end()) {
      *found = odd_.back();
      odd_.pop_back();
    }
  }
  void add(const Money& other) {
    exact_ += other.exact_;
    odd_.insert(odd_.end(), other.odd_.begin(), other.odd_.end());
  }
  [[nodiscard]] double value() const {
    // Int128 to double rounds to nearest; the scaling back is exact.
    double sum = std::ldexp(static_cast<double>(exact_), -kFractionBits);
    if (odd_.empty()) return sum;
    std::vector<double> odd = odd_;
    std::ranges::sort(odd, {}, [](double amount) { return std::bit_cast<std::int64_t>(amount); });
    for (const double amount : odd) sum += amount;
    return sum;
  }

 private:
  static constexpr int kFractionBits = 64;
  static constexpr double kLimit = 0x1p40;

  static std::optional<Int128> fixedOf(double amount) {
    if (!(std::fabs(amount) < kLimit)) return std::nullopt;
    const double scaled = std::ldexp(amount, kFractionBits);
    if (std::trunc(scaled) != scaled) return std::nullopt;
    return static_cast<Int128>(scaled);
  }

  Int128 exact_ = 0;
  std::vector<double> odd_;
};

Money sumOf(const Money& a, const Money& b) {
  Money sum = a;
  sum.add(b);
  return sum;
}

// What the rows of one key contribute.
struct Day {
  Money appointmentsAll;   // price of every appointment (the Reports page)
  Money appointmentsKept;  // price of those not cancelled (the Dashboard)
  Money billTotal;
  Money billPaid;
  Money billPending;  // totalAmount - amountPaid of each bill
  Money billDiscount;
  Money expenses;  // amounts of the expenses of this first-ten-units key
  std::int64_t appointments = 0;
  std::int64_t bills = 0;
  std::int64_t expenseRows = 0;

  [[nodiscard]] bool unused() const { return appointments == 0 && bills == 0 && expenseRows == 0; }
};

using Days = std::map<std::string, Day, std::less<>>;

// The expenses of one whole date text, for the Dashboard's today.
struct DateExpenses {
  Money amount;
  std::int64_t rows = 0;
};

using ExpenseDates = std::unordered_map<std::string, DateExpenses>;
using MobileCounts = std::unordered_map<std::string, std::int64_t>;
using StylistCounts = std::map<std::string, std::int64_t, std::less<>>;

// Each row's part, so that a changed or removed row is taken out exactly. Pointers into the
// unordered maps stay valid as they grow; entries are erased only once nothing refers to them.
struct AppointmentPart {
  Days::iterator day;
  StylistCounts::iterator stylist;
  MobileCounts::value_type* mobile;  // null for an empty mobile
  double price;
  AppointmentStatus status;
  Booking booking;  // its place in the list; its id and date view this row's key and its day's
};

struct BillPart {
  Days::iterator day;
  MobileCounts::value_type* mobile;
  double total;
  double paid;
  double discount;
};

struct ExpensePart {
  Days::iterator day;
  ExpenseDates::value_type* date;
  std::optional<double> amount;
};

bool countsAsPending(AppointmentStatus status) {
  return status == AppointmentStatus::pending || status == AppointmentStatus::confirmed;
}

}  // namespace ledger_parts

namespace {

// Thrown out of a table's reading when the background build is asked to stop.
struct Stopped {};

}  // namespace

using namespace ledger_parts;  // NOLINT(google-build-using-namespace)

struct Ledger::State {
  Days days;
  ExpenseDates expenseDates;
  MobileCounts mobiles;  // over appointments and bills together
  StylistCounts stylists;
  std::int64_t completed = 0;
  std::int64_t pending = 0;
  std::unordered_map<std::string, AppointmentPart> appointments;
  std::unordered_map<std::string, BillPart> bills;
  std::unordered_map<std::string, ExpensePart> expenses;
  BookingOrder bookings;

  // The store followed and the version of each table held; empty when it is to be read whole.
  std::weak_ptr<store::RecordStore> store;
  std::map<std::string, std::string, std::less<>> versions;

  // Rows come in record order, which mostly follows their days: the day last met is kept.
  Days::iterator lastDay = days.end();

  Days::iterator dayAt(std::string key) {
    if (lastDay != days.end() && lastDay->first == key) return lastDay;
    auto found = days.find(key);
    if (found == days.end()) found = days.emplace(std::move(key), Day{}).first;
    lastDay = found;
    return found;
  }
  void release(Days::iterator day) {
    if (!day->second.unused()) return;
    if (day == lastDay) lastDay = days.end();
    days.erase(day);
  }
  MobileCounts::value_type* countMobile(std::string mobile) {
    if (mobile.empty()) return nullptr;
    auto& entry = *mobiles.try_emplace(std::move(mobile), 0).first;
    ++entry.second;
    return &entry;
  }
  void uncountMobile(MobileCounts::value_type* mobile) {
    if (mobile != nullptr && --mobile->second == 0) mobiles.erase(mobiles.find(mobile->first));
  }

  // The row's part added to the sums and counters, or taken out of them.
  void add(const AppointmentPart& part) {
    Day& day = part.day->second;
    ++day.appointments;
    day.appointmentsAll.add(part.price);
    if (part.status != AppointmentStatus::cancelled) day.appointmentsKept.add(part.price);
    ++part.stylist->second;
    if (part.status == AppointmentStatus::completed) ++completed;
    if (countsAsPending(part.status)) ++pending;
    bookings.add(part.booking);
  }
  void takeOut(const AppointmentPart& part) {
    bookings.remove(part.booking);
    Day& day = part.day->second;
    --day.appointments;
    day.appointmentsAll.remove(part.price);
    if (part.status != AppointmentStatus::cancelled) day.appointmentsKept.remove(part.price);
    if (--part.stylist->second == 0) stylists.erase(part.stylist);
    if (part.status == AppointmentStatus::completed) --completed;
    if (countsAsPending(part.status)) --pending;
    uncountMobile(part.mobile);
    release(part.day);
  }
  void add(const BillPart& part) {
    Day& day = part.day->second;
    ++day.bills;
    day.billTotal.add(part.total);
    day.billPaid.add(part.paid);
    day.billPending.add(part.total - part.paid);
    day.billDiscount.add(part.discount);
  }
  void takeOut(const BillPart& part) {
    Day& day = part.day->second;
    --day.bills;
    day.billTotal.remove(part.total);
    day.billPaid.remove(part.paid);
    day.billPending.remove(part.total - part.paid);
    day.billDiscount.remove(part.discount);
    uncountMobile(part.mobile);
    release(part.day);
  }
  void add(const ExpensePart& part) {
    ++part.day->second.expenseRows;
    ++part.date->second.rows;
    if (part.amount) {
      part.day->second.expenses.add(*part.amount);
      part.date->second.amount.add(*part.amount);
    }
  }
  void takeOut(const ExpensePart& part) {
    --part.day->second.expenseRows;
    if (part.amount) {
      part.day->second.expenses.remove(*part.amount);
      part.date->second.amount.remove(*part.amount);
    }
    if (--part.date->second.rows == 0) expenseDates.erase(expenseDates.find(part.date->first));
    release(part.day);
  }

  // The id and part of the row of `id`, the part ready to be set: a row held before is taken
  // out first. One lookup of the id, as a table read whole meets each id once.
  template <class Parts>
  typename Parts::value_type& placeOf(Parts& parts, std::string id) {
    auto [entry, made] = parts.try_emplace(std::move(id));
    if (!made) takeOut(entry->second);
    return *entry;
  }
  template <class Parts>
  void removeFrom(Parts& parts, const std::string& id) {
    const auto found = parts.find(id);
    if (found == parts.end()) return;
    takeOut(found->second);
    parts.erase(found);
  }

  void putAppointment(std::string id, AppointmentRow row, std::string_view createdAt) {
    auto& [key, part] = placeOf(appointments, std::move(id));
    const auto day = dayAt(std::move(row.date));
    part = AppointmentPart{day,
                           stylists.try_emplace(std::move(row.stylist), 0).first,
                           countMobile(std::move(row.mobile)),
                           row.price,
                           row.status,
                           {key, day->first, std::string(createdAt), minutesOf(row.time)}};
    add(part);
  }
  void putBill(std::string id, BillRow row) {
    auto& part = placeOf(bills, std::move(id)).second;
    part = BillPart{dayAt(std::move(row.day)), countMobile(std::move(row.mobile)), row.totalAmount,
                    row.amountPaid, row.discount};
    add(part);
  }
  void putExpense(std::string id, ExpenseRow row) {
    auto& part = placeOf(expenses, std::move(id)).second;
    part = ExpensePart{dayAt(dayOf(row.date)),
                       &*expenseDates.try_emplace(std::move(row.date)).first, row.amount};
    add(part);
  }
  void removeAppointment(const std::string& id) { removeFrom(appointments, id); }
  void removeBill(const std::string& id) { removeFrom(bills, id); }
  void removeExpense(const std::string& id) { removeFrom(expenses, id); }

  template <class Rows, class Remove>
  void clearRows(Rows& rows, Remove removeOne) {
    std::vector<std::string> ids;
    ids.reserve(rows.size());
    for (const auto& entry : rows) ids.push_back(entry.first);
    for (const auto& id : ids) (this->*removeOne)(id);
  }

  // The days whose key lies in from..to, both included.
  template <class Each>
  void eachDay(std::string_view from, std::string_view to, Each&& each) const {
    for (auto it = days.lower_bound(from); it != days.end() && it->first.compare(to) <= 0; ++it) {
      each(it->first, it->second);
    }
  }
  [[nodiscard]] const Day* dayOfKey(std::string_view key) const {
    const auto found = days.find(key);
    return found == days.end() ? nullptr : &found->second;
  }
  // The Dashboard's revenue of from..to: appointments not cancelled, and bills.
  [[nodiscard]] double keptRevenue(std::string_view from, std::string_view to) const {
    Money sum;
    eachDay(from, to, [&](std::string_view, const Day& day) {
      sum.add(day.appointmentsKept);
      sum.add(day.billTotal);
    });
    return sum.value();
  }
};

Ledger::Ledger() : state_(std::make_unique<State>()) {}
Ledger::~Ledger() = default;

void Ledger::put(std::string_view table, std::string_view id, std::string_view data,
                 std::string_view createdAt) {
  std::string key(id);
  if (table == APPOINTMENTS_TABLE) {
    if (auto row = readAppointment(data)) {
      state_->putAppointment(std::move(key), std::move(*row), createdAt);
    } else {
      state_->removeAppointment(key);
    }
  } else if (table == BILLS_TABLE) {
    if (auto row = readBill(data)) {
      state_->putBill(std::move(key), std::move(*row));
    } else {
      state_->removeBill(key);
    }
  } else if (table == EXPENSES_TABLE) {
    if (auto row = readExpense(data)) {
      state_->putExpense(std::move(key), std::move(*row));
    } else {
      state_->removeExpense(key);
    }
  }
}

void Ledger::remove(std::string_view table, std::string_view id) {
  const std::string key(id);
  if (table == APPOINTMENTS_TABLE) {
    state_->removeAppointment(key);
  } else if (table == BILLS_TABLE) {
    state_->removeBill(key);
  } else if (table == EXPENSES_TABLE) {
    state_->removeExpense(key);
  }
}

void Ledger::clear(std::string_view table) {
  if (table == APPOINTMENTS_TABLE) {
    // At once: one by one, a day's bookings would shift along for each one taken out.
    state_->bookings.clear();
    state_->clearRows(state_->appointments, &State::removeAppointment);
  } else if (table == BILLS_TABLE) {
    state_->clearRows(state_->bills, &State::removeBill);
  } else if (table == EXPENSES_TABLE) {
    state_->clearRows(state_->expenses, &State::removeExpense);
  }
}

std::size_t Ledger::rowCount(std::string_view table) const {
  if (table == APPOINTMENTS_TABLE) return state_->appointments.size();
  if (table == BILLS_TABLE) return state_->bills.size();
  if (table == EXPENSES_TABLE) return state_->expenses.size();
  return 0;
}

int Ledger::follow(const std::shared_ptr<store::RecordStore>& store, const std::stop_token& stop) {
  const bool sameStore = !state_->store.owner_before(store) && !store.owner_before(state_->store);
  if (!sameStore) {
    auto fresh = std::make_unique<State>();
    fresh->store = store;
    state_ = std::move(fresh);
  }
  int readWhole = 0;
  for (const std::string_view table : {APPOINTMENTS_TABLE, BILLS_TABLE, EXPENSES_TABLE}) {
    std::string& held = state_->versions[std::string(table)];
    if (!held.empty()) {
      if (store->tableVersion(table) == held) continue;
      if (auto changes = store->changesSince(table, held)) {
        // Removed first: an id removed and made again is in both.
        for (const auto& id : changes->removed) remove(table, id);
        for (const auto& record : changes->changed) {
          put(table, record.id, record.data, record.createdAt);
        }
        held = std::move(changes->version);
        continue;
      }
    }
    // Read whole; a failure part way leaves the version empty, so the next call reads again.
    held.clear();
    clear(table);
    std::size_t handed = 0;
    std::string version = store->eachTextAtVersion(
        table,
        [&](const store::RecordTextView& record) {
          if ((++handed & 0xFFF) == 0 && stop.stop_requested()) throw Stopped{};
          put(table, record.id, record.data, record.createdAt);
        },
        [&] { clear(table); });
    held = std::move(version);
    ++readWhole;
  }
  return readWhole;
}

DashboardFigures Ledger::dashboard(std::string_view today) const {
  const State& state = *state_;
  DashboardFigures out;
  out.today = std::string(today);
  out.todayRevenue = state.keptRevenue(today, today);
  out.weekRevenue = state.keptRevenue(addDays(today, -6), today);
  out.monthRevenue = state.keptRevenue(firstOfMonth(today), today);
  if (const Day* day = state.dayOfKey(today)) out.todayAppointments = day->appointments;
  out.completedAppointments = state.completed;
  out.pendingAppointments = state.pending;
  out.customers = static_cast<std::int64_t>(state.mobiles.size());
  if (const auto found = state.expenseDates.find(std::string(today));
      found != state.expenseDates.end()) {
    out.todayExpenses = found->second.amount.value();
  }
  out.series.reserve(SERIES_DAYS);
  const std::string first = addDays(today, -(SERIES_DAYS - 1));
  for (int i = 0; i < SERIES_DAYS; ++i) {
    std::string date = i == 0 ? first : addDays(first, i);
    const Day* day = state.dayOfKey(date);
    const double value = day == nullptr ? 0 : sumOf(day->appointmentsKept, day->billTotal).value();
    out.series.push_back({std::move(date), value});
  }
  out.bookingsByStylist.reserve(state.stylists.size());
  for (const auto& [name, bookings] : state.stylists)
    out.bookingsByStylist.push_back({name, bookings});
  return out;
}

RevenueFigures Ledger::revenue(std::string_view from, std::string_view to) const {
  RevenueFigures out;
  out.from = std::string(from);
  out.to = std::string(to);
  Money revenue;
  Money expenses;
  Money paid;
  Money pending;
  Money discount;
  state_->eachDay(from, to, [&](std::string_view key, const Day& day) {
    revenue.add(day.appointmentsAll);
    revenue.add(day.billTotal);
    expenses.add(day.expenses);
    paid.add(day.billPaid);
    pending.add(day.billPending);
    discount.add(day.billDiscount);
    out.billCount += day.bills;
    if (day.appointments + day.bills > 0) {
      out.days.push_back({std::string(key), sumOf(day.appointmentsAll, day.billTotal).value()});
    }
  });
  out.totalRevenue = revenue.value();
  out.totalExpenses = expenses.value();
  out.paidAmount = paid.value();
  out.pendingAmount = pending.value();
  out.discountAmount = discount.value();
  return out;
}

BookingsWindow Ledger::bookings(std::string_view today, std::size_t from, std::size_t count) const {
  return state_->bookings.window(today, from, count);
}

namespace {

// The process's ledger. The preparing thread is the last member, so that it is stopped and
// joined before the ledger it fills goes.
struct ProcessLedger {
  std::mutex mutex;
  Ledger ledger;
  std::mutex threadMutex;
  std::jthread preparing;
};

ProcessLedger& processLedger() {
  static ProcessLedger process;
  return process;
}

template <class Answer>
auto answeredBy(Answer&& answer) {
  const auto store = store::getStore();
  auto& process = processLedger();
  std::lock_guard lock(process.mutex);
  process.ledger.follow(store);
  return answer(process.ledger);
}

}  // namespace

DashboardFigures currentDashboard(std::string_view today) {
  return answeredBy([&](const Ledger& ledger) { return ledger.dashboard(today); });
}

RevenueFigures currentRevenue(std::string_view from, std::string_view to) {
  return answeredBy([&](const Ledger& ledger) { return ledger.revenue(from, to); });
}

BookingsWindow currentBookings(std::string_view today, std::size_t from, std::size_t count) {
  return answeredBy([&](const Ledger& ledger) { return ledger.bookings(today, from, count); });
}

void stopPreparingFigures() {
  auto& process = processLedger();
  std::lock_guard threadLock(process.threadMutex);
  if (!process.preparing.joinable()) return;
  process.preparing.request_stop();
  process.preparing.join();
}

void prepareFiguresInBackground() {
  auto store = store::findStore();
  if (!store) return;
  stopPreparingFigures();
  auto& process = processLedger();
  std::lock_guard threadLock(process.threadMutex);
  process.preparing =
      std::jthread([&process, store = std::move(store)](const std::stop_token& stop) {
        std::lock_guard lock(process.mutex);
        if (stop.stop_requested()) return;
        try {
          process.ledger.follow(store, stop);
        } catch (const Stopped&) {
          // Asked to stop: what was read is left for the next answer to finish.
        } catch (const std::exception&) {
          // The first answer reads again and reports the failure.
        }
      });
}

}  // namespace velmora::figures
