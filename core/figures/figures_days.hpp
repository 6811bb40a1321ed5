#pragma once

#include <string>
#include <string_view>

// The day keys the figures are asked for: YYYY-MM-DD texts naming calendar days, compared as
// text, with the calendar arithmetic the page does on them (no time zones).
namespace velmora::figures {

// The first and last days a caller may name, as the Reports page allows them.
inline constexpr std::string_view FIRST_FIGURES_DAY = "2000-01-01";
inline constexpr std::string_view LAST_FIGURES_DAY = "2999-12-31";

// Whether `text` is exactly YYYY-MM-DD, a real calendar day from FIRST_FIGURES_DAY to
// LAST_FIGURES_DAY.
bool isFiguresDay(std::string_view text);

// The key of the day `days` calendar days after (or before) the valid day `key`.
std::string addDays(std::string_view key, int days);

// The key of the first day of the month of the valid day `key`.
std::string firstOfMonth(std::string_view key);

}  // namespace velmora::figures
