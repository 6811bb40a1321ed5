#include "core/figures/figures_bookings.hpp"

#include <algorithm>
#include <limits>

#include "core/util/utf16.hpp"

namespace velmora::figures {
namespace {

bool isDecimal(char c) { return c >= '0' && c <= '9'; }

// ^\d{4}-\d{2}-\d{2}$: a date the page names, real day or not.
bool isDateShaped(std::string_view date) {
  constexpr std::size_t kLength = 10;
  if (date.size() != kLength) return false;
  for (std::size_t i = 0; i < kLength; ++i) {
    if (i == 4 || i == 7 ? date[i] != '-' : !isDecimal(date[i])) return false;
  }
  return true;
}

// One walk of the list in the page's order, date by date, keeping the entries of the window.
// A date before the window and a time before it are stepped over by their counts; once the
// window is full, only the heads still to come are counted.
template <class Dates, class Run>
class Walk {
 public:
  Walk(std::size_t from, std::size_t count)
      : from_(from),
        end_(count > std::numeric_limits<std::size_t>::max() - from
                 ? std::numeric_limits<std::size_t>::max()
                 : from + count) {}

  // `earlier`: the date's head is "Earlier", as for every past date and every date that is no
  // day. Every other head ("Today", "Tomorrow", a named day) is one date's alone, so a date
  // starts a head of its own unless it and the date before are both "Earlier".
  void visit(const typename Dates::value_type& date, bool earlier, bool newestFirst) {
    const bool head = !earlier || !lastEarlier_;
    lastEarlier_ = earlier;
    if (head) ++heads_;
    if (full()) return;
    const std::size_t size = date.second.count + (head ? 1 : 0);
    if (entry_ + size <= from_) {
      entry_ += size;
      index_ += static_cast<std::int64_t>(date.second.count);
      return;
    }
    if (head) {
      if (entry_ >= from_) window_.emplace_back(DayHead{date.first});
      ++entry_;
    }
    if (newestFirst) {
      for (auto run = date.second.byMinutes.rbegin(); run != date.second.byMinutes.rend(); ++run) {
        take(run->second);
      }
    } else {
      for (const auto& [minutes, run] : date.second.byMinutes) take(run);
    }
  }

  [[nodiscard]] bool full() const { return entry_ >= end_; }
  [[nodiscard]] std::size_t heads() const { return heads_; }
  std::vector<ListEntry> window() && { return std::move(window_); }

 private:
  void take(const Run& run) {
    if (full()) return;
    if (entry_ + run.size() <= from_) {
      entry_ += run.size();
      index_ += static_cast<std::int64_t>(run.size());
      return;
    }
    for (const Booking* booking : run) {
      if (full()) return;
      if (entry_ >= from_) window_.emplace_back(ListedBooking{index_, std::string(booking->id)});
      ++entry_;
      ++index_;
    }
  }

  std::size_t from_;
  std::size_t end_;
  std::size_t entry_ = 0;   // the place of the next entry, until the window is full
  std::int64_t index_ = 0;  // the index of the next booking, as long
  std::size_t heads_ = 0;
  bool lastEarlier_ = false;
  std::vector<ListEntry> window_;
};

}  // namespace

int minutesOf(std::string_view time) {
  const std::string trimmed = util::webTrim(time);
  const std::string_view text = trimmed;
  std::size_t hourDigits = 0;
  while (hourDigits < text.size() && isDecimal(text[hourDigits])) ++hourDigits;
  if (hourDigits < 1 || hourDigits > 2 || text.size() < hourDigits + 5) return -1;
  if (text[hourDigits] != ':' || !isDecimal(text[hourDigits + 1]) ||
      !isDecimal(text[hourDigits + 2])) {
    return -1;
  }
  const char half = text[text.size() - 2];
  const char m = text[text.size() - 1];
  const bool am = half == 'a' || half == 'A';
  const bool pm = half == 'p' || half == 'P';
  if ((!am && !pm) || (m != 'm' && m != 'M')) return -1;
  // What lies between the minutes and the AM or PM is white space only: trimmed, nothing is left.
  const std::size_t gapStart = hourDigits + 3;
  if (!util::webTrim(text.substr(gapStart, text.size() - 2 - gapStart)).empty()) return -1;
  int hours = 0;
  for (std::size_t i = 0; i < hourDigits; ++i) hours = hours * 10 + (text[i] - '0');
  const int minutes = (text[hourDigits + 1] - '0') * 10 + (text[hourDigits + 2] - '0');
  return (hours % 12 + (pm ? 12 : 0)) * 60 + minutes;
}

bool BookingOrder::TextOrder::operator()(std::string_view a, std::string_view b) const {
  return util::compareUtf16(a, b) < 0;
}

bool BookingOrder::RecordOrder::operator()(const Booking* a, const Booking* b) const {
  if (const int c = util::compareUtf16(a->createdAt, b->createdAt); c != 0) return c < 0;
  return util::compareUtf16(a->id, b->id) < 0;
}

void BookingOrder::add(const Booking& booking) {
  auto date = dates_.find(booking.date);
  if (date == dates_.end()) date = dates_.emplace(std::string(booking.date), DateRuns{}).first;
  Run& run = date->second.byMinutes[booking.minutes];
  // A table read whole comes in record order: each booking goes last in its run.
  run.insert(std::upper_bound(run.begin(), run.end(), &booking, RecordOrder{}), &booking);
  ++date->second.count;
  ++size_;
}

void BookingOrder::remove(const Booking& booking) {
  const auto date = dates_.find(booking.date);
  if (date == dates_.end()) return;
  auto& byMinutes = date->second.byMinutes;
  const auto run = byMinutes.find(booking.minutes);
  if (run == byMinutes.end()) return;
  const auto held =
      std::lower_bound(run->second.begin(), run->second.end(), &booking, RecordOrder{});
  if (held == run->second.end() || *held != &booking) return;
  run->second.erase(held);
  --size_;
  if (run->second.empty()) byMinutes.erase(run);
  if (--date->second.count == 0) dates_.erase(date);
}

void BookingOrder::clear() {
  dates_.clear();
  size_ = 0;
}

BookingsWindow BookingOrder::window(std::string_view today, std::size_t from,
                                    std::size_t count) const {
  Walk<Dates, Run> walk(from, count);
  auto at = dates_.lower_bound(today);
  const auto past = at;  // the dates before it are past
  if (at != dates_.end() && at->first == today) {
    walk.visit(*at, false, false);
    ++at;
  }
  for (; at != dates_.end(); ++at) walk.visit(*at, !isDateShaped(at->first), false);
  // Past the first past date there is no head left to count.
  for (auto date = past; date != dates_.begin();) {
    --date;
    walk.visit(*date, true, true);
    if (walk.full()) break;
  }
  BookingsWindow out;
  out.bookings = static_cast<std::int64_t>(size_);
  out.entries = static_cast<std::int64_t>(size_ + walk.heads());
  out.window = std::move(walk).window();
  return out;
}

std::vector<std::string> BookingOrder::datedIds(std::string_view from, std::string_view to) const {
  std::vector<const Booking*> dated;
  for (auto date = dates_.lower_bound(from); date != dates_.end() && !TextOrder{}(to, date->first);
       ++date) {
    for (const auto& [minutes, run] : date->second.byMinutes) {
      dated.insert(dated.end(), run.begin(), run.end());
    }
  }
  std::ranges::sort(dated, RecordOrder{});
  std::vector<std::string> ids;
  ids.reserve(dated.size());
  for (const Booking* booking : dated) ids.emplace_back(booking->id);
  return ids;
}

}  // namespace velmora::figures
