/*
 * Checks how a content type is chosen from a file's key and its bytes. The telling cases are those
 * where the two disagree: an .svg name beats HTML in the body, recognised bytes beat a .js
 * extension, and otherwise the extension decides, with text/html when it is unknown or absent.
 */
#include "embed/serving/content_type.hpp"

#include <string>

#include <gtest/gtest.h>

namespace velmora::embed {
namespace {

using namespace std::string_literals;

struct TypeCase {
  std::string key;
  std::string body;
  std::string type;
};

class ContentType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, FollowsNameThenBytesThenExtension) {
  EXPECT_EQ(contentTypeFor(GetParam().key, GetParam().body), GetParam().type)
      << GetParam().key << " " << GetParam().body;
}

// The s suffix keeps the zero bytes in the PNG body. Leading white space and letter case do not
// matter for HTML, but the name must end where expected: an A tag with href counts, while abbr and
// HTMLX do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentType,
    ::testing::Values(TypeCase{"/favicon.svg", "<html>", "image/svg+xml"},
                      TypeCase{"/logo.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "image/png"},
                      TypeCase{"/picture", "\x89PNG\r\n\x1a\n"s, "image/png"},
                      TypeCase{"/index.html", "<!doctype html>\n<html>", "text/html"},
                      TypeCase{"/x.js", " \n\t<!DOCTYPE HTML>", "text/html"},
                      TypeCase{"/x.js", "<A href=\"#\">", "text/html"},
                      TypeCase{"/x.js", "<abbr>", "text/javascript"},
                      TypeCase{"/x.js", "<!DOCTYPE HTMLX>", "text/javascript"},
                      TypeCase{"/x.js", "export const a = 1;", "text/javascript"},
                      TypeCase{"/x.css", "body{margin:0}", "text/css"},
                      TypeCase{"/page.html", "plain words", "text/html"},
                      TypeCase{"/notes", "plain words", "text/html"},
                      TypeCase{"/data.bin", "plain words", "text/html"}));

}  // namespace
}  // namespace velmora::embed
