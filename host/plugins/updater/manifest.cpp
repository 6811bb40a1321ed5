/*
 * Turns a parsed update manifest into the one offer that matters to a given platform, and refuses
 * it with an UpdateError as soon as a needed member is missing or malformed. The version and the
 * optional texts are read from the top level; the address and signature come from the platform's
 * entry or, without "platforms", from the top level too. The signature is passed on as text and
 * not checked here.
 */
#include "host/plugins/updater/manifest.hpp"

#include "host/plugins/updater/update_error.hpp"

namespace velmora::updater {
namespace {

#if defined(__linux__)
constexpr std::string_view kOs = "linux";
#elif defined(_WIN32)
constexpr std::string_view kOs = "windows";
#elif defined(__APPLE__)
constexpr std::string_view kOs = "darwin";
#else
#error "no update platform for this operating system"
#endif

#if defined(__x86_64__) || defined(_M_X64)
constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr std::string_view kArch = "aarch64";
#else
#error "no update platform for this processor"
#endif

[[noreturn]] void invalid(const std::string& what) {
  throw UpdateError("The update manifest is not valid: " + what + ".");
}

// An optional text member: absent or null is none, anything but text is refused.
std::optional<std::string> optionalText(const Json& object, const char* name) {
  const auto member = object.find(name);
  if (member == object.end() || member->is_null()) return std::nullopt;
  if (!member->is_string()) invalid(std::string("\"") + name + "\" is not text");
  return member->get<std::string>();
}

// Empty text counts as missing. The caller names the place for the message, which then reads, for
// example: it has no "version".
std::string requiredText(const Json& object, const char* name, const std::string& where) {
  auto text = optionalText(object, name);
  if (!text || text->empty()) invalid(where + " has no \"" + name + "\"");
  return std::move(*text);
}

}  // namespace

std::string_view currentPlatformKey() {
  // Built once and kept until the program ends, so callers may hold the view.
  static const std::string key = std::string(kOs) + "-" + std::string(kArch);
  return key;
}

HostManifest readManifest(const Json& document, std::string_view platform) {
  if (!document.is_object()) invalid("it is not a JSON object");
  HostManifest manifest;
  manifest.version = requiredText(document, "version", "it");
  // The text is kept for display and the parsed form for comparing. A version such as "1.2" is
  // refused, as parseVersion needs three numbers.
  const auto parsed = parseVersion(manifest.version);
  if (!parsed) invalid("\"" + manifest.version + "\" is not a version");
  manifest.parsedVersion = *parsed;
  manifest.notes = optionalText(document, "notes");
  manifest.pubDate = optionalText(document, "pub_date");

  // Points into document instead of copying, and moves to the platform's entry when there is one.
  const Json* entry = &document;
  std::string where = "it";
  // Once "platforms" is present it alone decides: a top-level "url" is no fallback, and a null
  // value is refused as not being an object.
  if (const auto platforms = document.find("platforms"); platforms != document.end()) {
    if (!platforms->is_object()) invalid("\"platforms\" is not an object");
    const auto found = platforms->find(std::string(platform));
    if (found == platforms->end()) {
      throw UpdateError("The update manifest offers nothing for this platform (" +
                        std::string(platform) + ").");
    }
    if (!found->is_object())
      invalid("the entry for " + std::string(platform) + " is not an object");
    entry = &*found;
    where = "the entry for " + std::string(platform);
  } else if (!document.contains("url")) {
    throw UpdateError("The update manifest offers nothing for this platform (" +
                      std::string(platform) + ").");
  }
  manifest.url = requiredText(*entry, "url", where);
  manifest.signature = requiredText(*entry, "signature", where);
  // The whole document is kept, other platforms included, because the check passes it on as
  // rawJson.
  manifest.raw = document;
  return manifest;
}

}  // namespace velmora::updater
