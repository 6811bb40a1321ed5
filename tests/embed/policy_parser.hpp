#pragma once

#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace velmora::embed {

// Directive name to its sources, so policies compare by meaning rather than by spelling.
using PolicyMap = std::map<std::string, std::vector<std::string>>;

inline PolicyMap parsePolicy(std::string_view policy) {
  PolicyMap directives;
  std::stringstream all{std::string(policy)};
  std::string directive;
  while (std::getline(all, directive, ';')) {
    std::istringstream words(directive);
    std::string name;
    if (!(words >> name)) continue;
    EXPECT_FALSE(directives.contains(name)) << "repeated directive " << name;
    auto& sources = directives[name];
    for (std::string source; words >> source;) sources.push_back(source);
  }
  return directives;
}

}  // namespace velmora::embed
