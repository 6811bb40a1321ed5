/*
 * Finds the handler that serves an area and gathers the hooks for tables. Two arrays fixed at
 * compile time hold plain function pointers: the router looks up the first by the second piece of
 * the path, and the second is run through once to fill a registry that later calls share.
 */
#include "core/backend/route_table.hpp"

#include <array>
#include <utility>

#include "core/auth/routes.hpp"
#include "core/backend/audit_log.hpp"
#include "core/backend/data_routes.hpp"
#include "core/backend/health_route.hpp"
#include "core/backend/legacy_routes.hpp"
#include "core/backend/store_routes.hpp"
#include "core/backup/backup_routes.hpp"
#include "core/backup/drive_routes.hpp"
#include "core/billing/bill_hooks.hpp"
#include "core/bookings/booking_hooks.hpp"
#include "core/bookings/booking_routes.hpp"
#include "core/feedback/feedback_hooks.hpp"
#include "core/figures/figures_routes.hpp"

namespace velmora::backend {
namespace {

// A new area is one module with its handler and one row here.
constexpr std::array<std::pair<std::string_view, api::AreaHandler>, 11> kAreas{{
    {"health", &handleHealth},
    {"auth", &auth::handleAuth},
    {"users", &auth::handleUsers},
    {"audit", &handleAudit},
    {"data", &handleData},
    {"legacy", &handleLegacyImport},
    {"backup", &backup::handleBackup},
    {"drive", &backup::handleDrive},
    {"booking", &bookings::handleBooking},
    {"store", &handleStore},
    {"figures", &figures::handleFigures},
}};

// Areas whose tables need more than the generic data route.
constexpr std::array<api::TableHookModule, 3> kTableHookModules{
    &billing::registerTableHooks,
    &bookings::registerTableHooks,
    &feedback::registerTableHooks,
};

}  // namespace

// Compares the name exactly, letter case included: "data" finds a handler, "Data" does not.
std::optional<api::AreaHandler> areaHandler(std::string_view area) {
  for (const auto& [name, handler] : kAreas) {
    if (name == area) return handler;
  }
  return std::nullopt;
}

const api::TableHookRegistry& tableHooks() {
  // Concurrent first calls wait here for one gathering. Were a module to throw, nothing would be
  // kept and the next call would gather again.
  static const api::TableHookRegistry registry = [] {
    api::TableHookRegistry gathered;
    for (const auto addHooks : kTableHookModules) addHooks(gathered);
    return gathered;
  }();
  return registry;
}

}  // namespace velmora::backend
