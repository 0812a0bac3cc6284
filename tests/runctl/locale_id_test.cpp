/*
 * Checks how POSIX locale settings become numeric locale ids. The first test feeds
 * LocaleIdFromPosix from a table, so it needs no environment; the second sets real variables and
 * goes through UserDefaultLocaleId, putting them back afterwards because later tests share the
 * process.
 */
#include "platform/locale_id.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vqx::platform {
namespace {

// One table row: the three settings in their order of precedence, then the id expected from them.
struct LocaleCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  uint32_t id;
};

TEST(LocaleIdTest, MapsPosixNames) {
  const LocaleCase cases[] = {
      LocaleCase{"", "", "ja_JP.UTF-8", 0x0411}, LocaleCase{"", "", "de_DE.UTF-8", 0x0407},
      LocaleCase{"", "", "en_US.UTF-8", 0x0409}, LocaleCase{"", "", "en_GB.UTF-8", 0x0809},
      LocaleCase{"", "", "fr_FR.UTF-8", 0x040C}, LocaleCase{"", "", "zh_CN.UTF-8", 0x0804},
      LocaleCase{"", "", "zh_TW.UTF-8", 0x0404}, LocaleCase{"", "", "ko_KR.UTF-8", 0x0412},
      LocaleCase{"", "", "es_ES.UTF-8", 0x0C0A}, LocaleCase{"", "", "it_IT.UTF-8", 0x0410},
      LocaleCase{"", "", "pt_BR.UTF-8", 0x0416}, LocaleCase{"", "", "ru_RU.UTF-8", 0x0419},
      LocaleCase{"", "", "de_AT@euro", 0x0C07}, LocaleCase{"", "", "ja_JP.eucJP", 0x0411},
      LocaleCase{"", "", "ja", 0x0411}, LocaleCase{"", "", "de_XX.UTF-8", 0x0407},
      LocaleCase{"", "", "fr", 0x040C}, LocaleCase{"", "", "es", 0x040A},
      LocaleCase{"", "", "sr", 0x281A}, LocaleCase{"", "", "hr", 0x041A},
      LocaleCase{"", "", "JA_jp.utf8", 0x0411},
        // Unknown languages and the neutral locales fall back to US English.
      LocaleCase{"", "", "xx_YY.UTF-8", 0x0409}, LocaleCase{"", "", "C", 0x0409},
      LocaleCase{"", "", "C.UTF-8", 0x0409}, LocaleCase{"", "", "POSIX", 0x0409},
      LocaleCase{"", "", "", 0x0409},
        // LC_ALL, then LC_MESSAGES, then LANG.
      LocaleCase{"ja_JP.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", 0x0411},
      LocaleCase{"", "de_DE.UTF-8", "ja_JP.UTF-8", 0x0407},
      LocaleCase{"C", "", "ja_JP.UTF-8", 0x0409}};
  for (const LocaleCase& c : cases) {
    EXPECT_EQ(LocaleIdFromPosix(c.lcAll, c.lcMessages, c.lang), c.id)
        << "LC_ALL=" << c.lcAll << " LC_MESSAGES=" << c.lcMessages << " LANG=" << c.lang;
  }
}

TEST(UserDefaultLocaleIdTest, ReadsTheEnvironment) {
  // setenv and unsetenv can invalidate what getenv returned, so the text is copied first. A null
  // in saved marks a variable that was not set at all.
  const char* saved[3];
  const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string copies[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    copies[i] = v ? v : "";
    saved[i] = v ? copies[i].c_str() : nullptr;
  }
  // LC_ALL outranks the other two, so a value left over from the caller's shell would decide both
  // results below.
  unsetenv("LC_ALL");
  setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(UserDefaultLocaleId(), LOCALE_ID_JAPANESE);
  // With LC_MESSAGES gone LANG decides: de_DE gives 0x0407.
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(UserDefaultLocaleId(), 0x0407u);
  for (int i = 0; i < 3; ++i) {
    // A variable that was unset is removed again, not left behind as an empty one.
    if (saved[i])
      setenv(names[i], saved[i], 1);
    else
      unsetenv(names[i]);
  }
}

}  // namespace
}  // namespace vqx::platform
