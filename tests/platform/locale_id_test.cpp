/*
 * Checks how POSIX locale names become numeric locale ids. Hand-picked cases pass the texts of the
 * three variables straight to LocaleIdFromPosix to pin down precedence, spelling and fallback.
 * SERVED is then compared with the table in both directions: each row must map to its id, and each
 * name the table reports must have a row. The last test goes through the process environment
 * instead, which it changes and must put back for tests that run after it in the same process.
 */
#include "platform/locale_id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

namespace vqx::platform {
namespace {

// An empty text counts as a variable that is not set, so the next one in rank decides.
struct LocaleCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  // The low ten bits are the language and the bits above them its regional variant: German 0x0407
  // is language 7, variant 1, and Austrian German 0x0C07 is language 7, variant 3.
  uint32_t id;
};

TEST(LocaleIdTest, MapsPosixNames) {
  // Encoding and modifier do not count: de_AT@euro gives Austria's 0x0C07. An unknown region falls
  // back to its language, so de_XX gives 0x0407, yet a bare language need not equal its home
  // region: es is 0x040A, es_ES 0x0C0A. In the last row C is a value like any other: it outranks
  // the Japanese LANG and yields 0x0409.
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

// One row for every language and every language_REGION the table serves, each
// written as a user's LANG would be. A row lost from the table (bs falling
// back to Croatian's id, say) or changed fails here.
struct ServedLocale {
  const char* name;
  uint32_t id;
};
// Ids repeat, so only the name identifies a row: nb and no share 0x0414, and a bare zh has the
// 0x0404 of zh_TW, not the 0x0804 of zh_CN.
constexpr ServedLocale SERVED[] = {
    {"af", 0x0436},    {"ar", 0x0401},    {"az", 0x042C},    {"be", 0x0423},    {"bg", 0x0402},
    {"bn", 0x0445},    {"bs", 0x141A},    {"ca", 0x0403},    {"cs", 0x0405},    {"cy", 0x0452},
    {"da", 0x0406},    {"de", 0x0407},    {"el", 0x0408},    {"en", 0x0409},    {"es", 0x040A},
    {"et", 0x0425},    {"eu", 0x042D},    {"fa", 0x0429},    {"fi", 0x040B},    {"fo", 0x0438},
    {"fr", 0x040C},    {"ga", 0x043C},    {"gl", 0x0456},    {"gu", 0x0447},    {"he", 0x040D},
    {"hi", 0x0439},    {"hr", 0x041A},    {"hu", 0x040E},    {"hy", 0x042B},    {"id", 0x0421},
    {"is", 0x040F},    {"it", 0x0410},    {"ja", 0x0411},    {"ka", 0x0437},    {"kk", 0x043F},
    {"km", 0x0453},    {"kn", 0x044B},    {"ko", 0x0412},    {"lt", 0x0427},    {"lv", 0x0426},
    {"mk", 0x042F},    {"ml", 0x044C},    {"mn", 0x0450},    {"mr", 0x044E},    {"ms", 0x043E},
    {"mt", 0x043A},    {"nb", 0x0414},    {"nl", 0x0413},    {"nn", 0x0814},    {"no", 0x0414},
    {"pa", 0x0446},    {"pl", 0x0415},    {"pt", 0x0416},    {"ro", 0x0418},    {"ru", 0x0419},
    {"sk", 0x041B},    {"sl", 0x0424},    {"sq", 0x041C},    {"sr", 0x281A},    {"sv", 0x041D},
    {"sw", 0x0441},    {"ta", 0x0449},    {"te", 0x044A},    {"th", 0x041E},    {"tr", 0x041F},
    {"uk", 0x0422},    {"ur", 0x0420},    {"uz", 0x0443},    {"vi", 0x042A},    {"zh", 0x0404},
    {"ar_AE", 0x3801}, {"ar_EG", 0x0C01}, {"ar_MA", 0x1801}, {"ar_SA", 0x0401}, {"bs_BA", 0x141A},
    {"ca_ES", 0x0403}, {"cs_CZ", 0x0405}, {"da_DK", 0x0406}, {"de_AT", 0x0C07}, {"de_CH", 0x0807},
    {"de_DE", 0x0407}, {"de_LI", 0x1407}, {"de_LU", 0x1007}, {"el_GR", 0x0408}, {"en_AU", 0x0C09},
    {"en_BZ", 0x2809}, {"en_CA", 0x1009}, {"en_GB", 0x0809}, {"en_IE", 0x1809}, {"en_IN", 0x4009},
    {"en_JM", 0x2009}, {"en_MY", 0x4409}, {"en_NZ", 0x1409}, {"en_PH", 0x3409}, {"en_SG", 0x4809},
    {"en_TT", 0x2C09}, {"en_US", 0x0409}, {"en_ZA", 0x1C09}, {"en_ZW", 0x3009}, {"es_AR", 0x2C0A},
    {"es_BO", 0x400A}, {"es_CL", 0x340A}, {"es_CO", 0x240A}, {"es_CR", 0x140A}, {"es_DO", 0x1C0A},
    {"es_EC", 0x300A}, {"es_ES", 0x0C0A}, {"es_GT", 0x100A}, {"es_HN", 0x480A}, {"es_MX", 0x080A},
    {"es_NI", 0x4C0A}, {"es_PA", 0x180A}, {"es_PE", 0x280A}, {"es_PR", 0x500A}, {"es_PY", 0x3C0A},
    {"es_SV", 0x440A}, {"es_US", 0x540A}, {"es_UY", 0x380A}, {"es_VE", 0x200A}, {"et_EE", 0x0425},
    {"eu_ES", 0x042D}, {"fa_IR", 0x0429}, {"fi_FI", 0x040B}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C},
    {"fr_CH", 0x100C}, {"fr_FR", 0x040C}, {"fr_LU", 0x140C}, {"fr_MC", 0x180C}, {"he_IL", 0x040D},
    {"hi_IN", 0x0439}, {"hr_HR", 0x041A}, {"hu_HU", 0x040E}, {"id_ID", 0x0421}, {"is_IS", 0x040F},
    {"it_CH", 0x0810}, {"it_IT", 0x0410}, {"ja_JP", 0x0411}, {"ko_KR", 0x0412}, {"lt_LT", 0x0427},
    {"lv_LV", 0x0426}, {"ms_MY", 0x043E}, {"nb_NO", 0x0414}, {"nl_BE", 0x0813}, {"nl_NL", 0x0413},
    {"nn_NO", 0x0814}, {"no_NO", 0x0414}, {"pl_PL", 0x0415}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816},
    {"ro_RO", 0x0418}, {"ru_MD", 0x0819}, {"ru_RU", 0x0419}, {"sk_SK", 0x041B}, {"sl_SI", 0x0424},
    {"sr_RS", 0x281A}, {"sv_FI", 0x081D}, {"sv_SE", 0x041D}, {"th_TH", 0x041E}, {"tr_TR", 0x041F},
    {"uk_UA", 0x0422}, {"vi_VN", 0x042A}, {"zh_CN", 0x0804}, {"zh_HK", 0x0C04}, {"zh_MO", 0x1404},
    {"zh_SG", 0x1004}, {"zh_TW", 0x0404},
};

