#pragma once

#include <optional>
#include <string_view>

#include "core/api/route_call.hpp"
#include "core/api/table_hooks.hpp"

namespace velmora::backend {

// The handler of /api/<area>/..., or nothing for an area that does not exist.
std::optional<api::AreaHandler> areaHandler(std::string_view area);

// The hooks every area registered for its tables, gathered once on first use.
const api::TableHookRegistry& tableHooks();

}  // namespace velmora::backend
