#pragma once

#include <string_view>

#include "core/api/route_call.hpp"

// The money figures of the Dashboard and the Reports page, and the Dashboard's confirmation list,
// worked out in the core:
//
//   GET /api/figures/dashboard?today=YYYY-MM-DD
//   GET /api/figures/revenue?from=YYYY-MM-DD&to=YYYY-MM-DD
//   GET /api/figures/bookings?today=YYYY-MM-DD&from=N&count=M
//
// For a signed-in caller allowed to read the tables they are drawn from (appointments, bills and
// expenses; the list, appointments alone), by the check the table read GET /api/data/<table>
// applies; otherwise the answer that read gives (401 without a session, 403 without the right).
// A day that is missing or no valid day answers 400. Store failures throw; the router answers
// them with 500.
//
// The list answers {"today", "bookings", "entries", "from", "window"}: how many bookings it has,
// how many entries with the days' heads, and its entries from index `from` (default 0), at most
// `count` (1 to 500, default 100) of them. An entry is {"head": <the date text of the first
// booking under it>} or {"index": <the booking's place among the bookings>, "row": <the
// appointment as the table read writes it>}.
namespace velmora::figures {

inline constexpr std::string_view BAD_DAY_SENTENCE = "Please choose a valid day.";
inline constexpr std::string_view BAD_PART_SENTENCE = "Please ask for a valid part of the list.";

api::ApiResponse handleFigures(const api::RouteCall& call);

}  // namespace velmora::figures
