/*
 * Asks a table of fixture files for URLs and compares the answers with the files in the fixture
 * folder. The parameterized cases put each URL through one check of status, key, type, origin and
 * policy. CopiedTable then builds small tables from the same stored streams, where a stream can be
 * cut in half, to reach the answers for files that do not decode. Its tests add their files first
 * and serve afterwards.
 */
#include "embed/serving/serving_rules.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/embed/policy_parser.hpp"

namespace velmora::embed {
const EmbeddedFileTable& fixtureFiles();

namespace {

constexpr std::string_view kOrigin = "http://127.0.0.1:8080";
// SHA-256 of tests/embed/fixture/injected.js, worked out with sha256sum and base64.
constexpr std::string_view kInjectedHash = "'sha256-O7a8wx1570BrKjOqj53DACoTR0P7OSeC6OVgWU8SpzQ='";

std::string fixtureFile(std::string_view key) {
  std::ifstream in(std::filesystem::path(VELMORA_FIXTURE_DIST) / key.substr(1), std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return std::move(data).str();
}

// The hash goes last in script-src because the sources are compared as a vector, in order.
PolicyMap expectedHtmlPolicy() {
  auto policy = parsePolicy(CONTENT_SECURITY_POLICY);
  policy["script-src"].emplace_back(kInjectedHash);
  return policy;
}

struct ServedCase {
  std::string url;  // after the origin, unless it starts with "http"
  std::string key;
  std::string contentType;
};

// GoogleTest finds this through the argument's namespace and uses it to print the case; the quotes
// keep the empty URL visible.
void PrintTo(const ServedCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }

class ServingRules : public ::testing::TestWithParam<ServedCase> {};

TEST_P(ServingRules, AnswersTheFileOfThePathOrTheStartPage) {
  const ServedCase& c = GetParam();
  const std::string url = c.url.starts_with("http") ? c.url : std::string(kOrigin) + c.url;
  const ServedAnswer answer = serveEmbeddedFile(fixtureFiles(), kOrigin, url);

  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.key, c.key);
  EXPECT_EQ(answer.contentType, c.contentType);
  EXPECT_EQ(answer.allowOrigin, kOrigin);
  // HTML bodies are left to the test below, because serving can change bytes that are not valid
  // UTF-8.
  if (c.key.ends_with(".html")) {
    ASSERT_TRUE(answer.contentSecurityPolicy.has_value());
    EXPECT_EQ(parsePolicy(*answer.contentSecurityPolicy), expectedHtmlPolicy());
  } else {
    EXPECT_FALSE(answer.contentSecurityPolicy.has_value());
    EXPECT_EQ(answer.body, fixtureFile(c.key));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ServingRules,
    ::testing::Values(
        // The page itself, by every name it has.
        ServedCase{"", "/index.html", "text/html"}, ServedCase{"/", "/index.html", "text/html"},
        ServedCase{"/index.html", "/index.html", "text/html"},
        ServedCase{"/index", "/index.html", "text/html"},
        // One file, however its path is written.
        ServedCase{"/assets/x.js", "/assets/x.js", "text/javascript"},
        ServedCase{"/assets/x.js?v=1#f", "/assets/x.js", "text/javascript"},
        ServedCase{"/assets/%78.js", "/assets/x.js", "text/javascript"},
        ServedCase{"//assets//./x.js", "/assets/x.js", "text/javascript"},
        ServedCase{"/assets\\x.js", "/assets/x.js", "text/javascript"},
        ServedCase{"/assets/x.js/", "/assets/x.js", "text/javascript"},
        ServedCase{"/assets/y.css", "/assets/y.css", "text/css"},
        ServedCase{"/logo.png", "/logo.png", "image/png"},
        ServedCase{"/favicon.svg", "/favicon.svg", "image/svg+xml"},
        // A folder's own page.
        ServedCase{"/help", "/help/index.html", "text/html"},
        ServedCase{"/help/", "/help/index.html", "text/html"},
        // Whatever is not a file is the start page, never a file from elsewhere.
        ServedCase{"/assets/", "/index.html", "text/html"},
        ServedCase{"/missing.js", "/index.html", "text/html"},
        ServedCase{"/missing.svg", "/index.html", "text/html"},
        ServedCase{"/%FF", "/index.html", "text/html"},
        ServedCase{"/api/payments/create-order", "/index.html", "text/html"},
        ServedCase{"/../../etc/passwd", "/index.html", "text/html"},
        ServedCase{"/assets/%2e%2e/%2e%2e/index.html", "/index.html", "text/html"},
        ServedCase{"http://127.0.0.1:80801/assets/x.js", "/index.html", "text/html"},
        ServedCase{"http://elsewhere.example/assets/x.js", "/index.html", "text/html"}));

TEST(ServingRules, HtmlIsServedAsWellFormedUtf8) {
  const auto answer = serveEmbeddedFile(fixtureFiles(), kOrigin, std::string(kOrigin) + "/help");
  std::string expected = fixtureFile("/help/index.html");
  // The byte 0xFF cannot occur in UTF-8, and the answer carries U+FFFD in its place, three bytes
  // for one. The fixture has to contain that byte: otherwise find gives npos and replace throws.
  expected.replace(expected.find('\xff'), 1, "\xEF\xBF\xBD");
  EXPECT_EQ(answer.body, expected);
  EXPECT_EQ(serveEmbeddedFile(fixtureFiles(), kOrigin, kOrigin).body, fixtureFile("/index.html"));
}

// A table without hash sources whose streams are copied from the fixture, some of them cut short.
class CopiedTable : public ::testing::Test {
 protected:
  void add(std::string_view key, bool damaged) {
    const EmbeddedFile* source = fixtureFiles().find(key);
    ASSERT_NE(source, nullptr);
    auto stored = fixtureFiles().storedBytes(*source);
    // Half of the stream is kept while the entry still states the full file size.
    if (damaged) stored = stored.first(stored.size() / 2);
    // The entry must be made before the append, since the blob's size at this point is the offset
    // of the new stream: 0 for the first file, the first stream's length for the second.
    files_.push_back({key, blob_.size(), stored.size(), source->fileSize});
    blob_.append(stored.begin(), stored.end());
  }
  [[nodiscard]] ServedAnswer serve(std::string_view path) {
    // The table is made anew for each request, because adding a file can move the storage of blob_
    // and files_ and leave earlier spans dangling.
    table_.emplace(std::span(reinterpret_cast<const unsigned char*>(blob_.data()), blob_.size()),
                   files_, std::span<const std::string_view>{});
    return serveEmbeddedFile(*table_, kOrigin, std::string(kOrigin) + std::string(path));
  }

  // The streams end to end. Being declared before table_, the blob and the entries are destroyed
  // after it.
  std::string blob_;
  std::vector<EmbeddedFile> files_;  // added in key order
  std::optional<EmbeddedFileTable> table_;
};

TEST_F(CopiedTable, AStreamThatDoesNotDecodeCountsAsMissing) {
  add("/assets/x.js", true);
  add("/index.html", false);
  const auto answer = serve("/assets/x.js");
  // The status stays 200, as for a path that names no file.
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.key, "/index.html");
  EXPECT_EQ(answer.contentType, "text/html");
  EXPECT_EQ(answer.body, fixtureFile("/index.html"));
}

TEST_F(CopiedTable, WithoutHashSourcesThePolicyIsTheConfiguredOne) {
  add("/index.html", false);
  const auto answer = serve("/");
  ASSERT_TRUE(answer.contentSecurityPolicy.has_value());
  EXPECT_EQ(parsePolicy(*answer.contentSecurityPolicy), parsePolicy(CONTENT_SECURITY_POLICY));
}

TEST_F(CopiedTable, WithoutAStartPageTheAnswerIsAPlainTextError) {
  add("/assets/x.js", false);
  // The start page is present but does not decode, so there is nothing to fall back on.
  add("/index.html", true);
  for (const std::string_view path : {"/", "/missing"}) {
    const auto answer = serve(path);
    EXPECT_EQ(answer.status, 500) << path;
    EXPECT_EQ(answer.contentType, "text/plain");
    EXPECT_EQ(answer.allowOrigin, kOrigin);
    EXPECT_FALSE(answer.body.empty());
    EXPECT_FALSE(answer.contentSecurityPolicy.has_value());
  }
  // A file that decodes is still served when the start page cannot be.
  EXPECT_EQ(serve("/assets/x.js").body, fixtureFile("/assets/x.js"));
}

}  // namespace
}  // namespace velmora::embed
