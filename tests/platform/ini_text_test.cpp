#include "platform/linux/ini_text.h"

#include <gtest/gtest.h>

namespace vqx::platform::linux_detail {
namespace {

// A file cut after the CR of its last CR LF: adding a key after that line
// must not turn the CR into part of its value.
TEST(IniTextLineEnds, AKeyAddedAfterALastLineEndingInALoneCrLeavesThatValueAlone) {
  const struct {
    const char* text;
    const char* section;
  } cases[] = {
      {"[Setting]\r\nLanguage=\"Deutsch\"\r", "Setting"},  // added to the section
      {"[Setting]\r\nLanguage=\"Deutsch\"\r", "Other"},    // a new section appended
  };
  for (const auto& c : cases) {
    const std::string updated = SetIniValue(c.text, c.section, "Theme", "dark");
    EXPECT_EQ(FindIniValue(updated, "Setting", "Language"), "Deutsch") << c.section;
    EXPECT_EQ(FindIniValue(updated, c.section, "Theme"), "dark") << c.section;
    EXPECT_EQ(updated.find("\r\r"), std::string::npos) << c.section;
  }
}

}  // namespace
}  // namespace vqx::platform::linux_detail
