#include "embed/serving/content_type.hpp"

#include <string>

#include <gtest/gtest.h>

namespace velmora::embed {
namespace {

using namespace std::string_literals;

struct Case {
  std::string key;
  std::string body;
  std::string type;
};

class ContentType : public ::testing::TestWithParam<Case> {};

TEST_P(ContentType, FollowsNameThenBytesThenExtension) {
  EXPECT_EQ(contentTypeFor(GetParam().key, GetParam().body), GetParam().type)
      << GetParam().key << " " << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentType,
    ::testing::Values(Case{"/favicon.svg", "<html>", "image/svg+xml"},
                      Case{"/logo.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "image/png"},
                      Case{"/picture", "\x89PNG\r\n\x1a\n"s, "image/png"},
                      Case{"/index.html", "<!doctype html>\n<html>", "text/html"},
                      Case{"/x.js", " \n\t<!DOCTYPE HTML>", "text/html"},
                      Case{"/x.js", "<A href=\"#\">", "text/html"},
                      Case{"/x.js", "<abbr>", "text/javascript"},
                      Case{"/x.js", "<!DOCTYPE HTMLX>", "text/javascript"},
                      Case{"/x.js", "export const a = 1;", "text/javascript"},
                      Case{"/x.css", "body{margin:0}", "text/css"},
                      Case{"/page.html", "plain words", "text/html"},
                      Case{"/notes", "plain words", "text/html"},
                      Case{"/data.bin", "plain words", "text/html"}));

}  // namespace
}  // namespace velmora::embed
