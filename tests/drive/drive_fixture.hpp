/*
 * Runs the Drive tests against one loopback server that plays both the cloud service and Google
 * Drive. DriveTest points both endpoints at it, installs a memory store and a temporary data
 * folder, and starts a fake clock at kStartMs. The code under test then talks HTTP to the fake,
 * whose handlers log a request before answering it from the scripted fields; tests read the log
 * back with seenAt. Handlers run on the server's side, so the log, the queued claims and the
 * handlers' use of the file list share one mutex.
 */
#pragma once

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/drive_target.hpp"
#include "core/backup/drive_token.hpp"
#include "core/net/cloud_client.hpp"
#include "core/net/drive_http.hpp"
#include "core/store/data_folder.hpp"
#include "core/store/memory_store.hpp"
#include "core/store/table_names.hpp"
#include "core/util/clock.hpp"

#include "loopback_server.hpp"

namespace velmora::backup::testing {

// The backup password the Drive tests set.
inline constexpr const char* kPassword = "Tulip-9921";

// The sentence of the Drive error a call raised, or "no error".
inline std::string driveErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const DriveError& error) {
    return error.what();
  }
  // A text instead of a failure lets a missing refusal show up as a plain mismatch in the test.
  // Exceptions of another type are not caught and reach the test.
  return "no error";
}

inline constexpr std::int64_t kStartMs = 1'750'000'000'000;  // mid-2025

struct Seen {
  std::string method;
  std::string target;  // path and query as sent
  std::string body;
  std::string contentType;
  std::string authorization;
};

struct FakeFile {
  std::string id;
  std::string name;
  std::string createdTime;
  // Listed as a JSON string, as Drive sends it; without a value the listing leaves the key out.
  std::optional<std::string> size;
  std::string content;
};

struct Scripted {
  int status = 200;
  std::string body;
};

// The cloud service and Google Drive on one loopback server. Drive's folder is `files`, newest
// first; a new upload goes to the front.
class FakeCloudAndDrive {
 public:
  FakeCloudAndDrive() {
    auto& routes = server_.routes();
    routes.Get("/oauth/google/claim", [this](const auto& req, auto& res) {
      const Scripted answer = nextClaim(req);
      res.status = answer.status;
      res.set_content(answer.body, "application/json");
    });
    routes.Post("/oauth/google/refresh", [this](const auto& req, auto& res) {
      // The answer is copied before the hook runs and sent after it returns, so the hook acts
      // while the client still waits for its new token.
      const Scripted answer = record(req, refreshAnswer);
      if (onRefresh) onRefresh();
      res.status = answer.status;
      res.set_content(answer.body, "application/json");
    });
    routes.Get("/drive/v3/files", [this](const auto& req, auto& res) {
      const int status = record(req, listStatus);
      if (status != 200) return void(res.status = status);
      // One thread cannot lock a std::mutex twice, so record must have returned before the lock is
      // taken here.
      std::lock_guard lock(mutex_);
      Json list = Json::array();
      for (const auto& file : files) {
        Json entry = {{"id", file.id}, {"name", file.name}, {"createdTime", file.createdTime}};
        if (file.size) entry["size"] = *file.size;
        list.push_back(entry);
      }
      res.set_content(Json{{"files", list}}.dump(), "application/json");
    });
    routes.Get(R"(/drive/v3/files/([^/]+))", [this](const auto& req, auto& res) {
      record(req, 0);
      std::lock_guard lock(mutex_);
      for (const auto& file : files) {
        if (file.id == req.matches[1])
          return res.set_content(file.content, "application/octet-stream");
      }
      res.status = 404;
    });
    routes.Delete(R"(/drive/v3/files/([^/]+))", [this](const auto& req, auto& res) {
      record(req, 0);
      std::lock_guard lock(mutex_);
      // The refused file stays in the folder, unlike an unknown id, which erases nothing and is
      // still answered with 204.
      if (req.matches[1] == failingDelete) return void(res.status = 500);
      std::erase_if(files, [&](const FakeFile& file) { return file.id == req.matches[1]; });
      res.status = 204;
    });
    routes.Post("/upload/drive/v3/files", [this](const auto& req, auto& res) {
      const int status = record(req, uploadStatus);
      if (status != 200) return void(res.status = status);
      std::lock_guard lock(mutex_);
      // The number is taken before the insertion: with two files present the upload becomes new2.
      // Its content is the whole request body as sent, and its size is 1 whatever the body's
      // length.
      files.insert(files.begin(),
                   {"new" + std::to_string(files.size()), "uploaded", "", "1", req.body});
      res.set_content(R"({"id":"x"})", "application/json");
    });
    server_.start();
  }

