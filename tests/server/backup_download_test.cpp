// A made backup as a plain browser fetches it from velmora-server: binary, streamed from the
// staged file, once.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/util/json.hpp"
#include "tests/embed/answer_checks.hpp"
#include "tests/server/raw_http.hpp"
#include "tests/server/server_process.hpp"

namespace velmora::server::testing {
namespace {

// Walks one backup from first setup to saved file against a real server process. The order
// matters: setup yields the token, the password is stored before the run, and the run yields the
// ticket that later requests use.
TEST(BackupDownload, TheMadeFileIsServedOnceAsBinaryToItsOwner) {
  // Declared before the server so that it is destroyed after it.
  const TempFolder folder;
  // Port 0 lets the system pick a free one; server.port() tells which.
  const ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", folder.path().string()});
  ASSERT_TRUE(server.firstLine().starts_with("Listening on")) << server.errorOutput();
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  std::string token;
  // Captures token by reference, so that setting or clearing it below decides whether later
  // requests carry an Authorization header.
  const auto send = [&](const std::string& method, const std::string& target,
                        const std::string& body = "") {
    std::string text =
        method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\nX-Velmora-Api: 1\r\n";
    if (!token.empty()) text += "Authorization: Bearer " + token + "\r\n";
    if (method != "GET") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return exchange(server.port(), text + "\r\n" + body);
  };

  const auto setup = send("POST", "/api/auth/setup",
                          R"({"salonName":"Lotus Salon","ownerName":"Asha","userId":"asha",)"
                          R"("password":"velvet-orchid-42"})");
  ASSERT_EQ(setup.status, 200) << setup.body;
  token = util::parseJson(setup.body).value()["session"]["token"].get<std::string>();
  ASSERT_EQ(send("PUT", "/api/backup/settings", R"({"password":"Tulip-9921"})").status, 200);
  const auto run = send("POST", "/api/backup/run", R"({"target":"file"})");
  ASSERT_EQ(run.status, 200) << run.body;
  const Json made = util::parseJson(run.body).value();
  const std::string download = "/api/backup/download?ticket=" + made["ticket"].get<std::string>();

  const std::string owner = token;
  token.clear();
  // The refused try must not use up the ticket, since the owner's request right after it has to
  // get the file.
  EXPECT_EQ(send("GET", download).status, 401) << "owner only";
  token = owner;
  const auto file = send("GET", download);
  ASSERT_EQ(file.status, 200) << file.body;
  embed::testing::expectGuardedAnswer(
      embed::testing::MADE_BACKUP_ANSWER.what, embed::testing::MADE_BACKUP_ANSWER.contentType,
      [&file](std::string_view name) { return file.header(std::string(name)); });
  EXPECT_EQ(file.header("content-disposition"),
            "attachment; filename=\"" + made["file"]["name"].get<std::string>() + "\"");
  EXPECT_EQ(file.header("cache-control"), "no-store");
  // Only the first 40 characters go into a failure message, because the body is binary.
  EXPECT_TRUE(file.body.starts_with("VLBK1")) << file.body.substr(0, 40);
  EXPECT_EQ(file.header("content-length"), std::to_string(file.body.size()));

  // The download above spent the ticket, so the same request, still with the owner's token, now
  // gets 400.
  const auto again = send("GET", download);
  EXPECT_EQ(again.status, 400);
  EXPECT_EQ(again.body, R"({"error":"This backup file is no longer known. Save a backup again."})");
  // A ticket that no longer downloads is still accepted for reporting the file as saved.
  const auto saved =
      send("POST", "/api/backup/file-saved", util::toJson(Json{{"ticket", made["ticket"]}}));
  EXPECT_EQ(saved.status, 200) << saved.body;
}

}  // namespace
}  // namespace velmora::server::testing
