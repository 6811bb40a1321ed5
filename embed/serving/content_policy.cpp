/*
 * Adds script hash sources to a policy by taking its text apart and writing it back. The text is
 * cut at each semicolon into directives, a name and its sources, then script-src is edited in that
 * list and the list is joined again. Directives and sources keep their order.
 */
#include "embed/serving/content_policy.hpp"

#include <algorithm>
#include <vector>

namespace velmora::embed {
namespace {

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

bool isPolicySpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isPolicySpace(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isPolicySpace(text[i])) ++i;
    // Trailing space leaves i equal to start, so no empty word is stored.
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

std::vector<Directive> parse(std::string_view policy) {
  std::vector<Directive> directives;
  std::size_t start = 0;
  // start may equal the size: after a final ";" one empty piece is read, yields no words and adds
  // no directive. The next start is past the size and ends the loop.
  while (start <= policy.size()) {
    const std::size_t end = std::min(policy.find(';', start), policy.size());
    auto parts = words(policy.substr(start, end - start));
    if (!parts.empty()) {
      Directive d{std::move(parts.front()), {}};
      d.sources.assign(std::make_move_iterator(parts.begin() + 1),
                       std::make_move_iterator(parts.end()));
      directives.push_back(std::move(d));
    }
    start = end + 1;
  }
  return directives;
}

}  // namespace

std::string policyWithScriptHashes(std::string_view policy,
                                   std::span<const std::string_view> hashSources) {
  auto directives = parse(policy);
  if (!hashSources.empty()) {
    auto script = std::find_if(directives.begin(), directives.end(),
                               [](const Directive& d) { return d.name == "script-src"; });
    if (script == directives.end()) {
      directives.push_back({"script-src", {}});
      // push_back may have moved the vector's storage, so the iterator is taken afresh.
      script = directives.end() - 1;
    }
    auto& sources = script->sources;
    if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) {
      sources.emplace_back("'self'");
    }
    sources.insert(sources.end(), hashSources.begin(), hashSources.end());
  }
  std::string out;
  for (const auto& d : directives) {
    // A parsed name is never empty, so out is empty only before the first directive.
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) {
      out += ' ';
      out += s;
    }
  }
  return out;
}

}  // namespace velmora::embed
