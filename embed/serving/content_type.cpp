/*
 * Picks a media type in steps that stop at the first match, so their order decides between
 * conflicting signs. The name is asked first for SVG alone, then the opening bytes, then a table
 * of suffixes. The views returned point at string literals and stay valid after the call.
 */
#include "embed/serving/content_type.hpp"

#include <array>
#include <cstddef>
#include <optional>

namespace velmora::embed {
namespace {

using namespace std::string_view_literals;

bool endsWith(std::string_view s, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap for a string shorter than the
  // suffix.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only s is folded, so upperPrefix must already be in upper case.
bool startsWithIgnoringCase(std::string_view s, std::string_view upperPrefix) {
  if (s.size() < upperPrefix.size()) return false;
  for (std::size_t i = 0; i < upperPrefix.size(); ++i) {
    if (upper(s[i]) != upperPrefix[i]) return false;
  }
  return true;
}

// Openings that mark a document as HTML when a space or ">" follows them.
constexpr std::array kHtmlOpenings{"<!DOCTYPE HTML"sv,
                                   "<HTML"sv,
                                   "<HEAD"sv,
                                   "<SCRIPT"sv,
                                   "<IFRAME"sv,
                                   "<H1"sv,
                                   "<DIV"sv,
                                   "<FONT"sv,
                                   "<TABLE"sv,
                                   "<A"sv,
                                   "<STYLE"sv,
                                   "<TITLE"sv,
                                   "<B"sv,
                                   "<BODY"sv,
                                   "<BR"sv,
                                   "<P"sv,
                                   "<!--"sv};

struct Signature {
  std::string_view bytes;
  std::string_view type;
};

// The sv suffix keeps the zero bytes: the icon signature is four bytes long, where a plain C
// string would end at its first zero. No entry is a prefix of another, so their order does not
// matter.
constexpr std::array kSignatures{
    Signature{"\x89PNG\r\n\x1a\n"sv, "image/png"sv},
    Signature{"GIF87a"sv, "image/gif"sv},
    Signature{"GIF89a"sv, "image/gif"sv},
    Signature{"\xFF\xD8\xFF"sv, "image/jpeg"sv},
    Signature{"\x00\x00\x01\x00"sv, "image/x-icon"sv},
    Signature{"BM"sv, "image/bmp"sv},
    Signature{"wOFF"sv, "font/woff"sv},
    Signature{"wOF2"sv, "font/woff2"sv},
    Signature{"%PDF-"sv, "application/pdf"sv},
};

std::optional<std::string_view> sniff(std::string_view body) {
  for (const auto& sig : kSignatures) {
    if (body.starts_with(sig.bytes)) return sig.type;
  }
  // Bytes 4 to 7 hold a length that differs from file to file, so this format cannot be a fixed
  // prefix in the table. The 14 is 8 + 6, the end of the second part compared.
  if (body.size() >= 14 && body.starts_with("RIFF") && body.substr(8, 6) == "WEBPVP") {
    return "image/webp";
  }
  std::size_t i = 0;
  while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\n' ||
                             body[i] == '\f' || body[i] == '\r')) {
    ++i;
  }
  // Only the text checks skip leading space; the signatures above must sit at byte 0.
  const auto text = body.substr(i);
  for (const auto opening : kHtmlOpenings) {
    // The character after the opening keeps short tags from matching longer ones: "<body>" fails
    // "<B" because "o" follows, then matches "<BODY" because ">" follows. The size test guards
    // that index.
    if (startsWithIgnoringCase(text, opening) && text.size() > opening.size() &&
        (text[opening.size()] == ' ' || text[opening.size()] == '>')) {
      return "text/html";
    }
  }
  if (text.starts_with("<?xml")) return "text/xml";
  return std::nullopt;
}

struct Extension {
  std::string_view suffix;
  std::string_view type;
};

constexpr std::array kExtensions{
    Extension{".css"sv, "text/css"sv},          Extension{".js"sv, "text/javascript"sv},
    Extension{".mjs"sv, "text/javascript"sv},   Extension{".html"sv, "text/html"sv},
    Extension{".json"sv, "application/json"sv}, Extension{".wasm"sv, "application/wasm"sv},
    Extension{".txt"sv, "text/plain"sv},
};

}  // namespace

std::string_view contentTypeFor(std::string_view key, std::string_view body) {
  // This must precede sniffing, or an SVG that opens with "<?xml" would be answered as text/xml.
  if (endsWith(key, ".svg")) return "image/svg+xml";
  // Content outranks the extension: a ".txt" file starting with "%PDF-" is application/pdf.
  if (const auto sniffed = sniff(body)) return *sniffed;
  for (const auto& ext : kExtensions) {
    if (endsWith(key, ext.suffix)) return ext.type;
  }
  return "text/html";
}

}  // namespace velmora::embed
