#pragma once
// Reading the operating system's own name from an os-release file. The file
// is outside input: any user of the machine may have written it (or a
// container image may bring its own), so the reader copes with every text.

#include <optional>
#include <string>
#include <string_view>

namespace vqx::platform {

// The longest name taken from the file, in bytes.
inline constexpr std::size_t OS_RELEASE_MAX_NAME = 200;

// The PRETTY_NAME of an os-release text: the last assignment wins, double or
// single quotes are removed (with the backslash escapes of double quotes),
// control characters are dropped, bytes that are not UTF-8 become '?', and the
// result is cut to OS_RELEASE_MAX_NAME bytes at a character boundary.
// Nothing when the text has no PRETTY_NAME or it is empty once cleaned.
std::optional<std::string> OsReleasePrettyName(std::string_view text);

}  // namespace vqx::platform
