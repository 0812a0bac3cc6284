/*
 * Answers both version queries from the one stored engine version. EngineCapabilityText decides
 * whether that version is known, and its empty result stays an empty string for a file but becomes
 * nullopt for the browser.
 */
#include "sysinfo/engine_version_source.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vqx::sysinfo {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter because tolower is undefined for negative char values other than
           // EOF.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string EngineCapabilityText(const EngineVersion& engine) {
  if (engine.major < 2) return {};
  // Version 2.42.1 gives "11.00.2.42.1".
  return "11.00." + std::to_string(engine.major) + "." + std::to_string(engine.minor) + "." +
         std::to_string(engine.micro);
}

std::string EngineVersionSource::FileVersionText(const std::string& file) {
  // Module names match without regard to case.
  if (!EqualsIgnoringCase(file, BROWSER_COMPONENT)) return {};
  return EngineCapabilityText(engine_);
}

std::optional<std::string> EngineVersionSource::BrowserVersionText() {
  std::string text = EngineCapabilityText(engine_);
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace vqx::sysinfo
