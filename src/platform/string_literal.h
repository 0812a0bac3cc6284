#pragma once
// Quoted string literals for JSON (vqx-cli's results) and for the JavaScript
// the window sends its pages. Plain C++, no system headers.

#include <string>
#include <string_view>

namespace vqx::platform {

enum class LiteralFor {
  // RFC 8259: quotes, backslashes and control characters (and DEL) escaped,
  // with the short forms \b \f \n \r \t where JSON has them.
  kJson,
  // Also safe inside a page's script source: "<", ">" and "&" (so "</script>"
  // and "<!--" never appear), U+2028 and U+2029 escaped; control characters
  // other than \n \r \t as \uXXXX. Still valid JSON.
  kScript,
};

// Appends `text` as a literal with its quotes. Invalid UTF-8 (overlong forms,
// surrogates, beyond U+10FFFF, cut sequences) becomes \ufffd, one per byte.
void AppendStringLiteral(std::string& out, std::string_view text, LiteralFor target);
std::string StringLiteral(std::string_view text, LiteralFor target);

}  // namespace vqx::platform
