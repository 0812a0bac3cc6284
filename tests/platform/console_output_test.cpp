#include "platform/console_output.h"

#include <gtest/gtest.h>

namespace vqx::platform {
namespace {

// What a language file or a folder's name could carry to the terminal.
TEST(TerminalText, DropsControlCharactersAndKeepsTextLineFeedsAndTabs) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"Writing the test file failed.\nReason: /tmp/x", "Writing the test file failed.\nReason: /tmp/x"},
      {"a\tb", "a\tb"},
      {"\x1b]0;owned\x07title", "]0;ownedtitle"},         // OSC: retitles the terminal
      {"\x1b[2J\x1b[31mred", "[2J[31mred"},                // CSI: clears, recolours
      {"over\rwrite\b\x7f", "overwrite"},                  // CR, backspace, DEL
      {"c1 \xC2\x9B" "31m \xC2\x85", "c1 31m "},           // C1 CSI and NEL, as UTF-8
      {"\xC2\xA0\xE6\x97\xA5\xF0\x9F\x98\x80", "\xC2\xA0\xE6\x97\xA5\xF0\x9F\x98\x80"},  // kept
      {"lone \x9B byte", "lone " + r + " byte"},           // not UTF-8
      {std::string("nul\0end", 7), "nulend"},
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vqx::platform
