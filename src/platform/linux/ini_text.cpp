#include "platform/linux/ini_text.h"

#include <cstdint>
#include <limits>
#include <vector>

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
  if (text.size() <= limit) return std::string(text);
  std::size_t cut = limit;
  // Back up over continuation bytes (10xxxxxx) so the cut lands before a lead byte.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut));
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
