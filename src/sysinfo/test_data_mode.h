#pragma once
// The texts of the test data pattern in the window title and the report.

#include <string>

#include <cstdint>

namespace vqx::sysinfo {

// "<All 0x00, 0Fill>" for 1, "<All 0xFF, 1Fill>" for 2, empty for any other value.
inline std::string TestDataModeTitleText(int32_t mode) {
  if (mode == 2) return "<All 0xFF, 1Fill>";
  if (mode == 1) return "<All 0x00, 0Fill>";
  return {};
}

}  // namespace vqx::sysinfo