TEST(LocaleIdTest, EveryLanguageAndRegionOfTheTableMaps) {
  for (const ServedLocale& row : SERVED) {
    // The suffix must not disturb the lookup. If de_AT were missing from the table, the fallback
    // to de would return 0x0407 here instead of 0x0C07.
    const std::string lang = std::string(row.name) + ".UTF-8";
    EXPECT_EQ(LocaleIdFromPosix("", "", lang), row.id) << lang;
  }
}

// The reverse check: a locale added to the table without an expected id in SERVED fails and is
// named in the message.
TEST(LocaleIdTest, TheTableServesNothingWithoutARowHere) {
  for (const std::string& name : testing::ServedLocaleNames()) {
    const bool listed = std::any_of(std::begin(SERVED), std::end(SERVED),
                                    [&](const ServedLocale& row) { return name == row.name; });
    EXPECT_TRUE(listed) << name << " has no row in SERVED";
  }
}

TEST(UserDefaultLocaleIdTest, ReadsTheEnvironment) {
  // A null entry records that the variable was unset, which differs from set but empty.
  const char* saved[3];
  const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  // The pointer from getenv may become invalid once setenv changes the variable, so the text is
  // copied. The saved pointers refer to these strings, which must stay unchanged until the
  // restore.
  std::string copies[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    copies[i] = v ? v : "";
    saved[i] = v ? copies[i].c_str() : nullptr;
  }
  // An inherited value would outrank both variables set below.
  unsetenv("LC_ALL");
  setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(UserDefaultLocaleId(), LOCALE_ID_JAPANESE);
  // With LC_MESSAGES gone the next call must see German from LANG, so an id remembered from the
  // first call would fail.
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(UserDefaultLocaleId(), 0x0407u);
  // Reached even after a failed check, because EXPECT_EQ does not leave the function as ASSERT_EQ
  // would.
  for (int i = 0; i < 3; ++i) {
    if (saved[i])
      setenv(names[i], saved[i], 1);
    else
      unsetenv(names[i]);
  }
}

}  // namespace
}  // namespace vqx::platform
