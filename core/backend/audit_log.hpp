#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/api/route_call.hpp"
#include "core/auth/session.hpp"
#include "core/store/record_store.hpp"

namespace velmora::backend {

inline constexpr std::array<std::string_view, 2> AUDITED_TABLES{"bills", "expenses"};
inline constexpr std::size_t AUDIT_LIST_LIMIT = 500;

enum class AuditAction { Update, Delete };

bool isAuditedTable(std::string_view table);

// Records `before` (the record as stored before the change) and who changes it.
// Takes no lock: call it inside the write sequence of the change, before the write.
void writeAudit(store::RecordStore& store, std::string_view table, AuditAction action,
                const store::StoredRecord& before, const auth::CurrentSession& session);

// GET /api/audit (the owner's activity log) and POST /api/audit/restore.
// Store failures throw; the router answers them with 500.
api::ApiResponse handleAudit(const api::RouteCall& call);

}  // namespace velmora::backend
