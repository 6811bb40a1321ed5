#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/auth/password.hpp"
#include "core/auth/routes.hpp"
#include "core/auth/session.hpp"
#include "core/store/memory_store.hpp"
#include "core/store/table_names.hpp"
#include "core/util/clock.hpp"
#include "core/util/random.hpp"

namespace velmora::auth::testing {

// One hour on the clock the session rules read.
inline constexpr std::int64_t kHourMs = 3'600'000;

// The routes called with the pieces of a request, as the router hands them over.
inline api::ApiResponse handleAuth(std::string_view action, std::string_view method,
                                   const Json& body, std::string_view bearerToken) {
  const api::QueryParams query;
  return auth::handleAuth({method, action, body, query, bearerToken});
}
inline api::ApiResponse handleUsers(std::string_view method, const Json& body,
                                    const api::QueryParams& query, std::string_view bearerToken) {
  return auth::handleUsers({method, std::nullopt, body, query, bearerToken});
}

// A fresh memory store, a session table in a temporary folder, and a fake clock that starts
// well past every earlier test's throttle window.
class AuthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::int64_t nextStart = 1'800'000'000'000;
    nextStart += 100'000'000;
    clock_.emplace(nextStart);
    startMs_ = nextStart;
    store_ = std::make_shared<store::MemoryStore>();
    store::setStore(store_);
    folder_ = std::filesystem::temp_directory_path() / util::randomId("velmora-auth");
    openSessionTable(folder_);
  }

  void TearDown() override {
    closeSessionTable();
    std::filesystem::remove_all(folder_);
    store::setStore(nullptr);
    clock_.reset();
  }

  // bcrypt is slow on purpose; each PIN is hashed once per run.
  static const std::string& hashOf(const std::string& pin) {
    static std::map<std::string, std::string> hashes;
    auto found = hashes.find(pin);
    if (found == hashes.end()) found = hashes.emplace(pin, hashPassword(pin)).first;
    return found->second;
  }

  std::string addAccount(const std::string& userId, const std::string& role,
                         const std::string& pin = "Garden7", bool active = true) {
    const std::string id = util::randomId("user");
    const std::string now = util::nowIso();
    store_->put(store::USERS_TABLE, {id,
                                     Json{{"userId", userId},
                                          {"name", userId + " name"},
                                          {"role", role},
                                          {"passwordHash", hashOf(pin)},
                                          {"active", active},
                                          {"createdAt", now}},
                                     now, now});
    return id;
  }

  // Signs in through the route and answers the token.
  std::string signIn(const std::string& userId, const std::string& pin = "Garden7") {
    const auto answer =
        handleAuth("login", "POST", Json{{"userId", userId}, {"password", pin}}, "");
    EXPECT_EQ(answer.status, 200) << answer.data.dump();
    return answer.data.value("session", Json::object()).value("token", "");
  }

  std::optional<util::ScopedFakeClock> clock_;
  std::int64_t startMs_ = 0;
  std::shared_ptr<store::MemoryStore> store_;
  std::filesystem::path folder_;
};

}  // namespace velmora::auth::testing
