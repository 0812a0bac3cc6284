#pragma once
// INI files: "[Section]" headers and "key=value" lines. Section and key names
// match without regard to (ASCII) case; the first of duplicate keys counts;
// lines starting with ';' or '#' are comments. Values are trimmed of blanks
// and of one pair of surrounding double quotes. A UTF-8 byte order mark and
// CR LF line ends are read fine. Other lines are kept as they are on writing.

#include <cstdint>
#include <string>

namespace vqx::platform {

// The integer at the start of the value (decimal, optional sign, "12abc" is
// 12), 0 for a value that does not start with one, `fallback` only when the
// key, its section or the file is missing.
int32_t ReadIniInt(const std::string& path, const std::string& section, const std::string& key,
                   int32_t fallback);

// The value cut to 255 bytes (never inside a UTF-8 sequence), or `fallback`
// when the key, its section or the file is missing (an empty value stays empty).
std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback);

// Writes one key, creating the file or section when needed. The file is
// replaced atomically (temporary file in the same folder, then rename).
// Returns false when the file could not be written (or the names or value
// hold a line break); the old file then stays and no temporary file is left.
bool WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);

}  // namespace vqx::platform
