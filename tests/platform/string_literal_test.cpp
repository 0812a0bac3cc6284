#include "platform/string_literal.h"

#include <gtest/gtest.h>

#include <string>

namespace vqx::platform {
namespace {

// Each text as JSON and as a script literal: the two agree on everything but
// what a page's script source must not hold.
TEST(StringLiteral, EscapesForEachTarget) {
  struct Case {
    std::string text;
    std::string json;
    std::string script;
  };
  const Case cases[] = {
      {"", "\"\"", "\"\""},
      {"C:\\ \"x\"", "\"C:\\\\ \\\"x\\\"\"", "\"C:\\\\ \\\"x\\\"\""},
      {"a\nb\rc\td", "\"a\\nb\\rc\\td\"", "\"a\\nb\\rc\\td\""},
      {"\b\f", "\"\\b\\f\"", "\"\\u0008\\u000c\""},
      {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\"",
       "\"\\u0000\\u0001\\u001f\\u007f\""},
      {"</script><!--&", "\"</script><!--&\"", "\"\\u003c/script\\u003e\\u003c!--\\u0026\""},
      {"\xE2\x80\xA8|\xE2\x80\xA9", "\"\xE2\x80\xA8|\xE2\x80\xA9\"", "\"\\u2028|\\u2029\""},
      // Well-formed UTF-8 passes through, up to U+10FFFF.
      {"\xC3\xA9 \xE2\x82\xAC \xF4\x8F\xBF\xBF", "\"\xC3\xA9 \xE2\x82\xAC \xF4\x8F\xBF\xBF\"",
       "\"\xC3\xA9 \xE2\x82\xAC \xF4\x8F\xBF\xBF\""},
      // One U+FFFD per byte that is not part of a well-formed sequence:
      // a stray continuation, a cut sequence, an overlong "/", a surrogate,
      // a code point beyond U+10FFFF.
      {"\x80|\xC3", "\"\\ufffd|\\ufffd\"", "\"\\ufffd|\\ufffd\""},
      {"\xC0\xAF", "\"\\ufffd\\ufffd\"", "\"\\ufffd\\ufffd\""},
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\"", "\"\\ufffd\\ufffd\\ufffd\""},
      {"\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\"", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringLiteral(c.text, LiteralFor::kJson), c.json) << c.text;
    EXPECT_EQ(StringLiteral(c.text, LiteralFor::kScript), c.script) << c.text;
  }
}

TEST(StringLiteral, AppendsAfterWhatIsThere) {
  std::string out = "x=";
  AppendStringLiteral(out, "a<b", LiteralFor::kScript);
  AppendStringLiteral(out, "a<b", LiteralFor::kJson);
  EXPECT_EQ(out, "x=\"a\\u003cb\"\"a<b\"");
}

}  // namespace
}  // namespace vqx::platform