  [[nodiscard]] std::string url() const { return server_.url(); }

  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::vector<Seen> seenAt(std::string_view prefix) {
    std::vector<Seen> matching;
    // This walks a copy, so the mutex is not held. The match is by prefix: /drive/v3/files also
    // finds requests for a single file.
    for (auto& request : seen()) {
      if (request.target.starts_with(prefix)) matching.push_back(request);
    }
    return matching;
  }

  void scriptClaims(std::vector<Scripted> answers) {
    std::lock_guard lock(mutex_);
    // Replaces whatever an earlier script left unclaimed.
    claims_.assign(answers.begin(), answers.end());
  }

  // Set before a test talks to the server.
  Scripted refreshAnswer{200, R"({"accessToken":"access-2","expiresIn":3600})"};
  std::function<void()> onRefresh;  // runs while the refresh request is being answered
  int listStatus = 200;
  int uploadStatus = 200;
  std::string failingDelete;
  std::vector<FakeFile> files;

 private:
  template <class T>
  T record(const httplib::Request& req, T answer) {
    std::lock_guard lock(mutex_);
    seen_.push_back({req.method, req.target, req.body, req.get_header_value("Content-Type"),
                     req.get_header_value("Authorization")});
    return answer;
  }

  Scripted nextClaim(const httplib::Request& req) {
    record(req, 0);
    std::lock_guard lock(mutex_);
    // Once the script is used up the answer stays "not yet", and the caller keeps polling.
    if (claims_.empty()) return {200, R"({"ready":false})"};
    Scripted answer = claims_.front();
    claims_.pop_front();
    return answer;
  }

  net::testing::LoopbackServer server_;
  std::mutex mutex_;
  std::vector<Seen> seen_;
  std::deque<Scripted> claims_;
};

// A memory store, a data folder for the device key, the fake services and a fake clock.
class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_shared<store::MemoryStore>();
    store::setStore(store_);
    // The process id keeps test programs that run at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("velmora-drive-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    store::setDataFolder(folder_);
  }
  void TearDown() override {
    store::setStore(nullptr);
    std::error_code ignored;
    // With an error code given, a failed clean-up is not thrown out of the test.
    std::filesystem::remove_all(folder_, ignored);
  }

  // A connection as a finished sign-in leaves it.
  void connect(std::optional<std::string> accessToken = "access-1",
               std::int64_t expiresAt = kStartMs + 3'600'000,
               std::optional<std::string> email = "owner@example.com") {
    writeDriveToken(DriveToken{"refresh-1", std::move(accessToken), expiresAt, std::move(email)});
  }

  // The stored row as the database keeps it.
  std::string rawTokenRow() {
    const auto row = store_->get(store::META_TABLE, DRIVE_TOKEN_ID);
    return row ? row->data.dump() : std::string();
  }

  // Declared before the endpoints because they take its address; destroyed in reverse order, they
  // are gone before the server is.
  FakeCloudAndDrive fake_;
  net::ScopedCloudEndpoint cloud_{fake_.url()};
  net::ScopedDriveEndpoint drive_{fake_.url()};
  util::ScopedFakeClock clock_{kStartMs};
  std::shared_ptr<store::MemoryStore> store_;
  std::filesystem::path folder_;
};

}  // namespace velmora::backup::testing
