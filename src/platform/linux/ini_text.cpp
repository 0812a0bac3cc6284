#include "platform/linux/ini_text.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/utf8.h"

namespace vqx::platform::linux_detail {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// One line of the file: its text without the line end, and where it lies.
struct Line {
  std::size_t begin = 0;    // offset of the line in the text
  std::size_t end = 0;      // offset just past its content (before CR LF or LF)
  std::size_t next = 0;     // offset of the following line
  bool terminated = false;  // ends with a line feed
  std::string_view content;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t at = text.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
  while (at < text.size()) {
    Line line;
    line.begin = at;
    std::size_t lf = text.find('\n', at);
    line.next = lf == std::string_view::npos ? text.size() : lf + 1;
    line.end = lf == std::string_view::npos ? text.size() : lf;
    line.terminated = lf != std::string_view::npos;
    if (line.end > at && text[line.end - 1] == '\r') --line.end;
    line.content = text.substr(at, line.end - at);
    lines.push_back(line);
    at = line.next;
  }
  return lines;
}

enum class Kind { Other, Section, Entry };

struct Parsed {
  Kind kind = Kind::Other;
  std::string_view name;   // section or key
  std::string_view value;  // raw value, trimmed
};

Parsed ParseLine(std::string_view content) {
  Parsed parsed;
  const std::string_view t = Trim(content);
  if (t.empty() || t.front() == ';' || t.front() == '#') return parsed;
  if (t.front() == '[') {
    std::string_view inner = t.substr(1);
    const std::size_t close = inner.find(']');
    if (close != std::string_view::npos) inner = inner.substr(0, close);
    parsed.kind = Kind::Section;
    parsed.name = Trim(inner);
    return parsed;
  }
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return parsed;
  parsed.name = Trim(t.substr(0, eq));
  if (parsed.name.empty()) return parsed;
  parsed.kind = Kind::Entry;
  parsed.value = Trim(t.substr(eq + 1));
  return parsed;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::string Encode(std::string_view value) {
  const bool needsQuotes =
      !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                         (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  if (!needsQuotes) return std::string(value);
  return "\"" + std::string(value) + "\"";
}

// Ends an unterminated last line. A lone CR there is the first half of the
// line end: a second CR would become part of that line's value.
void EndLine(std::string& out, std::string_view eol) {
  out += !out.empty() && out.back() == '\r' ? std::string_view("\n") : eol;
}

std::string_view LineEnd(std::string_view text) {
  const std::size_t lf = text.find('\n');
  return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

}  // namespace

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
  bool inSection = false;
  const std::string_view wantedKey = Trim(key);
  const std::string_view wantedSection = Trim(section);
  for (const Line& line : SplitLines(text)) {
    const Parsed p = ParseLine(line.content);
    if (p.kind == Kind::Section) {
      inSection = SameName(p.name, wantedSection);
    } else if (p.kind == Kind::Entry && inSection && SameName(p.name, wantedKey)) {
      return std::string(Unquote(p.value));
    }
  }
  return std::nullopt;
}

bool IniWritable(std::string_view section, std::string_view key, std::string_view value) {
  auto hasBreak = [](std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
  };
  if (hasBreak(section) || hasBreak(key) || hasBreak(value)) return false;
  // Bytes that are not UTF-8 cannot be read back as written (the reader shows
  // them as U+FFFD, and a UTF-16 file cannot hold them at all).
  auto isText = [](std::string_view s) { return ValidUtf8(s) == s; };
  if (!isText(section) || !isText(key) || !isText(value)) return false;
  const std::string_view k = Trim(key);
  const std::string_view s = Trim(section);
  if (k.empty() || k.find('=') != std::string_view::npos) return false;
  if (k.front() == '[' || k.front() == ';' || k.front() == '#') return false;
  return !s.empty() && s.find(']') == std::string_view::npos;
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  const std::string_view eol = LineEnd(text);
  const std::string_view wantedKey = Trim(key);
  const std::string_view wantedSection = Trim(section);
  const std::vector<Line> lines = SplitLines(text);

  bool inFirstSection = false;
  bool sectionSeen = false;
  std::size_t insertAt = std::string_view::npos;  // after the section's last non-blank line
  bool insertNeedsBreak = false;
  for (const Line& line : lines) {
    const Parsed p = ParseLine(line.content);
    if (p.kind == Kind::Section) {
      if (inFirstSection) break;  // the first such section has ended
      if (SameName(p.name, wantedSection)) {
        inFirstSection = sectionSeen = true;
        insertAt = line.next;
        insertNeedsBreak = !line.terminated;
      }
      continue;
    }
    if (!inFirstSection) continue;
    if (p.kind == Kind::Entry && SameName(p.name, wantedKey)) {
      // Keep the line's indentation and the key as it is spelt there.
      const auto keyEnd = static_cast<std::size_t>(p.name.data() + p.name.size() - text.data());
      std::string out(text.substr(0, keyEnd));
      out += '=';
      out += Encode(value);
      out += text.substr(line.end);
      return out;
    }
    if (!Trim(line.content).empty()) {
      insertAt = line.next;
      insertNeedsBreak = !line.terminated;
    }
  }

  const std::string entry = std::string(wantedKey) + "=" + Encode(value) + std::string(eol);
  if (sectionSeen) {
    std::string out(text.substr(0, insertAt));
    if (insertNeedsBreak) EndLine(out, eol);
    out += entry;
    out += text.substr(insertAt);
    return out;
  }
  std::string out(text);
  if (!out.empty() && out.back() != '\n' && out != kBom) EndLine(out, eol);
  out += "[" + std::string(wantedSection) + "]" + std::string(eol) + entry;
  return out;
}

std::string CutUtf8(std::string_view text, std::size_t limit) {
  std::size_t at = 0;
  for (std::size_t count = 0; at < text.size() && count < limit; ++count) {
    ++at;  // past the lead byte, then past its continuation bytes (10xxxxxx)
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return std::string(text.substr(0, at));
}

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at `at` (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), 0 when there is none.
std::size_t SequenceLength(std::string_view s, std::size_t at, uint32_t* cp) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    *cp = lead;
    return 1;
  }
  std::size_t length = 0;
  uint32_t value = 0;
  uint32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return length;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    uint32_t cp = 0;
    const std::size_t length = SequenceLength(text, at, &cp);
    if (length == 0) {
      out += kReplacement;
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

IniDocument DecodeIni(std::string_view bytes) {
  IniDocument doc;
  const bool le = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  const bool be = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
  if (!le && !be) {
    doc.text = std::string(bytes);
    return doc;
  }
  doc.encoding = le ? IniEncoding::Utf16LE : IniEncoding::Utf16BE;
  const auto unit = [&](std::size_t i) -> uint32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return le ? (uint32_t{b} << 8) | a : (uint32_t{a} << 8) | b;
  };
  doc.text.reserve(bytes.size());
  std::size_t at = 2;
  for (; at + 1 < bytes.size(); at += 2) {
    const uint32_t u = unit(at);
    if (u >= 0xD800 && u <= 0xDBFF && at + 3 < bytes.size()) {
      const uint32_t low = unit(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(doc.text, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        at += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      doc.text += kReplacement;  // a lone surrogate
    } else {
      AppendUtf8(doc.text, u);
    }
  }
  if (at < bytes.size()) doc.text += kReplacement;  // an odd byte at the end
  return doc;
}

std::string EncodeIni(std::string_view text, IniEncoding encoding) {
  if (encoding == IniEncoding::Utf8) return std::string(text);
  const bool le = encoding == IniEncoding::Utf16LE;
  std::string out;
  out.reserve(2 + text.size() * 2);
  const auto put = [&](uint32_t u) {
    const char hi = static_cast<char>(u >> 8);
    const char lo = static_cast<char>(u & 0xFF);
    out += le ? lo : hi;
    out += le ? hi : lo;
  };
  put(0xFEFF);
  for (std::size_t at = 0; at < text.size();) {
    uint32_t cp = 0xFFFD;
    const std::size_t length = SequenceLength(text, at, &cp);
    at += length == 0 ? 1 : length;
    if (length == 0) cp = 0xFFFD;
    if (cp >= 0x10000) {
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

int32_t LeadingInt(std::string_view value) {
  std::size_t at = 0;
  bool negative = false;
  if (at < value.size() && (value[at] == '+' || value[at] == '-')) negative = value[at++] == '-';
  int64_t magnitude = 0;
  for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
    magnitude = magnitude * 10 + (value[at] - '0');
    if (magnitude > int64_t{1} << 32) magnitude = int64_t{1} << 32;  // already out of range
  }
  const int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (signedValue < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(signedValue);
}

}  // namespace vqx::platform::linux_detail
