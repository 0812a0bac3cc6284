/*
 * Runs OsReleasePrettyName on os-release texts held in strings, without reading a file: accepted
 * spellings of the entry first, then texts that yield no name, then control characters, invalid
 * UTF-8 and oversized names.
 */
#include "platform/os_release.h"

#include <gtest/gtest.h>

#include <string>

namespace vqx::platform {
namespace {

// The last assignment wins, the key must match in full, and a final line needs no newline.
TEST(OsReleaseTest, ReadsThePrettyNameInTheFormsFilesUse) {
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME=Alpine\n", "Alpine"},
      {"PRETTY_NAME='Fedora Linux 39 (Workstation Edition)'",
       "Fedora Linux 39 (Workstation Edition)"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\$HOME \\\\ \\`x\\`\"\n", "Say \"hi\" $HOME \\ `x`"},
      {"PRETTY_NAME=\"first\"\nPRETTY_NAME=\"second\"\n", "second"},
      {"  PRETTY_NAME=\"Indented\"  \r\n", "Indented"},
      {"# PRETTY_NAME=\"comment\"\nXPRETTY_NAME=\"other key\"\nPRETTY_NAME=\"Real\"", "Real"},
      {"PRETTY_NAME=\"Ubuntu 22.04.4 LTS\"", "Ubuntu 22.04.4 LTS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OsReleasePrettyName(c.text).value_or("(none)"), c.name) << c.text;
  }
}

// A name of control characters alone is empty once they are removed, so it counts as missing.
TEST(OsReleaseTest, NoPrettyNameGivesNothing) {
  for (const char* text : {"", "NAME=Debian\nID=debian\n", "PRETTY_NAME=\"\"\n", "PRETTY_NAME=\n",
                           "PRETTY_NAME=\"\x01\x02\x1b\"\n", "PRETTY_NAME"}) {
    EXPECT_FALSE(OsReleasePrettyName(text).has_value()) << text;
  }
}

TEST(OsReleaseTest, ControlCharactersBadBytesAndHugeNamesCannotBreakTheLine) {
  // Only the control bytes go: the escape sequence leaves its printable [2J behind.
  EXPECT_EQ(OsReleasePrettyName("PRETTY_NAME=\"Evil\x1b[2J\rDistro\x7f\t1\"").value(),
            "Evil[2JDistro1");
  // Each invalid byte becomes one question mark, so two give two.
  EXPECT_EQ(OsReleasePrettyName("PRETTY_NAME=\"Bad \xff\xc0 bytes\"").value(), "Bad ?? bytes");
  EXPECT_EQ(OsReleasePrettyName("PRETTY_NAME=\"Caf\xc3\xa9 OS\"").value(), "Caf\xc3\xa9 OS");

  const std::string huge = "PRETTY_NAME=\"" + std::string(1 << 20, 'x') + "\"\n";
  EXPECT_EQ(OsReleasePrettyName(huge).value(), std::string(OS_RELEASE_MAX_NAME, 'x'));

  // A cut never splits a character: 199 ASCII bytes and a two-byte letter.
  const std::string edge = "PRETTY_NAME=" + std::string(OS_RELEASE_MAX_NAME - 1, 'a') + "\xc3\xa9";
  // The letter would bring the name to OS_RELEASE_MAX_NAME + 1 bytes, so both of its bytes go.
  EXPECT_EQ(OsReleasePrettyName(edge).value(), std::string(OS_RELEASE_MAX_NAME - 1, 'a'));
}

}  // namespace
}  // namespace vqx::platform
