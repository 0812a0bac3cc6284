/*
 * Turns version texts into numbers and derives the default theme from them. The texts come from
 * one replaceable VersionSource, shared by the whole process. PrefersClassicTheme asks
 * QueryBrowserVersion, which maps the component number or falls back to the engine's own text, and
 * keeps its answer. A source therefore has to be set before the first query: a later
 * SetVersionSource does not clear the kept number.
 */
#include "sysinfo/version.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace vqx::sysinfo {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

class NoVersionSource final : public VersionSource {
 public:
  std::string FileVersionText(const std::string&) override { return {}; }
  std::optional<std::string> BrowserVersionText() override { return std::nullopt; }
};

NoVersionSource noVersionSource;
VersionSource* source = &noVersionSource;

// -1: not yet known.
int keptBrowserVersion = -1;

int TruncateToInt(double value) {
  // Written as a negated comparison so that NaN also takes this branch and never reaches the
  // conversion.
  if (!(value < static_cast<double>(INT_MAX))) return INT_MAX;
  return static_cast<int>(std::trunc(value));
}

}  // namespace

VersionSource& CurrentVersionSource() {
  return *source;
}

void SetVersionSource(VersionSource* newSource) {
  source = newSource != nullptr ? newSource : &noVersionSource;
}

int VersionNumberFromText(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && IsDigit(text[end])) ++end;
  if (end == 0) return 0;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && IsDigit(text[end])) ++end;
  }
  double value = 0.0;
  // The range holds only digits and at most one point, so an exponent is never parsed: "5e3" is
  // read as 5 and gives 500. A number too large for a double gives 0.
  const auto result = std::from_chars(text.data(), text.data() + end, value);
  if (result.ec != std::errc()) return 0;
  return TruncateToInt(value * 100.0);
}

int MajorVersionNumberFromText(std::string_view text) {
  long long value = 0;
  std::size_t i = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // The limit is 21474836, whose hundredfold 2147483600 still fits an int; anything larger gives
    // INT_MAX.
    if (value > INT_MAX / 100) return INT_MAX;
  }
  return static_cast<int>(value * 100);
}

int GetFileVersionNumber(const std::string& file, std::string* text) {
  const std::string versionText = CurrentVersionSource().FileVersionText(file);
  if (text != nullptr) *text = versionText;
  if (versionText.empty()) return 0;
  return VersionNumberFromText(versionText);
}

int QueryBrowserVersion() {
  if (keptBrowserVersion != -1) return keptBrowserVersion;
  const int v = GetFileVersionNumber(BROWSER_COMPONENT);
  int browser = 600;
  switch (v) {
    case 470:
      browser = 300;
      break;
    case 471:
      browser = 400;
      break;
    case 472:
      browser = 401;
      break;
    case 500:
      browser = 500;
      break;
    case 550:
      browser = 550;
      break;
    default:
      // Component numbers without a case of their own, including 0 for no version, use the second
      // source. If that has nothing either, 600 stands, which ClassicThemeRule counts as classic.
      if (const auto version = CurrentVersionSource().BrowserVersionText()) {
        browser = MajorVersionNumberFromText(*version);
      }
      break;
  }
  keptBrowserVersion = browser;
  return browser;
}

bool ClassicThemeRule(bool legacyPlatform, int browserVersion) {
  // The unsigned comparison makes a negative version a huge number, so it does not count as below
  // 700.
  return legacyPlatform || static_cast<unsigned>(browserVersion) < 700u;
}

bool PrefersClassicTheme() {
  return ClassicThemeRule(CurrentVersionSource().IsLegacyPlatform(), QueryBrowserVersion());
}

namespace testing {
void ResetBrowserVersion() {
  keptBrowserVersion = -1;
}
}  // namespace testing

}  // namespace vqx::sysinfo
