/*
 * Starts one server before the first test of a suite and stops it after the last, so the tests
 * share it along with any data earlier ones stored.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/server/server_process.hpp"

namespace velmora::server::testing {

// One velmora-server on a fresh data folder for the whole of suite `Suite`.
template <typename Suite>
class SuiteServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempFolder>();
    server_ = std::make_unique<ServerProcess>(std::vector<std::string>{
        "--listen", "127.0.0.1:0", "--data-dir", folder_->path().string()});
    ASSERT_TRUE(server_->firstLine().starts_with("Listening on http://127.0.0.1:"))
        << server_->firstLine() << server_->errorOutput();
  }
  static void TearDownTestSuite() {
    // The server goes first, as it still uses the folder.
    server_.reset();
    folder_.reset();
  }

  // Each Suite instantiates its own copy of these statics.
  static inline std::unique_ptr<TempFolder> folder_;
  static inline std::unique_ptr<ServerProcess> server_;
};

}  // namespace velmora::server::testing
