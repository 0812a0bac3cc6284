#pragma once
// Version probes of the HTML engine the pages run on. Numbers are a version
// times 100 (8.0 is 800). The texts come from a VersionSource that the
// platform layer supplies; the decisions below are plain logic over them.

#include <optional>
#include <string>
#include <string_view>

namespace vqx::sysinfo {

// The module name under which the HTML engine's component version is asked for.
inline constexpr const char* BROWSER_COMPONENT = "Shdocvw.dll";
// Start-up refuses an engine whose component number is below this.
inline constexpr int MIN_BROWSER_COMPONENT = 471;

class VersionSource {
 public:
  virtual ~VersionSource() = default;
  // The "FileVersion" text of a file or module name; empty when it has none.
  virtual std::string FileVersionText(const std::string& file) = 0;
  // The engine's own version text (the second source of the browser version);
  // nothing when it cannot be read.
  virtual std::optional<std::string> BrowserVersionText() = 0;
  // True on a platform release that only draws the classic theme well.
  virtual bool IsLegacyPlatform() { return false; }
};

// The source every probe reads; a source that knows no version until one is set.
VersionSource& CurrentVersionSource();
// Replaces the source (not owned; it must outlive its use). nullptr restores the default.
void SetVersionSource(VersionSource* source);

// The leading decimal number of `text` (digits, optionally a point and more
// digits) times 100.0 in double precision, truncated toward zero: "4.71" is
// 471, "6.00.2900.5512" is 600, "5.1" is 509. No leading digit gives 0.
int VersionNumberFromText(std::string_view text);

// The leading decimal integer of `text` times 100 ("8.0.6001" is 800, "10.0" is
// 1000); 0 when the text does not begin with a digit.
int MajorVersionNumberFromText(std::string_view text);

// The version number of `file`'s version text, 0 when it has none. When `text`
// is given it receives the version text (empty when there is none).
int GetFileVersionNumber(const std::string& file, std::string* text = nullptr);

// The browser version number: computed at the first call, kept for the process.
int QueryBrowserVersion();

// The decision alone: legacy platform, or a browser version below 700.
bool ClassicThemeRule(bool legacyPlatform, int browserVersion);
// Whether the classic theme is the default one on this system.
bool PrefersClassicTheme();

namespace testing {
// Forgets the kept browser version, so a test starts as a new process would.
void ResetBrowserVersion();
}  // namespace testing

}  // namespace vqx::sysinfo
