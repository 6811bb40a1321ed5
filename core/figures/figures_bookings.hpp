#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The Dashboard's confirmation list: every appointment, today's first by time, then the coming
// days soonest first, then the past newest first, with a head before each run of one day's
// bookings. The rules are the page's (app/pages/reports/confirmationOrder.ts and
// confirmationDays.ts). The bookings are kept in order as they come and go, so that a window of
// the list costs the days before it and the rows in it, never a sort of every appointment.
namespace velmora::figures {

// A time label such as "10:30 AM" as minutes after midnight, read as the page reads it
// (trimmed, /^(\d{1,2}):(\d{2})\s*([AP]M)$/i); -1 for any other text.
int minutesOf(std::string_view time);

// What places one appointment in the list. The order holds it by address: its owner keeps it
// there, unchanged, from add to remove, and keeps the texts `id` and `date` view alive as long.
struct Booking {
  std::string_view id;    // the record's id
  std::string_view date;  // the date text as the page reads it
  std::string createdAt;  // with the id, the record's place in the table
  int minutes = -1;       // minutesOf its time
};

// The head of a run of bookings of one day: the date text of the first of them.
struct DayHead {
  std::string date;
  bool operator==(const DayHead&) const = default;
};

// A booking, by its place among all the bookings and its record's id.
struct ListedBooking {
  std::int64_t index = 0;
  std::string id;
  bool operator==(const ListedBooking&) const = default;
};

using ListEntry = std::variant<DayHead, ListedBooking>;

struct BookingsWindow {
  std::int64_t bookings = 0;  // every booking of the list
  std::int64_t entries = 0;   // bookings and heads
  std::vector<ListEntry> window;
  bool operator==(const BookingsWindow&) const = default;
};

class BookingOrder {
 public:
  void add(const Booking& booking);
  // `booking` as it was added; one not held is no error.
  void remove(const Booking& booking);
  // Every booking taken out at once, before their owner lets them go.
  void clear();

  [[nodiscard]] std::size_t size() const { return size_; }

  // The entries from `from` on, at most `count` of them, of the list on `today`, a valid day key.
  [[nodiscard]] BookingsWindow window(std::string_view today, std::size_t from,
                                      std::size_t count) const;

  // The ids of the bookings whose date text lies from `from` to `to` (both included, compared as
  // the page's `<` compares texts), in record order. Costs those dates, not the list.
  [[nodiscard]] std::vector<std::string> datedIds(std::string_view from, std::string_view to) const;

 private:
  // Texts by UTF-16 code units, as the page's `<` orders them.
  struct TextOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  struct RecordOrder {
    bool operator()(const Booking* a, const Booking* b) const;
  };
  // The bookings of one date and time, in record order.
  using Run = std::vector<const Booking*>;
  struct DateRuns {
    std::size_t count = 0;
    std::map<int, Run> byMinutes;
  };
  using Dates = std::map<std::string, DateRuns, TextOrder>;

  Dates dates_;
  std::size_t size_ = 0;
};

}  // namespace velmora::figures
