#pragma once

#include <string_view>

#include "core/api/route_call.hpp"

// The money figures of the Dashboard and the Reports page, worked out in the core:
//
//   GET /api/figures/dashboard?today=YYYY-MM-DD
//   GET /api/figures/revenue?from=YYYY-MM-DD&to=YYYY-MM-DD
//
// For a signed-in caller allowed to read appointments, bills and expenses, by the check the
// table read GET /api/data/<table> applies; otherwise the answer that read gives (401 without a
// session, 403 without the right). A day that is missing or no valid day answers 400. Store
// failures throw; the router answers them with 500.
namespace velmora::figures {

inline constexpr std::string_view BAD_DAY_SENTENCE = "Please choose a valid day.";

api::ApiResponse handleFigures(const api::RouteCall& call);

}  // namespace velmora::figures
