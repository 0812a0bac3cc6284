#pragma once
// INI files: "[Section]" headers and "key=value" lines. Section and key names
// match without regard to case; other lines are kept as they are on writing.

#include <cstdint>
#include <string>

namespace vqx::platform {

// The integer at the start of the value (decimal, optional sign), or `fallback`
// when the key or the file is missing or the value does not start with a number.
int32_t ReadIniInt(const std::string& path, const std::string& section, const std::string& key,
                   int32_t fallback);

// The value cut to 255 bytes (never inside a UTF-8 sequence), or `fallback`.
std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback);

// Writes one key, creating the file or section when needed. The file is
// replaced atomically (temporary file in the same folder, then rename).
// Returns false when the file could not be written; the old file then stays.
bool WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);

}  // namespace vqx::platform
