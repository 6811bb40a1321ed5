#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/config/permission_table.hpp"
#include "host/shell/plugin.hpp"

namespace velmora::host::plugins {

// "fs": write_file, under the file-write scope.
std::unique_ptr<shell::Plugin> makeFsPlugin();
// "dialog": save, open (files or folders) and message; the chosen paths enter the scope.
std::unique_ptr<shell::Plugin> makeDialogPlugin();
// "opener": open_url under its URL scope. With interception on, "_blank" and Ctrl or Shift
// clicks on web, mail and phone links go to the system's handler.
// open_url answers once a program has taken the address, and fails with NOTHING_OPENED_LINK
// when none did.
std::unique_ptr<shell::Plugin> makeOpenerPlugin(bool interceptLinks);
inline constexpr std::string_view NOTHING_OPENED_LINK =
    "No program on this computer could open the link.";
// "process": restart.
std::unique_ptr<shell::Plugin> makeProcessPlugin();

// True when some allow pattern matches and no deny pattern does; "*" stands for any text.
bool urlAdmitted(const config::ResolvedScope& scope, std::string_view url);

// The options header of a file write: "undefined", "null", empty, or an empty object mean none;
// nothing for options this program does not offer.
bool writeOptionsAreDefault(const std::optional<std::string>& header);

}  // namespace velmora::host::plugins
