/*
 * Checks base64 in its standard and URL forms against fixed pairs and round trips. The standard
 * decoder is lenient about white space and missing padding, while the URL decoder takes only what
 * its encoder would write; both give an empty optional on refusal.
 */
#include "core/util/base64.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmora::util {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesWithPadding) {
  const struct {
    std::string bytes;
    const char* standard;
    const char* url;
  } cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
      {"\xfb\xff\xbf", "+/+/", "-_-_"},
      {std::string("\0\x01\xfe", 3), "AAH+", "AAH-"},
  };
  for (const auto& c : cases) {
    const auto bytes = bytesOf(c.bytes);
    EXPECT_EQ(base64Encode(bytes), c.standard);
    EXPECT_EQ(base64UrlEncode(bytes), c.url);
    EXPECT_EQ(base64ToBytes(c.standard), bytes) << c.standard;
    EXPECT_EQ(base64UrlDecode(c.url), bytes) << c.url;
  }
}

TEST(Base64, RoundTripsEveryByteAtEveryLength) {
  std::vector<std::uint8_t> bytes;
  // Starts with no bytes and goes up to 299, so each remainder by three occurs. As 7 is odd, the
  // first 256 values of i * 7 + 3 are all different and cover every byte.
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(base64ToBytes(base64Encode(bytes)), bytes);
    EXPECT_EQ(base64UrlDecode(base64UrlEncode(bytes)), bytes);
    bytes.push_back(static_cast<std::uint8_t>(i * 7 + 3));
  }
}

TEST(Base64, ForgivingDecodeAcceptsWhatAtobAccepts) {
  const struct {
    const char* text;
    const char* bytes;
  } cases[] = {
      {"Zm9vYg", "foob"},
      {"Zm9vYg=", nullptr},  // one "=" on a length that is not a multiple of four
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE", "fooba"},
      {"Zm9vYmE=", "fooba"},
      {" Zm9v\tYm\nFy\f\r ", "foobar"},
      {"Zm9vYg =\n=", "foob"},
      {"Zh==", "f"},  // leftover bits are dropped, not checked
      {"", ""},
      {"  ", ""},
      {"Z", nullptr},
      {"Zm9vY", nullptr},
      {"Zg===", nullptr},
      {"Z===", nullptr},
      {"Zg=a", nullptr},
      {"=Zg=", nullptr},
      {"Zm9v-_", nullptr},    // the URL alphabet is not standard base64
      {"Zm9v\vYg", nullptr},  // vertical tab is not ASCII white space here
      {"Zm9v\xc2\xa0Yg", nullptr},
  };
  for (const auto& c : cases) {
    const auto decoded = base64ToBytes(c.text);
    // A null pointer marks a refusal, which differs from "", a successful decode to no bytes.
    if (c.bytes == nullptr) {
      EXPECT_FALSE(decoded.has_value()) << c.text;
    } else {
      EXPECT_EQ(decoded, bytesOf(c.bytes)) << c.text;
    }
  }
}

TEST(Base64, UrlDecodeAcceptsOnlyItsOwnForm) {
  // "Zh" is refused for its non-zero leftover bits, though the standard decoder takes "Zh==". "Z"
  // and "Zm9vY" end in a lone digit, six bits that cannot fill a byte.
  for (const char* text : {"Zg==", "Zg=", "Zh", "Zm9v+/", "Zm 9v", "Z", "Zm9vY"}) {
    EXPECT_FALSE(base64UrlDecode(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace velmora::util
