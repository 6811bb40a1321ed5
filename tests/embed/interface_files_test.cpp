/*
 * Checks the embedded interface files against the folder at VELMORA_APP_DIST. The first test
 * gathers the keys of both sides into sets, compares each decoded file with its bytes on disk and
 * then compares the sets, so that a file missing on either side shows. The second asks for the
 * start page and expects the configured policy with the table's script hashes added.
 */
#include "embed/interface_files.hpp"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "embed/serving/serving_rules.hpp"
#include "tests/embed/policy_parser.hpp"

namespace velmora::embed {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return std::move(data).str();
}

// Every entry decodes to exactly the built file, and every built file is an entry.
TEST(InterfaceFiles, MatchTheBuiltFolderByteForByte) {
  const fs::path dist = VELMORA_APP_DIST;
  std::set<std::string> built;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (item.is_regular_file())
      built.insert("/" + item.path().lexically_relative(dist).generic_string());
  }
  std::set<std::string> embedded;
  for (const auto& file : interfaceFiles().files()) {
    embedded.insert(std::string(file.key));
    const auto bytes = interfaceFiles().getFile(file.key);
    ASSERT_TRUE(bytes.has_value()) << file.key << " does not decode";
    // The key's leading slash is dropped, since joining a path that starts with one would replace
    // dist instead of extending it.
    EXPECT_TRUE(*bytes == readFile(dist / file.key.substr(1))) << file.key << " differs";
  }
  EXPECT_EQ(embedded, built);
  EXPECT_TRUE(embedded.contains("/index.html"));
}

TEST(InterfaceFiles, StartPagePolicyAddsOneHashSourcePerInjectedScript) {
  const auto& sources = interfaceFiles().scriptHashSources();
  for (const auto source : sources) {
    // The opening quote and "sha256-" are 8 characters, 32 bytes in base64 are 44, and the closing
    // quote makes 53.
    EXPECT_EQ(source.size(), 53u) << source;
    EXPECT_TRUE(source.starts_with("'sha256-") && source.ends_with("='")) << source;
  }
  const auto answer =
      serveEmbeddedFile(interfaceFiles(), "http://127.0.0.1:1", "http://127.0.0.1:1/");
  ASSERT_EQ(answer.key, "/index.html");
  ASSERT_TRUE(answer.contentSecurityPolicy.has_value());
  auto expected = parsePolicy(CONTENT_SECURITY_POLICY);
  expected["script-src"].insert(expected["script-src"].end(), sources.begin(), sources.end());
  EXPECT_EQ(parsePolicy(*answer.contentSecurityPolicy), expected);
}

}  // namespace
}  // namespace velmora::embed
