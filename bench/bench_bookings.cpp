// A guest's booking on the SQLite store at one and ten years of appointments (9,000 a year, spread
// over the days, slots and five stylists as a busy salon fills them):
// - BM_TakenSlotCheck: the taken-slot check alone, inside a write sequence, as the booking runs it
//   while it holds the write lock;
// - BM_TakenSlotReadingEveryAppointment: the same answer worked out by reading every appointment,
//   the yardstick the look-up should stay far below;
// - BM_GuestBooking: the whole POST /api/data/appointments without a session, at a free time,
//   through the local API entry point (its durable commit included).
// Measured, never asserted: the first and the last should stay flat from one year to ten.
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/salon_stores.hpp"
#include "bench/sample_records.hpp"
#include "core/backend/router.hpp"
#include "core/bookings/booking_hooks.hpp"
#include "core/bookings/booking_page.hpp"
#include "core/bookings/customer_booking.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"
#include "core/util/memory.hpp"

namespace velmora::bookings {
namespace {

constexpr int kPerYear = 9'000;
constexpr std::array<const char*, 5> kStylists{"Asha Rao", "Priya Sharma", "Meera Iyer",
                                               "Ravi Kumar", "Neha Singh"};
constexpr std::array<const char*, 19> kSlots{
    "10:00 AM", "10:30 AM", "11:00 AM", "11:30 AM", "12:00 PM", "12:30 PM", "01:00 PM",
    "01:30 PM", "02:00 PM", "02:30 PM", "03:00 PM", "03:30 PM", "04:00 PM", "04:30 PM",
    "05:00 PM", "05:30 PM", "06:00 PM", "06:30 PM", "07:00 PM"};
constexpr std::int64_t kFirstDayMs = 1'420'070'400'000;  // 2015-01-01
constexpr std::int64_t kDayMs = 86'400'000;

// As the server and the desktop host do at start.
const bool kFreedMemoryKept = (util::keepFreedMemory(), true);

std::string dayKey(std::int64_t day) {
  return util::isoFromMs(kFirstDayMs + day * kDayMs).substr(0, 10);
}

// Appointment n: about 25 a day, each day's at distinct stylist and slot pairs.
Json appointment(int n) {
  const int perDay = kPerYear / 365 + 1;
  const int inDay = n % perDay;
  return {{"clientName", "Customer " + std::to_string(n % 4'000)},
          {"mobile", "98" + std::to_string(10'000'000 + n % 4'000)},
          {"service", "Haircut, Head massage"},
          {"stylist", kStylists[static_cast<std::size_t>(inDay) % kStylists.size()]},
          {"date", dayKey(n / perDay)},
          {"time", kSlots[static_cast<std::size_t>(inDay) % kSlots.size()]},
          {"durationMinutes", 60},
          {"price", 750},
          {"status", n % 13 == 0 ? "cancelled" : "completed"},
          {"paymentMethod", "upi"},
          {"paymentStatus", "paid"}};
}

// One database per number of years, filled once and removed at exit.
class Salons {
 public:
  store::SqliteStore& use(int years) {
    return stores_.use(years, [years](store::SqliteStore& records) {
      store::withWriteLock([&] {
        bench::putOwner(records);
        for (std::size_t i = 0; i < kStylists.size(); ++i) {
          records.put(STAFF_TABLE,
                      {"st-" + std::to_string(i),
                       {{"name", kStylists[i]}, {"role", "Stylist"}, {"status", "available"}},
                       "2015-01-01T00:00:00.000Z",
                       "2015-01-01T00:00:00.000Z"});
        }
        // Bills beside them, as a salon keeps, so the look-up finds its rows among others.
        for (int n = 0; n < years * kPerYear; ++n) {
          const auto at = util::isoFromMs(kFirstDayMs + n * 3'500'000LL);
          records.put(APPOINTMENTS_TABLE, {"ap-" + std::to_string(n), appointment(n), at, at});
          records.put("bills", {"bill-" + std::to_string(n), bench::sampleBill(n), at, at});
        }
      });
    });
  }

 private:
  bench::SalonStores stores_;
};

Salons& salons() {
  static Salons instance;
  return instance;
}

// A booking of a time held in the middle of the stored years: the check has rows to look at.
Json heldBooking(int years) {
  Json booking = appointment(years * kPerYear / 2);
  booking["status"] = "pending";
  return booking;
}

void BM_TakenSlotCheck(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  auto& store = salons().use(years);
  const Json booking = heldBooking(years);
  const std::string date = booking["date"];
  const std::string time = booking["time"];
  const store::FieldText slot[] = {{"date", date}, {"time", time}};
  store::withWriteLock([&] {
    for (auto _ : state) {
      bool taken = false;
      for (const auto& held : store.recordsWithTexts(APPOINTMENTS_TABLE, slot)) {
        taken = taken || holdsSlot(held.data, booking);
      }
      if (!taken) state.SkipWithError("the held time was not found");
      benchmark::DoNotOptimize(taken);
    }
  });
  state.counters["appointments"] = years * kPerYear;
}

void BM_TakenSlotReadingEveryAppointment(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  auto& store = salons().use(years);
  const Json booking = heldBooking(years);
  store::withWriteLock([&] {
    for (auto _ : state) {
      bool taken = false;
      for (const auto& held : store.all(APPOINTMENTS_TABLE)) {
        taken = taken || holdsSlot(held.data, booking);
      }
      if (!taken) state.SkipWithError("the held time was not found");
      benchmark::DoNotOptimize(taken);
    }
  });
  state.counters["appointments"] = years * kPerYear;
}

void BM_GuestBooking(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  salons().use(years);
  static int next = 0;
  for (auto _ : state) {
    // A free time each: days after the stored years, one stylist after another.
    const int n = next++;
    Json booking = appointment(0);
    booking["id"] = "ap-guest-" + std::to_string(n);
    booking["village"] = "Kottayam";
    booking["stylist"] = kStylists[static_cast<std::size_t>(n) % kStylists.size()];
    booking["date"] = dayKey(4'000 + n / static_cast<int>(kStylists.size()));
    booking["paymentMethod"] = "cash";
    forgetCustomerBookings();  // the minute's share is not what is measured
    auto answer =
        backend::handleLocalRequest({"POST", "/api/data/appointments", util::toJson(booking), ""});
    if (answer.status != 200) state.SkipWithError("the guest booking was refused");
    benchmark::DoNotOptimize(api::answerBody(std::move(answer)));
  }
  state.counters["appointments"] = years * kPerYear;
}

BENCHMARK(BM_TakenSlotCheck)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TakenSlotReadingEveryAppointment)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuestBooking)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bookings
