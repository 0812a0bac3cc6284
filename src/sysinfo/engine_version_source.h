#pragma once
// The version texts of the HTML engine that shows the pages (WebKitGTK).
// Callers compare browser numbers on one scale: 700 and more draws the default
// theme, 800 and more has optical zoom. Every WebKitGTK 2 view has both (CSS 3,
// SVG, page zoom), so such an engine reports the capability level 11: both the
// component text and the engine text read "11.00.<major>.<minor>.<micro>".
// An engine whose version is unknown reports no text at all.

#include <optional>
#include <string>

#include "sysinfo/version.h"

namespace vqx::sysinfo {

struct EngineVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned micro = 0;
};

// The capability text of an engine version; empty for an unknown engine (major 0 or 1).
std::string EngineCapabilityText(const EngineVersion& engine);

class EngineVersionSource final : public VersionSource {
 public:
  explicit EngineVersionSource(EngineVersion engine) : engine_(engine) {}
  // The component name gives the capability text; any other file has no version.
  std::string FileVersionText(const std::string& file) override;
  std::optional<std::string> BrowserVersionText() override;

 private:
  EngineVersion engine_;
};

}  // namespace vqx::sysinfo
