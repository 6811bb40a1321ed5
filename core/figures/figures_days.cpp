/*
 * Checks day keys and does calendar arithmetic on them, by reading their digits into a std::chrono
 * date and printing the result back as text. The digits are read at fixed places unchecked, so
 * addDays needs a key already known to be valid.
 */
#include "core/figures/figures_days.hpp"

#include <array>
#include <chrono>
#include <cstdio>

namespace velmora::figures {
namespace {

int digitsAt(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The key's day as the calendar names it; valid or not, as the digits say.
std::chrono::year_month_day calendarDayOf(std::string_view key) {
  return {std::chrono::year{digitsAt(key, 0, 4)},
          std::chrono::month{static_cast<unsigned>(digitsAt(key, 5, 2))},
          std::chrono::day{static_cast<unsigned>(digitsAt(key, 8, 2))}};
}

std::string keyOf(const std::chrono::year_month_day& day) {
  std::array<char, 16> text{};
  const int written =
      std::snprintf(text.data(), text.size(), "%04d-%02u-%02u", static_cast<int>(day.year()),
                    static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  // snprintf gives a negative count on failure, which makes an empty key here.
  return {text.data(), written > 0 ? static_cast<std::size_t>(written) : 0};
}

}  // namespace

bool isFiguresDay(std::string_view text) {
  constexpr std::size_t kLength = 10;
  if (text.size() != kLength) return false;
  for (std::size_t i = 0; i < kLength; ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
  }
  // Fixed-width digits sort as text in date order, so the bounds need no parsing.
  if (text < FIRST_FIGURES_DAY || text > LAST_FIGURES_DAY) return false;
  // Digits alone would let 2023-02-29 or a month 13 through.
  return calendarDayOf(text).ok();
}

std::string addDays(std::string_view key, int days) {
  // Counting in sys_days carries over month ends and leap days: 2024-03-01 with -6 gives
  // 2024-02-24.
  return keyOf(std::chrono::sys_days{calendarDayOf(key)} + std::chrono::days{days});
}

std::string firstOfMonth(std::string_view key) {
  std::string first(key.substr(0, 8));
  first += "01";
  return first;
}

}  // namespace velmora::figures
