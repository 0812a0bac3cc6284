/*
 * Extracts one display name from os-release text in a single pass over its lines. Each matching
 * line replaces the value kept so far, and only the last one is unquoted and then cleaned.
 * Cleaning comes after unquoting so that the length limit applies to the text that is returned.
 */
#include "platform/os_release.h"

namespace vqx::platform {
namespace {

constexpr std::string_view KEY = "PRETTY_NAME=";

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Dropping '\r' here lets files with CRLF line ends work, as lines are split at '\n' only.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The value as the shell would read it, for the forms os-release files use.
std::string Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
    return std::string(value.substr(1, value.size() - 2));
  }
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
      const char c = value[i];
      if (c == '\\' && i + 1 < value.size()) {
        const char next = value[i + 1];
        // Before other characters the backslash stays, so "a\nb" in quotes keeps both the
        // backslash and the n.
        if (next == '"' || next == '\\' || next == '$' || next == '`') {
          out += next;
          ++i;
          continue;
        }
      }
      out += c;
    }
    return out;
  }
  return std::string(value);
}

// Bytes of the valid UTF-8 character at text[i], or 0.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = at(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // These bounds apply to the second byte only. They reject overlong forms (E0 80 80), surrogates
  // (ED A0 80) and values above U+10FFFF (F4 90 80 80).
  unsigned char min = 0x80, max = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) min = 0xA0;
    if (lead == 0xED) max = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) min = 0x90;
    if (lead == 0xF4) max = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char lo = k == 1 ? min : 0x80, hi = k == 1 ? max : 0xBF;
    if (at(i + k) < lo || at(i + k) > hi) return 0;
  }
  return length;
}

std::string Clean(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size();) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c < 0x20 || c == 0x7F) {
      ++i;
      continue;
    }
    std::size_t length = CharacterLength(raw, i);
    const std::string_view piece = length ? raw.substr(i, length) : std::string_view("?");
    // Stops before a character that would not fit: with 199 bytes written, a two-byte character
    // ends the name at 199.
    if (out.size() + piece.size() > OS_RELEASE_MAX_NAME) break;
    out += piece;
    // An invalid byte advances by one, so reading resumes at the next byte.
    i += length ? length : 1;
  }
  // Quoted values can have spaces inside the quotes, and the cut can leave one at the end.
  return std::string(TrimSpaces(out));
}

}  // namespace

std::optional<std::string> OsReleasePrettyName(std::string_view text) {
  std::optional<std::string_view> last;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = TrimSpaces(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.substr(0, KEY.size()) == KEY) last = TrimSpaces(line.substr(KEY.size()));
  }
  if (!last) return std::nullopt;
  std::string name = Clean(Unquote(*last));
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace vqx::platform
