#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/auth/session.hpp"
#include "core/backend/router.hpp"
#include "core/bookings/booking_hooks.hpp"
#include "core/store/memory_store.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"

namespace velmora::backend::testing {

// A fresh memory store and clock per test; sign in any role with signIn().
class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_shared<store::MemoryStore>();
    store::setStore(store_);
    bookings::forgetCustomerBookings();
  }
  void TearDown() override { store::setStore(nullptr); }

  // Stores an account with this role and starts a session for it (ending any other).
  std::string signIn(const std::string& role) {
    const std::string rowId = "user-" + role;
    Json user = {{"userId", role + "1"}, {"name", "A " + role}, {"role", role}, {"active", true}};
    store_->put("users", {rowId, user, "2025-01-01T00:00:00.000Z", "2025-01-01T00:00:00.000Z"});
    return auth::startSession(rowId, false).token;
  }

  api::ApiResponse call(const std::string& method, const std::string& path,
                        std::optional<std::string> body = std::nullopt,
                        const std::string& token = "") {
    return handleLocalRequest(LocalRequest{method, path, std::move(body), token});
  }
  template <std::same_as<Json> Body>
  api::ApiResponse call(const std::string& method, const std::string& path, const Body& body,
                        const std::string& token) {
    return call(method, path, util::toJson(body), token);
  }

  std::shared_ptr<store::MemoryStore> store_;
  util::ScopedFakeClock clock_{1'750'000'000'000, 1};  // mid-2025, each reading 1 ms on
};

inline Json errorBody(const std::string& message) { return Json{{"error", message}}; }

// The answer's body as the transport sends it, read back.
inline Json bodyOf(const api::ApiResponse& response) {
  return util::parseJson(api::answerBody(response)).value_or(Json());
}

// Fails every put into `refusedTable`, as a full disk would; all else works.
class RefusingStore final : public store::MemoryStore {
 public:
  void put(std::string_view table, const store::StoredRecord& record) override {
    if (table == refusedTable) throw store::StoreError("disk full");
    MemoryStore::put(table, record);
  }
  std::string refusedTable;
};

}  // namespace velmora::backend::testing
