#pragma once

// What every answer of the app origin carries, whichever program gives it: the loopback server
// over HTTP or the desktop window over its scheme. Both programs' tests take their cases from
// the one table here and check each answer with the one check, so neither can drift.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/embed/policy_parser.hpp"

namespace velmora::embed::testing {

struct AnswerKind {
  std::string_view what;
  int status;
  // The type among the headers; empty for an answer without a body.
  std::string_view contentType;
};

// The kinds both programs answer alike. Each program's test answers every one of them.
inline constexpr AnswerKind SHARED_ANSWER_KINDS[] = {
    {"start page", 200, "text/html"},
    {"script", 200, "text/javascript"},
    {"stylesheet", 200, "text/css"},
    {"logo", 200, "image/png"},
    {"path that is no file", 200, "text/html"},
    {"API answer", 200, "application/json"},
    {"API error", 401, "application/json"},
    {"unchanged table", 304, ""},
    {"body too large", 413, "application/json"},
};

// A made backup, fetched as a download.
inline constexpr AnswerKind MADE_BACKUP_ANSWER{"made backup", 200, "application/octet-stream"};

// An answer's header by name, compared without regard to case; empty when it has none.
using HeaderOf = std::function<std::string(std::string_view name)>;

inline std::vector<std::string> sourcesOf(const PolicyMap& policy, const std::string& directive) {
  const auto found = policy.find(directive);
  return found != policy.end() ? found->second : std::vector<std::string>{};
}

// No page of another origin may frame the answer, no browser guesses its type, and the type it
// has is among its headers: under nosniff the web view reads a stylesheet's type only there.
inline void expectGuardedAnswer(std::string_view what, std::string_view contentType,
                                const HeaderOf& header) {
  const std::string name(what);
  const auto policy = parsePolicy(header("content-security-policy"));
  EXPECT_EQ(sourcesOf(policy, "frame-ancestors"), std::vector<std::string>{"'none'"}) << name;
  EXPECT_EQ(sourcesOf(policy, "base-uri"), std::vector<std::string>{"'none'"}) << name;
  EXPECT_EQ(sourcesOf(policy, "form-action"), std::vector<std::string>{"'self'"}) << name;
  EXPECT_EQ(header("x-frame-options"), "DENY") << name;
  EXPECT_EQ(header("x-content-type-options"), "nosniff") << name;
  if (!contentType.empty()) {
    // Parameters such as a charset may follow the type.
    const std::string type = header("content-type");
    EXPECT_EQ(type.substr(0, type.find(';')), contentType) << name;
  }
}

struct SeenAnswer {
  int status = 0;
  HeaderOf header;
};

// Every shared kind, answered by one program: its status and its headers.
inline void expectEverySharedKind(const std::map<std::string, SeenAnswer, std::less<>>& answers) {
  for (const auto& kind : SHARED_ANSWER_KINDS) {
    const auto seen = answers.find(kind.what);
    if (seen == answers.end()) {
      ADD_FAILURE() << "no answer of the kind \"" << kind.what << "\"";
      continue;
    }
    EXPECT_EQ(seen->second.status, kind.status) << kind.what;
    expectGuardedAnswer(kind.what, kind.contentType, seen->second.header);
  }
}

}  // namespace velmora::embed::testing
