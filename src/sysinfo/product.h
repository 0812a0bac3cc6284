#pragma once
// The program's name, version and rights notice, as the window title, the
// About window and the result report show them.

namespace vqx::sysinfo {

inline constexpr const char* PRODUCT_NAME = "VeskQuarrimX";
inline constexpr const char* PRODUCT_VERSION = "3.0";
inline constexpr const char* PRODUCT_SHORT_NAME = "VQX 3";
inline constexpr const char* PRODUCT_RELEASE = "2010/5/5";
// The years of the rights notice, first and last.
inline constexpr const char* COPYRIGHT_YEARS = "2010-2026";
inline constexpr const char* COPYRIGHT_HOLDER = "the VeskQuarrimX developers";

}  // namespace vqx::sysinfo
