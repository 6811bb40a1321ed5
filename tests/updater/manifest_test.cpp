/*
 * Checks how readManifest turns a JSON document and a platform key into a manifest. The tests feed
 * it a document with a "platforms" table, one with url and signature at the top level, and a table
 * of documents that must end in an UpdateError with an exact message. The text goes through parse
 * first, so the refusals concern JSON of the wrong shape, not text that fails to parse.
 */
#include "host/plugins/updater/manifest.hpp"

#include <gtest/gtest.h>

#include "host/plugins/updater/update_error.hpp"

namespace velmora::updater {
namespace {

// The result is dereferenced without a test, so the text passed in must be well-formed JSON.
Json parse(std::string_view text) { return *util::parseJson(text); }

// The two entries differ in url and signature, so choosing the windows one would fail the checks
// below.
TEST(Manifest, ReadsThePlatformsEntry) {
  const auto document =
      parse(R"({"version":"1.0.5","notes":"Faster bills","pub_date":"2025-01-02T03:04:05Z",
    "platforms":{"windows-x86_64":{"url":"https://u.test/w.exe","signature":"c2ln"},
                 "linux-x86_64":{"url":"https://u.test/l","signature":"bGlu"}}})");
  const auto manifest = readManifest(document, "linux-x86_64");
  EXPECT_EQ(manifest.version, "1.0.5");
  EXPECT_EQ(manifest.notes, "Faster bills");
  EXPECT_EQ(manifest.pubDate, "2025-01-02T03:04:05Z");
  EXPECT_EQ(manifest.url, "https://u.test/l");
  EXPECT_EQ(manifest.signature, "bGlu");
  // raw is the whole document, including the entry that was not chosen.
  EXPECT_EQ(manifest.raw, document);
}

TEST(Manifest, ReadsTheSingleEntryForm) {
  const auto manifest = readManifest(
      parse(R"({"version":"1.0.5","url":"https://u.test/l","signature":"c2ln"})"), "linux-x86_64");
  EXPECT_EQ(manifest.url, "https://u.test/l");
  // "notes" and "pub_date" are optional: leaving them out gives empty members, not an error.
  EXPECT_FALSE(manifest.notes);
  EXPECT_FALSE(manifest.pubDate);
}

TEST(Manifest, RefusesWhatItCannotUse) {
  // Manifest text paired with the message expected for linux-x86_64. A well-formed manifest
  // without an entry for the platform "offers nothing"; a missing or mistyped member is "not
  // valid" and gets named. So "1.0" is text but not a version, while 105 already fails for not
  // being text.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"version":"1.0.5","platforms":{"windows-x86_64":{"url":"https://u.test/w","signature":"c2ln"}}})",
       "The update manifest offers nothing for this platform (linux-x86_64)."},
      {R"({"version":"1.0.5","notes":"n"})",
       "The update manifest offers nothing for this platform (linux-x86_64)."},
      {R"([1,2])", "The update manifest is not valid: it is not a JSON object."},
      {R"({"url":"https://u.test/l","signature":"c2ln"})",
       "The update manifest is not valid: it has no \"version\"."},
      {R"({"version":"1.0","url":"https://u.test/l","signature":"c2ln"})",
       "The update manifest is not valid: \"1.0\" is not a version."},
      {R"({"version":105,"url":"https://u.test/l","signature":"c2ln"})",
       "The update manifest is not valid: \"version\" is not text."},
      {R"({"version":"1.0.5","notes":["n"],"url":"https://u.test/l","signature":"c2ln"})",
       "The update manifest is not valid: \"notes\" is not text."},
      {R"({"version":"1.0.5","platforms":[]})",
       "The update manifest is not valid: \"platforms\" is not an object."},
      {R"({"version":"1.0.5","platforms":{"linux-x86_64":"https://u.test/l"}})",
       "The update manifest is not valid: the entry for linux-x86_64 is not an object."},
      {R"({"version":"1.0.5","platforms":{"linux-x86_64":{"url":"https://u.test/l"}}})",
       "The update manifest is not valid: the entry for linux-x86_64 has no \"signature\"."},
      {R"({"version":"1.0.5","platforms":{"linux-x86_64":{"url":"","signature":"c2ln"}}})",
       "The update manifest is not valid: the entry for linux-x86_64 has no \"url\"."},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      readManifest(parse(text), "linux-x86_64");
      // Reached when readManifest returns; without this line an accepted manifest would pass
      // unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const UpdateError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

}  // namespace
}  // namespace velmora::updater
