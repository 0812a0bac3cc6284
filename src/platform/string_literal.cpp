/*
 * Walks the text one UTF-8 sequence at a time and appends each as it stands or as an escape,
 * between two quotes. DecodeUtf8 both validates and measures a sequence, so its length drives the
 * loop. The target matters only for the characters that the two formats write differently.
 */
#include "platform/string_literal.h"

#include <cstdint>
#include <cstdio>

namespace vqx::platform {
namespace {

// Decodes the UTF-8 sequence at text[i] into `cp`; returns its length, 0 when
// it is not a well-formed one.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, uint32_t& cp) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  std::size_t n = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  if ((c & 0xE0) == 0xC0) {
    n = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
  // is not read past it.
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // The smallest code point each length may carry, indexed by n: C0 AF decodes to 0x2F, below
  // 0x80, so it is refused as overlong.
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Four hex digits hold one UTF-16 unit; the callers pass nothing above U+2029, so no surrogate
// pair is needed.
void AppendUnicodeEscape(std::string& out, uint32_t unit) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit & 0xFFFFu));
  out += buffer;
}

}  // namespace

void AppendStringLiteral(std::string& out, std::string_view text, LiteralFor target) {
  const bool script = target == LiteralFor::kScript;
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    const std::size_t n = DecodeUtf8(text, i, cp);
    if (n == 0) {
      out += "\\ufffd";
      // Decoding resumes at the very next byte, so a valid character after a broken lead byte is
      // kept.
      ++i;
      continue;
    }
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        if (script) {
          AppendUnicodeEscape(out, cp);
        } else {
          out += "\\b";
        }
        break;
      case '\f':
        if (script) {
          AppendUnicodeEscape(out, cp);
        } else {
          out += "\\f";
        }
        break;
      case '<':
      case '>':
      case '&':
      case 0x2028:
      case 0x2029:
        if (script) {
          AppendUnicodeEscape(out, cp);
        } else {
          out.append(text, i, n);
        }
        break;
      default:
        if (cp < 0x20 || cp == 0x7F) {
          AppendUnicodeEscape(out, cp);
        } else {
          out.append(text, i, n);
        }
    }
    i += n;
  }
  out += '"';
}

std::string StringLiteral(std::string_view text, LiteralFor target) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendStringLiteral(out, text, target);
  return out;
}

}  // namespace vqx::platform
