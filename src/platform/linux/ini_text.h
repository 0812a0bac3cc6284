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
// at the start is ignored; lines end in LF, CR LF or a lone CR; lines
// starting with ';' or '#' are comments.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// Whether the names and value can be written without changing the file's
// structure (no line breaks or NUL; a key without '=' that does not look like
// a section or a comment; a section without ']') and read back as written
// (valid UTF-8).
bool IniWritable(std::string_view section, std::string_view key, std::string_view value);

// The text with the first such key set to `value` (its line rewritten), or the
// key added at the end of the first such section, or the section and key
// appended. Every other line stays as it is; new lines use the file's line ends.
// A value that reading would alter (surrounding blanks or quotes) is quoted.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

// At most `limit` characters (code points) of UTF-8 `text`, never ending
// inside a sequence.
std::string CutUtf8(std::string_view text, std::size_t limit);

// How a file's bytes encode its text. Files saved by editors elsewhere may be
// UTF-16, with or without a byte order mark; everything else is read as UTF-8.
enum class IniEncoding { Utf8, Utf16LE, Utf16BE };

struct IniDocument {
  IniEncoding encoding = IniEncoding::Utf8;
  bool mark = false;  // UTF-16 that starts with its byte order mark
  // UTF-8. For a UTF-8 file, its bytes unchanged (a byte order mark included),
  // so that a rewrite keeps every other line byte for byte; for UTF-16, the
  // decoded text without the mark, bad code units replaced by U+FFFD.
  std::string text;
};

// The encoding from the byte order mark (FF FE, FE FF); else UTF-16 when the
// first two bytes are a character below U+0080 and a NUL (LE) or a NUL and
// that character (BE); else UTF-8.
IniDocument DecodeIni(std::string_view bytes);
// The bytes of `text` in `encoding`, UTF-16 with its byte order mark when
// `mark` (a file keeps what it had).
std::string EncodeIni(std::string_view text, IniEncoding encoding, bool mark = true);

// Whether a write may rewrite the decoded text: text holds no NUL, so a file
// that holds one is in an encoding this reader does not know, and lines
// added in UTF-8 would corrupt it.
bool IniRewritable(const IniDocument& doc);

// `text` with every byte that is not part of a well-formed UTF-8 sequence
// replaced by U+FFFD, so that what is shown is always valid text.
std::string ValidUtf8(std::string_view text);

// The decimal integer at the start of `value` (optional sign), 0 when there is
// none; saturates at the limits of int32.
int32_t LeadingInt(std::string_view value);

}  // namespace vqx::platform::linux_detail
