#pragma once
// INI files: "[Section]" headers and "key=value" lines. Section and key names
// match without regard to (ASCII) case; the first of duplicate keys counts;
// lines starting with ';' or '#' are comments. Values are trimmed of blanks
// and of one pair of surrounding double quotes. Files are UTF-8 (with or
// without a byte order mark) or UTF-16LE or UTF-16BE (with a byte order mark,
// or without one when the file starts with a character below U+0080); values
// always come back as valid UTF-8 (bad bytes become U+FFFD). Lines end in LF,
// CR LF or a lone CR. Other lines are kept as they are on writing, and a file
// keeps its encoding and its line ends; a file in any other encoding (one
// that holds a NUL) is never rewritten. A lookup reads only as far as its
// key, and never past the first MiB of a file; a larger file is not rewritten.

#include <cstdint>
#include <string>

namespace vqx::platform {

// The integer at the start of the value (decimal, optional sign, "12abc" is
// 12), 0 for a value that does not start with one, `fallback` only when the
// key, its section or the file is missing.
int32_t ReadIniInt(const std::string& path, const std::string& section, const std::string& key,
                   int32_t fallback);

// The value cut to 255 characters (never inside a UTF-8 sequence), or `fallback`
// when the key, its section or the file is missing (an empty value stays empty).
std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback);

// Writes one key, creating the file or section when needed. The file is
// replaced atomically (temporary file in the same folder, then rename); a
// symbolic link stays and its target is replaced. Returns false when the file
// could not be written, when its permissions forbid writing (a file nobody may
// write counts as read-only, also for root), or when the names or value hold a
// line break, or when the file is not text this reader knows (it holds a
// NUL); the old file then stays and no temporary file is left.
bool WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);

}  // namespace vqx::platform
