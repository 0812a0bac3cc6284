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
    // LF, CR LF, or a lone CR as files from old Mac editors end their lines.
    const std::size_t brk = text.find_first_of("\r\n", at);
    line.terminated = brk != std::string_view::npos;
    line.end = line.terminated ? brk : text.size();
    const bool crLf = line.terminated && text[brk] == '\r' && brk + 1 < text.size() &&
                      text[brk + 1] == '\n';
    line.next = !line.terminated ? text.size() : brk + (crLf ? 2 : 1);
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

// Ends the last line when it has no line end. A CR there ends it already; in
// a file of CR LF lines it is the first half of a cut line end, completed so
// the file keeps one kind.
void EndLine(std::string& out, std::string_view eol) {
  if (out.empty() || out.back() != '\r') {
    out += eol;
  } else if (eol == "\r\n") {
    out += '\n';
  }
}

// The file's first line end, for the lines a write adds ("\n" when it has none).
std::string_view LineEnd(std::string_view text) {
  const std::size_t brk = text.find_first_of("\r\n");
  if (brk == std::string_view::npos || text[brk] == '\n') return "\n";
  return brk + 1 < text.size() && text[brk + 1] == '\n' ? "\r\n" : "\r";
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

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    uint32_t cp = 0;
    const std::size_t length = Utf8SequenceAt(text, at, &cp);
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
  const bool leMark = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  const bool beMark = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
  // Without a mark: every INI file starts with a character below U+0080 (a
  // bracket, a comment sign, a key, a blank or a line end), which UTF-16
  // writes as that byte and a NUL, in the order of its byte order. UTF-8 text
  // holds no NUL at all.
  const bool le = leMark || (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0');
  const bool be = beMark || (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0');
  if (!le && !be) {
    doc.text = std::string(bytes);
    return doc;
  }
  doc.encoding = le ? IniEncoding::Utf16LE : IniEncoding::Utf16BE;
  doc.mark = leMark || beMark;
  const auto unit = [&](std::size_t i) -> uint32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return le ? (uint32_t{b} << 8) | a : (uint32_t{a} << 8) | b;
  };
  doc.text.reserve(bytes.size());
  std::size_t at = doc.mark ? 2 : 0;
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

std::string EncodeIni(std::string_view text, IniEncoding encoding, bool mark) {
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
  if (mark) put(0xFEFF);
  for (std::size_t at = 0; at < text.size();) {
    uint32_t cp = 0xFFFD;
    const std::size_t length = Utf8SequenceAt(text, at, &cp);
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

bool IniRewritable(const IniDocument& doc) {
  return doc.text.find('\0') == std::string::npos;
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
