#pragma once
// INI text as pure functions: lookup and replacement of one key, so the file
// service only reads, writes and renames.

#include <optional>
#include <string>
#include <string_view>

namespace vqx::platform::linux_detail {

// The value of the first `key` in a section named `section` (both without
// regard to ASCII case), trimmed of blanks and of one pair of surrounding
// double quotes; nullopt when there is no such key. A UTF-8 byte order mark
// at the start and CR before LF are ignored; lines starting with ';' or '#'
// are comments.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// Whether the names and value can be written without changing the file's
// structure (no line breaks or NUL; a key without '=' that does not look like
// a section or a comment; a section without ']').
bool IniWritable(std::string_view section, std::string_view key, std::string_view value);

// The text with the first such key set to `value` (its line rewritten), or the
// key added at the end of the first such section, or the section and key
// appended. Every other line stays as it is; new lines use the file's line ends.
// A value that reading would alter (surrounding blanks or quotes) is quoted.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

// At most `limit` bytes of `text`, never ending inside a UTF-8 sequence.
std::string CutUtf8(std::string_view text, std::size_t limit);

// The decimal integer at the start of `value` (optional sign), 0 when there is
// none; saturates at the limits of int32.
int32_t LeadingInt(std::string_view value);

}  // namespace vqx::platform::linux_detail
