#include "server/request_head.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace velmora::server {
namespace {

struct Case {
  std::string head;
  std::optional<int> problem;
};

void PrintTo(const Case& c, std::ostream* os) { *os << ::testing::PrintToString(c.head); }

class RequestHead : public ::testing::TestWithParam<Case> {};

TEST_P(RequestHead, IsAcceptedOnlyWhenEveryLineIsWellFormed) {
  EXPECT_EQ(requestHeadProblem(GetParam().head), GetParam().problem);
}

constexpr auto kOk = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestHead,
    ::testing::Values(
        Case{"GET / HTTP/1.1\r\nHost: a\r\n\r\n", kOk},
        Case{"POST /api/x?q=1 HTTP/1.0\r\nHost: a\r\nContent-Length: 2\r\nX-Empty:\r\n\r\n", kOk},
        Case{"GET / HTTP/1.1\r\nHost: a\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n", kOk},
        Case{"GET / HTTP/1.1\r\nUser-Agent: caf\xC3\xA9\t1\r\n\r\n", kOk},
        // Request lines.
        Case{"\r\n\r\n", 400}, Case{"GARBAGE\r\n\r\n", 400}, Case{"GET /\r\n\r\n", 400},
        Case{"GET  / HTTP/1.1\r\n\r\n", 400}, Case{"GET / HTTP/1.1 x\r\n\r\n", 400},
        Case{"GET / HTTP/2.0\r\n\r\n", 400}, Case{"G(T / HTTP/1.1\r\n\r\n", 400},
        Case{"GET /a\x01 HTTP/1.1\r\n\r\n", 400},
        // Header lines.
        Case{"GET / HTTP/1.1\r\nNoColon\r\n\r\n", 400},
        Case{"GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400},
        Case{"GET / HTTP/1.1\r\n Folded: a\r\n\r\n", 400},
        Case{"GET / HTTP/1.1\r\nHost: a\nX: b\r\n\r\n", 400},
        Case{"GET / HTTP/1.1\r\nHost: a\rX: b\r\n\r\n", 400},
        Case{"GET / HTTP/1.1\r\nX: a\x7F\r\n\r\n", 400}, Case{"GET / HTTP/1.1\r\nHost: a\r\n", 400},
        // Lengths that disagree.
        Case{"POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n", 400},
        Case{"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        Case{"POST / HTTP/1.1\r\nContent-Length: 1, 1\r\n\r\n", 400},
        Case{"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n", 400},
        Case{"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 400}));

}  // namespace
}  // namespace velmora::server
