#pragma once

#include <string_view>

#include "core/api/table_hooks.hpp"

namespace velmora::feedback {

inline constexpr std::string_view FEEDBACK_TABLE = "feedback";

// Customers leave feedback from the customer mode, where nobody is signed in: such a request
// keeps only the name, the rating and the comment, and a read without a session answers only
// those with the id and the time it was stored. Signed-in access keeps the table's rule.
void registerTableHooks(api::TableHookRegistry& registry);

}  // namespace velmora::feedback
