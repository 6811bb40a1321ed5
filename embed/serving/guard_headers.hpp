#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "embed/serving/content_policy.hpp"

namespace velmora::embed {

using GuardHeader = std::pair<std::string_view, std::string_view>;

// The headers every answer of the app origin carries, whatever it holds: files, local API
// answers, errors, refusals, 304s and command answers. No page of another origin may frame it
// (the policy's frame-ancestors, and X-Frame-Options for engines that lack it), and no browser
// runs or styles a body as another type than the one given. An HTML answer brings its own
// policy, with the hash sources of its scripts, in place of the first header.
constexpr std::array<GuardHeader, 3> guardHeaders(std::string_view policy) {
  return {{{"Content-Security-Policy", policy},
           {"X-Frame-Options", "DENY"},
           {"X-Content-Type-Options", "nosniff"}}};
}

}  // namespace velmora::embed
