#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Names put in a locale's order as the page's `localeCompare` puts them: ICU's collator of that
// locale with its default attributes and normalization on, over the names' UTF-16. Sort keys
// let a list be ordered once and kept, instead of comparing names pair by pair on every answer.
namespace velmora::figures {

// A BCP 47 tag as the page's Intl.Collator resolves one: letters, digits and hyphens, 1 to 64 of
// them, that ICU reads as a well-formed language tag.
bool isLocaleTag(std::string_view tag);

// What a tag's collator sorts by: tags that sort alike ("en-US", "en-IN" and ICU's root) answer
// the same text, so that one order serves them all. A tag with Unicode extensions (-u-), which
// may set the collator's attributes, answers itself.
std::string collationOf(std::string_view tag);

class NameCollation {
 public:
  // The collator of `tag` (isLocaleTag), or of ICU's root when `tag` is empty; nothing when ICU
  // cannot make one.
  static std::optional<NameCollation> of(std::string_view tag);

  NameCollation(NameCollation&&) noexcept;
  NameCollation& operator=(NameCollation&&) noexcept;
  NameCollation(const NameCollation&) = delete;
  NameCollation& operator=(const NameCollation&) = delete;
  ~NameCollation();

  // The sort key of `text` in `out`: two keys compare by their bytes as the texts compare, equal
  // when the collator finds the texts equal. A byte sequence that is not UTF-8 counts as U+FFFD.
  void keyOf(std::string_view text, std::string& out) const;

 private:
  struct Held;
  explicit NameCollation(std::unique_ptr<Held> held);
  std::unique_ptr<Held> held_;
};

}  // namespace velmora::figures
