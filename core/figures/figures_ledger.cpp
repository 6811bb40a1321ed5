#include "core/figures/figures_ledger.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/figures/figures_bills.hpp"
#include "core/figures/figures_bookings.hpp"
#include "core/figures/figures_customers.hpp"
#include "core/figures/figures_dated.hpp"
#include "core/figures/figures_days.hpp"
#include "core/figures/figures_last_visits.hpp"
#include "core/figures/figures_messages.hpp"
#include "core/figures/figures_money.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/util/utf16.hpp"

namespace velmora::figures {
// Named rather than anonymous: Ledger::State holds these.
namespace ledger_parts {

// The names that work is counted under, each held once, with the number of tallies naming it.
using StaffNames = std::unordered_map<std::string, std::int64_t>;

// One name's work on one key, for the Staff page.
struct StaffTally {
  const StaffNames::value_type* name;
  // Half-size counts: no name has 2^31 rows on one key, and every day holds a tally per name.
  std::int32_t jobs = 0;
  std::int32_t rows = 0;  // the appointments and bills counted; the tally goes with the last
  Money revenue;
};

// The Staff and Expenses pages' amount: a number that is not finite counts as nothing.
double finiteOrZero(double amount) { return std::isfinite(amount) ? amount : 0; }

// What the rows of one key contribute.
struct Day {
  Money appointmentsAll;   // price of every appointment (the Reports page)
  Money appointmentsKept;  // price of those not cancelled (the Dashboard)
  Money billTotal;
  Money billPaid;
  Money billPending;  // totalAmount - amountPaid of each bill
  Money billDiscount;
  Money billPaidPaise;  // toPaise of each bill's amountPaid, for the Payments page
  Money expenses;       // amounts of the expenses of this first-ten-units key
  std::int64_t appointments = 0;
  std::int64_t bills = 0;
  std::int64_t expenseRows = 0;
  std::vector<StaffTally> staff;  // one per name, in no order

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
  CustomerEntry customer;  // its part in its customer's row; views its key and createdAt
  VisitEntry visit;        // its part in its mobile's last visit; views its key and createdAt
};

struct BillPart {
  Days::iterator day;
  MobileCounts::value_type* mobile;
  const StaffNames::value_type* staff;  // null for an empty staff name
  double total;
  double paid;
  double discount;
  PaymentStatus status;
  Bill bill;               // its place in the list; its id views this row's key
  CustomerEntry customer;  // its part in its customer's row; views its key and createdAt
};

struct CustomerPart {
  std::string createdAt;
  CustomerEntry entry;  // views this row's key and createdAt
};

// The bills of one payment method, and the first of them in record order: the page's split
// meets the methods in the order of their first bills. That first one is looked for again among
// all the bills only once it is gone and asked for: it is most often a bill of years ago, which
// is seldom changed, while a set of every bill in record order would cost a node per bill.
struct MethodBills {
  Money paise;
  std::int64_t bills = 0;
  mutable const Bill* first = nullptr;  // nothing while it is to be looked for
};
constexpr std::size_t kMethodCount = 6;

// What one method collected, as the split sums it.
struct MethodSum {
  PaymentMethod method;
  Money paise;
  const Bill* first;  // its first bill in record order
};

// The expenses of one category text, and the first of them in record order, looked for again
// once it is gone, as a method's first bill is.
struct CategoryExpenses {
  Money total;
  std::int64_t rows = 0;
  mutable const Dated* first = nullptr;  // nothing while it is to be looked for
};

using Categories = std::unordered_map<std::string, CategoryExpenses>;

struct ExpensePart {
  Days::iterator day;
  ExpenseDates::value_type* date;
  Categories::value_type* category;
  std::optional<double> amount;
  Dated entry;  // its place in the list; its id views this row's key
};

// What the Expenses page's totals count of an expense's amount.
double spentOf(const std::optional<double>& amount) { return amount ? finiteOrZero(*amount) : 0; }

// One name's work summed over a period.
struct WorkSum {
  std::int64_t jobs = 0;
  Money revenue;
};

// The page's tallies, by name in UTF-16 order.
std::vector<StaffWork> listedWork(std::vector<std::pair<std::string_view, WorkSum>> sums) {
  std::ranges::sort(
      sums, [](const auto& a, const auto& b) { return util::compareUtf16(a.first, b.first) < 0; });
  std::vector<StaffWork> out;
  out.reserve(sums.size());
  for (const auto& [name, sum] : sums) {
    out.push_back({std::string(name), sum.jobs, sum.revenue.value()});
  }
  return out;
}

bool countsAsPending(AppointmentStatus status) {
  return status == AppointmentStatus::pending || status == AppointmentStatus::confirmed;
}

bool isDue(PaymentStatus status) {
  return status == PaymentStatus::pending || status == PaymentStatus::partial;
}

double rupeesOf(const Money& paise) { return paise.value() / 100; }

// splitByMode: the sums in first-met order, their total added in that order, then sorted most
// first, stably.
std::vector<MethodShare> splitOf(std::vector<MethodSum> sums) {
  std::ranges::sort(sums, [](const MethodSum& a, const MethodSum& b) {
    return beforeInRecordOrder(*a.first, *b.first);
  });
  std::vector<std::pair<PaymentMethod, double>> paise;
  paise.reserve(sums.size());
  double total = 0;
  for (const auto& sum : sums) {
    paise.emplace_back(sum.method, sum.paise.value());
    total += paise.back().second;
  }
  std::ranges::stable_sort(paise, [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<MethodShare> split;
  split.reserve(paise.size());
  for (const auto& [method, amount] : paise) {
    const double share = total == 0 ? 0 : std::floor((amount / total) * 100 + 0.5);
    split.push_back({method, amount / 100, share});
  }
  return split;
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
  std::unordered_map<std::string, CustomerPart> customerRecords;
  CustomerList customers;       // over customer records, appointments and bills
  CustomerIndex customerIndex;  // of `customers`
  LastVisits lastVisits;        // over appointments
  BookingOrder bookings;
  BillOrder billOrder;
  std::array<MethodBills, kMethodCount> methods;
  StaffNames staffNames;
  Categories categories;
  Money spent;  // every expense's amount as the Expenses page counts it
  LaterDatesFirst<Dated> expenseOrder;
  MessageOrder messages;
  Money duesPaise;  // totalAmount - amountPaid of each due, in paise
  std::int64_t dues = 0;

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

  // The tally of `name` on `day`, made if there is none.
  StaffTally& tallyOf(Day& day, std::string_view name) {
    for (auto& tally : day.staff) {
      if (tally.name->first == name) return tally;
    }
    auto& held = *staffNames.try_emplace(std::string(name), 0).first;
    ++held.second;
    return day.staff.emplace_back(StaffTally{&held, 0, 0, {}});
  }
  void addWork(Day& day, std::string_view name, std::int32_t jobs, double revenue) {
    StaffTally& tally = tallyOf(day, name);
    ++tally.rows;
    tally.jobs += jobs;
    tally.revenue.add(revenue);
  }
  void takeOutWork(Day& day, std::string_view name, std::int32_t jobs, double revenue) {
    const auto tally = std::ranges::find_if(
        day.staff, [&](const StaffTally& held) { return held.name->first == name; });
    tally->jobs -= jobs;
    tally->revenue.remove(revenue);
    if (--tally->rows > 0) return;
    const auto held = staffNames.find(tally->name->first);
    if (&*tally != &day.staff.back()) *tally = std::move(day.staff.back());
    day.staff.pop_back();
    if (--held->second == 0) staffNames.erase(held);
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
    // Every appointment is a job, a stylist that is no text one of the empty name.
    addWork(day, part.stylist->first, 1, finiteOrZero(part.price));
    bookings.add(part.booking);
  }
  void takeOut(AppointmentPart& part) {
    customers.remove(part.customer);
    lastVisits.remove(part.visit);
    bookings.remove(part.booking);
    Day& day = part.day->second;
    --day.appointments;
    day.appointmentsAll.remove(part.price);
    if (part.status != AppointmentStatus::cancelled) day.appointmentsKept.remove(part.price);
    if (part.status == AppointmentStatus::completed) --completed;
    if (countsAsPending(part.status)) --pending;
    takeOutWork(day, part.stylist->first, 1, finiteOrZero(part.price));
    if (--part.stylist->second == 0) stylists.erase(part.stylist);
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
    day.billPaidPaise.add(part.bill.paidPaise);
    if (isDue(part.status)) {
      ++dues;
      duesPaise.add(toPaise(part.total));
      duesPaise.add(-part.bill.paidPaise);
    }
    auto& method = methods[static_cast<std::size_t>(part.bill.method)];
    method.paise.add(part.bill.paidPaise);
    // The first of its method, or before the first held (none held: it is to be looked for).
    if (method.bills++ == 0 ||
        (method.first != nullptr && beforeInRecordOrder(part.bill, *method.first))) {
      method.first = &part.bill;
    }
    if (part.staff != nullptr) addWork(day, part.staff->first, 0, finiteOrZero(part.total));
    billOrder.add(part.bill);
  }
  void takeOut(BillPart& part) {
    customers.remove(part.customer);
    billOrder.remove(part.bill);
    auto& method = methods[static_cast<std::size_t>(part.bill.method)];
    method.paise.remove(part.bill.paidPaise);
    --method.bills;
    if (method.first == &part.bill) method.first = nullptr;
    if (isDue(part.status)) {
      --dues;
      duesPaise.remove(toPaise(part.total));
      duesPaise.remove(-part.bill.paidPaise);
    }
    Day& day = part.day->second;
    --day.bills;
    day.billTotal.remove(part.total);
    day.billPaid.remove(part.paid);
    day.billPending.remove(part.total - part.paid);
    day.billDiscount.remove(part.discount);
    day.billPaidPaise.remove(part.bill.paidPaise);
    if (part.staff != nullptr) takeOutWork(day, part.staff->first, 0, finiteOrZero(part.total));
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
    auto& category = part.category->second;
    category.total.add(spentOf(part.amount));
    spent.add(spentOf(part.amount));
    if (category.rows++ == 0 ||
        (category.first != nullptr && beforeInRecordOrder(part.entry, *category.first))) {
      category.first = &part.entry;
    }
    expenseOrder.add(part.entry);
  }
  void takeOut(const ExpensePart& part) {
    expenseOrder.remove(part.entry);
    auto& category = part.category->second;
    category.total.remove(spentOf(part.amount));
    spent.remove(spentOf(part.amount));
    if (category.first == &part.entry) category.first = nullptr;
    if (--category.rows == 0) categories.erase(categories.find(part.category->first));
    --part.day->second.expenseRows;
    if (part.amount) {
      part.day->second.expenses.remove(*part.amount);
      part.date->second.amount.remove(*part.amount);
    }
    if (--part.date->second.rows == 0) expenseDates.erase(expenseDates.find(part.date->first));
    release(part.day);
  }

  void takeOut(CustomerPart& part) { customers.remove(part.entry); }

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
    const CustomerVisit visit{
        std::move(row.clientName), row.mobile, row.date, row.price, std::move(row.village),
        std::move(row.district)};
    const auto day = dayAt(std::move(row.date));
    part = AppointmentPart{day,
                           stylists.try_emplace(std::move(row.stylist), 0).first,
                           countMobile(std::move(row.mobile)),
                           row.price,
                           row.status,
                           {key, day->first, std::string(createdAt), minutesOf(row.time)},
                           {},
                           {}};
    add(part);
    customers.add(part.customer, key, part.booking.createdAt, visit);
    lastVisits.add(part.visit, key, part.booking.createdAt, visit.mobile, visit.date,
                   visit.clientName);
  }
  void putBill(std::string id, BillRow row, std::string_view createdAt) {
    auto& [key, part] = placeOf(bills, std::move(id));
    const CustomerBill customerBill{std::move(row.customerName), row.mobile, row.day,
                                    row.totalAmount};
    const auto day = dayAt(std::move(row.day));
    // Only a bill that names someone counts as work; its name is held by its tally, which lasts
    // as long as the bill.
    const auto* staff = row.staffName.empty() ? nullptr : tallyOf(day->second, row.staffName).name;
    part = BillPart{day,
                    countMobile(std::move(row.mobile)),
                    staff,
                    row.totalAmount,
                    row.amountPaid,
                    row.discount,
                    row.status,
                    {key, row.date, createdAt, row.method, toPaise(row.amountPaid)},
                    {}};
    add(part);
    customers.add(part.customer, key, part.bill.createdAt(), customerBill);
  }
  void putExpense(std::string id, ExpenseRow row, std::string_view createdAt) {
    auto& [key, part] = placeOf(expenses, std::move(id));
    const auto date = expenseDates.try_emplace(row.date).first;
    part = ExpensePart{dayAt(dayOf(row.date)),
                       &*date,
                       &*categories.try_emplace(std::move(row.category)).first,
                       row.amount,
                       {key, row.date, createdAt}};
    add(part);
  }
  void putCustomer(std::string id, const CustomerRecord& row, std::string_view createdAt) {
    auto& [key, part] = placeOf(customerRecords, std::move(id));
    part.createdAt = createdAt;
    customers.add(part.entry, key, part.createdAt, row);
  }
  void removeAppointment(const std::string& id) { removeFrom(appointments, id); }
  void removeBill(const std::string& id) { removeFrom(bills, id); }
  void removeExpense(const std::string& id) { removeFrom(expenses, id); }
  void removeCustomer(const std::string& id) { removeFrom(customerRecords, id); }

  template <class Rows, class Remove>
  void clearRows(Rows& rows, Remove removeOne) {
    std::vector<std::string> ids;
    ids.reserve(rows.size());
    for (const auto& entry : rows) ids.push_back(entry.first);
    for (const auto& id : ids) (this->*removeOne)(id);
  }

  // The first bill in record order of the method at `index`, looked for again if need be.
  [[nodiscard]] const Bill* firstOf(std::size_t index) const {
    const MethodBills& method = methods[index];
    if (method.first != nullptr) return method.first;
    for (const auto& [id, part] : bills) {
      if (static_cast<std::size_t>(part.bill.method) != index) continue;
      if (method.first == nullptr || beforeInRecordOrder(part.bill, *method.first)) {
        method.first = &part.bill;
      }
    }
    return method.first;
  }

  // The first expense in record order of `category`, looked for again if need be.
  [[nodiscard]] const Dated* firstOf(const Categories::value_type& category) const {
    const CategoryExpenses& held = category.second;
    if (held.first != nullptr) return held.first;
    for (const auto& [id, part] : expenses) {
      if (part.category != &category) continue;
      if (held.first == nullptr || beforeInRecordOrder(part.entry, *held.first)) {
        held.first = &part.entry;
      }
    }
    return held.first;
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
      state_->putBill(std::move(key), std::move(*row), createdAt);
    } else {
      state_->removeBill(key);
    }
  } else if (table == EXPENSES_TABLE) {
    if (auto row = readExpense(data)) {
      state_->putExpense(std::move(key), std::move(*row), createdAt);
    } else {
      state_->removeExpense(key);
    }
  } else if (table == CUSTOMERS_TABLE) {
    if (const auto row = readCustomer(data)) {
      state_->putCustomer(std::move(key), *row, createdAt);
    } else {
      state_->removeCustomer(key);
    }
  } else if (table == WHATSAPP_LOG_TABLE) {
    // The page lists every entry, whatever its data holds.
    state_->messages.put(key, createdAt);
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
  } else if (table == CUSTOMERS_TABLE) {
    state_->removeCustomer(key);
  } else if (table == WHATSAPP_LOG_TABLE) {
    state_->messages.remove(key);
  }
}

void Ledger::clear(std::string_view table) {
  if (table == APPOINTMENTS_TABLE) {
    // At once: one by one, a day's bookings would shift along for each one taken out.
    state_->bookings.clear();
    state_->clearRows(state_->appointments, &State::removeAppointment);
  } else if (table == BILLS_TABLE) {
    // At once, for the same reason.
    state_->billOrder.clear();
    state_->clearRows(state_->bills, &State::removeBill);
  } else if (table == EXPENSES_TABLE) {
    state_->expenseOrder.clear();
    state_->clearRows(state_->expenses, &State::removeExpense);
  } else if (table == CUSTOMERS_TABLE) {
    state_->clearRows(state_->customerRecords, &State::removeCustomer);
  } else if (table == WHATSAPP_LOG_TABLE) {
    state_->messages.clear();
  }
}

std::size_t Ledger::rowCount(std::string_view table) const {
  if (table == APPOINTMENTS_TABLE) return state_->appointments.size();
  if (table == BILLS_TABLE) return state_->bills.size();
  if (table == EXPENSES_TABLE) return state_->expenses.size();
  if (table == CUSTOMERS_TABLE) return state_->customerRecords.size();
  if (table == WHATSAPP_LOG_TABLE) return state_->messages.size();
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
  for (const std::string_view table :
       {APPOINTMENTS_TABLE, BILLS_TABLE, EXPENSES_TABLE, CUSTOMERS_TABLE, WHATSAPP_LOG_TABLE}) {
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
    if (table == BILLS_TABLE) state_->billOrder.settle();
    if (table == EXPENSES_TABLE) state_->expenseOrder.settle();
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

std::vector<std::string> Ledger::dayBookings(std::string_view from, std::string_view to) const {
  return state_->bookings.datedIds(from, to);
}

BillsWindow Ledger::bills(std::size_t from, std::size_t count) const {
  const auto& order = state_->billOrder;
  return {static_cast<std::int64_t>(order.size()), order.window(from, count)};
}

PaymentFigures Ledger::payments(std::string_view today) const {
  const State& state = *state_;
  PaymentFigures out;
  out.today = std::string(today);
  if (const Day* day = state.dayOfKey(today)) {
    out.todaysBills = day->bills;
    out.collectedToday = rupeesOf(day->billPaidPaise);
  }
  out.dues = state.dues;
  out.pendingDues = rupeesOf(state.duesPaise);
  // The week runs on through every later day, days to come included.
  Money week;
  for (auto it = state.days.lower_bound(addDays(today, -6)); it != state.days.end(); ++it) {
    out.weekBills += it->second.bills;
    week.add(it->second.billPaidPaise);
  }
  out.weekCollections = rupeesOf(week);
  out.bills = static_cast<std::int64_t>(state.bills.size());

  std::vector<MethodSum> sums;
  if (out.todaysBills > 0) {
    std::array<std::optional<MethodSum>, kMethodCount> ofToday;
    state.billOrder.eachOfDay(today, [&](const Bill& bill) {
      auto& sum = ofToday[static_cast<std::size_t>(bill.method)];
      if (!sum) sum = MethodSum{bill.method, {}, &bill};
      sum->paise.add(bill.paidPaise);
      if (beforeInRecordOrder(bill, *sum->first)) sum->first = &bill;
    });
    for (auto& sum : ofToday) {
      if (sum) sums.push_back(std::move(*sum));
    }
  } else {
    for (std::size_t i = 0; i < kMethodCount; ++i) {
      const auto& method = state.methods[i];
      if (method.bills == 0) continue;
      sums.push_back({static_cast<PaymentMethod>(i), method.paise, state.firstOf(i)});
    }
  }
  out.split = splitOf(std::move(sums));
  return out;
}

StaffFigures Ledger::staff(std::string_view day, std::string_view month) const {
  const State& state = *state_;
  StaffFigures out{std::string(day), std::string(month), {}, {}};
  if (const Day* held = state.dayOfKey(day)) {
    std::vector<std::pair<std::string_view, WorkSum>> sums;
    sums.reserve(held->staff.size());
    for (const auto& tally : held->staff) {
      sums.emplace_back(tally.name->first, WorkSum{tally.jobs, tally.revenue});
    }
    out.onDay = listedWork(std::move(sums));
  }
  // The keys that begin with the month lie together, up to the month with its last digit one
  // higher.
  std::string past(month);
  ++past.back();
  std::unordered_map<const StaffNames::value_type*, WorkSum> byName;
  for (auto it = state.days.lower_bound(month); it != state.days.end() && it->first < past; ++it) {
    for (const auto& tally : it->second.staff) {
      WorkSum& sum = byName[tally.name];
      sum.jobs += tally.jobs;
      sum.revenue.add(tally.revenue);
    }
  }
  std::vector<std::pair<std::string_view, WorkSum>> sums;
  sums.reserve(byName.size());
  for (auto& [name, sum] : byName) sums.emplace_back(name->first, std::move(sum));
  out.inMonth = listedWork(std::move(sums));
  return out;
}

ExpensesWindow Ledger::expenses(std::size_t from, std::size_t count) const {
  const State& state = *state_;
  ExpensesWindow out;
  out.expenses = static_cast<std::int64_t>(state.expenseOrder.size());
  out.total = state.spent.value();
  struct Sum {
    std::string_view category;
    double total;
    const Dated* first;
  };
  std::vector<Sum> sums;
  sums.reserve(state.categories.size());
  for (const auto& category : state.categories) {
    sums.push_back({category.first, category.second.total.value(), state.firstOf(category)});
  }
  // The order first met, then largest first, stably.
  std::ranges::sort(
      sums, [](const Sum& a, const Sum& b) { return beforeInRecordOrder(*a.first, *b.first); });
  std::ranges::stable_sort(sums, [](const Sum& a, const Sum& b) { return a.total > b.total; });
  out.byCategory.reserve(sums.size());
  for (const auto& sum : sums) out.byCategory.push_back({std::string(sum.category), sum.total});
  out.window = state.expenseOrder.window(from, count);
  return out;
}

MessagesWindow Ledger::messages(std::size_t from, std::size_t count) const {
  const auto& order = state_->messages;
  return {static_cast<std::int64_t>(order.size()), order.newestFirst(from, count)};
}

std::vector<std::string> Ledger::messageIds() const { return state_->messages.ids(); }

std::vector<CustomerDraft> Ledger::customers() const { return state_->customers.rows(); }

CustomersWindow Ledger::customersWindow(const CustomerQuery& query) const {
  return state_->customerIndex.window(state_->customers, query);
}

std::vector<LastVisit> Ledger::lastVisits() const { return state_->lastVisits.visits(); }

CustomerHistory Ledger::customerHistory(std::string_view mobile) const {
  return state_->customers.history(mobile);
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

std::vector<std::string> currentDayBookings(std::string_view from, std::string_view to) {
  return answeredBy([&](const Ledger& ledger) { return ledger.dayBookings(from, to); });
}

BillsWindow currentBills(std::size_t from, std::size_t count) {
  return answeredBy([&](const Ledger& ledger) { return ledger.bills(from, count); });
}

PaymentFigures currentPayments(std::string_view today) {
  return answeredBy([&](const Ledger& ledger) { return ledger.payments(today); });
}

StaffFigures currentStaff(std::string_view day, std::string_view month) {
  return answeredBy([&](const Ledger& ledger) { return ledger.staff(day, month); });
}

ExpensesWindow currentExpenses(std::size_t from, std::size_t count) {
  return answeredBy([&](const Ledger& ledger) { return ledger.expenses(from, count); });
}

MessagesWindow currentMessages(std::size_t from, std::size_t count) {
  return answeredBy([&](const Ledger& ledger) { return ledger.messages(from, count); });
}

std::vector<std::string> currentMessageIds() {
  return answeredBy([](const Ledger& ledger) { return ledger.messageIds(); });
}

CustomersWindow currentCustomersWindow(const CustomerQuery& query) {
  return answeredBy([&](const Ledger& ledger) { return ledger.customersWindow(query); });
}

std::vector<LastVisit> currentLastVisits() {
  return answeredBy([](const Ledger& ledger) { return ledger.lastVisits(); });
}

CustomerHistory currentCustomerHistory(std::string_view mobile) {
  return answeredBy([&](const Ledger& ledger) { return ledger.customerHistory(mobile); });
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
          // The customer list in the order most pages sort by, so that its first open finds it.
          if (!stop.stop_requested()) (void)process.ledger.customersWindow(CustomerQuery{});
        } catch (const Stopped&) {
          // Asked to stop: what was read is left for the next answer to finish.
        } catch (const std::exception&) {
          // The first answer reads again and reports the failure.
        }
      });
}

}  // namespace velmora::figures
