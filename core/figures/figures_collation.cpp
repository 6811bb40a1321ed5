#include "core/figures/figures_collation.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/util/utf16.hpp"

namespace velmora::figures {
namespace {

constexpr std::size_t kLongestTag = 64;

std::optional<icu::Locale> localeOf(std::string_view tag) {
  UErrorCode status = U_ZERO_ERROR;
  auto locale = icu::Locale::forLanguageTag(
      icu::StringPiece(tag.data(), static_cast<std::int32_t>(tag.size())), status);
  if (U_FAILURE(status) || locale.isBogus()) return std::nullopt;
  return locale;
}

}  // namespace

struct NameCollation::Held {
  std::unique_ptr<icu::Collator> collator;
};

bool isLocaleTag(std::string_view tag) {
  if (tag.empty() || tag.size() > kLongestTag) return false;
  const bool allowed = std::ranges::all_of(tag, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
  return allowed && localeOf(tag).has_value();
}

std::string collationOf(std::string_view tag) {
  // ICU's root sorts as its own functional equivalent, "".
  if (tag.empty()) return "=";
  if (tag.find("-u-") != std::string_view::npos) return std::string(tag);
  const auto locale = localeOf(tag);
  if (!locale) return std::string(tag);
  UErrorCode status = U_ZERO_ERROR;
  UBool available = false;
  const auto equivalent =
      icu::Collator::getFunctionalEquivalent("collation", *locale, available, status);
  if (U_FAILURE(status) || equivalent.isBogus()) return std::string(tag);
  // An ICU locale name, never a tag: the two cannot meet.
  return std::string("=").append(equivalent.getName());
}

std::optional<NameCollation> NameCollation::of(std::string_view tag) {
  const auto locale = tag.empty() ? std::optional(icu::Locale::getRoot()) : localeOf(tag);
  if (!locale) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(*locale, status));
  if (U_FAILURE(status) || !collator) return std::nullopt;
  // As the page's engine sets up `localeCompare`: without it, texts that differ only in how an
  // accent is composed would not compare equal.
  collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  if (U_FAILURE(status)) return std::nullopt;
  return NameCollation(std::make_unique<Held>(Held{std::move(collator)}));
}

NameCollation::NameCollation(std::unique_ptr<Held> held) : held_(std::move(held)) {}
NameCollation::NameCollation(NameCollation&&) noexcept = default;
NameCollation& NameCollation::operator=(NameCollation&&) noexcept = default;
NameCollation::~NameCollation() = default;

void NameCollation::keyOf(std::string_view text, std::string& out) const {
  const std::string utf8 = util::wellFormedUtf8(text);
  const auto units = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
  // Most keys fit a buffer of a few bytes per unit; a longer one is asked for again.
  out.resize(static_cast<std::size_t>(units.length()) * 4 + 16);
  const auto write = [&] {
    return held_->collator->getSortKey(units, reinterpret_cast<std::uint8_t*>(out.data()),
                                       static_cast<std::int32_t>(out.size()));
  };
  auto size = static_cast<std::size_t>(write());
  if (size > out.size()) {
    out.resize(size);
    size = static_cast<std::size_t>(write());
  }
  // The key ends in a zero byte, which no other byte of it is: dropped, the bytes still compare
  // as the texts do.
  out.resize(size > 0 ? size - 1 : 0);
}

}  // namespace velmora::figures
