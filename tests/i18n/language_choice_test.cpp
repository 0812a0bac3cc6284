/*
 * Checks the choice of a start language from the ground up: locale ids to text and back, then the
 * pick from a list of stems with their ids, then the pick over a real folder. A stored stem comes
 * first if a file of that name exists; otherwise the locale decides, by exact id, then by primary
 * language, then English. The first two tests work on values alone, while the last fills its own
 * temporary folder.
 */
#include "i18n/language_choice.h"

#include <gtest/gtest.h>

#include "language_folder.h"

namespace vqx::i18n {
namespace {

TEST(LanguageChoice, LocaleIdTextAndLeadingHex) {
  // The text is padded to four upper-case digits, so 7 gives 0x0007. Exact matching needs this
  // form, which is why 0x040c in a file misses it.
  EXPECT_EQ(LocaleIdText(0x0411), "0x0411");
  EXPECT_EQ(LocaleIdText(0x040C), "0x040C");
  EXPECT_EQ(LocaleIdText(0x7), "0x0007");

  // Reading is looser than writing: blanks in front, either case, a sign and a missing 0x are
  // accepted, text without leading digits gives 0, and a value too large stops at 0x7FFFFFFF.
  const std::pair<const char*, int32_t> cases[] = {
      {"0x0411", 0x0411},
      {"0x0407, 0x0807", 0x0407},  // only the first id counts
      {"  \t0x040c", 0x040C},
      {"0X0c0a", 0x0C0A},
      {"411", 0x411},
      {"-0x0409", -0x0409},
      {"", 0},
      {"Japanese", 0},
      {"0x", 0},
      {"0xG", 0},
      {"0x123456789", 0x7FFFFFFF},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(LeadingHex(text), value) << text;
}

TEST(LanguageChoice, ByLocale) {
  struct Case {
    const char* name;
    std::vector<LocaleEntry> files;
    uint32_t locale;
    const char* chosen;
  };
  // The primary language is the low ten bits of an id: 0x0C0A, 0x040A and 0x2C0A all give 0x00A,
  // so a file with one can serve a locale with another.
  const Case cases[] = {
      {"exact match", {{"English", "0x0409"}, {"Japanese", "0x0411"}}, 0x0411, "Japanese"},
      {"one of several ids",
       {{"English", "0x0409"}, {"German", "0x0407, 0x0C07, 0x0807"}},
       0x0C07,
       "German"},
      {"lower-case hex never matches exactly, but by primary language",
       {{"English", "0x0409"}, {"French", "0x040c"}},
       0x040C,
       "French"},
      {"lower-case hex of another region: primary language",
       {{"English", "0x0409"}, {"French", "0x080c"}},
       0x0C0C,
       "French"},
      {"the last exact match wins",
       {{"A", "0x0411"}, {"B", "0x0411"}, {"English", "0x0409"}},
       0x0411,
       "B"},
      {"exact match beats a later primary language",
       {{"Spain", "0x0C0A"}, {"Mexico", "0x080A"}},
       0x0C0A,
       "Spain"},
      {"primary language 0x0C0A to a 0x040A file",
       {{"English", "0x0409"}, {"Spanish", "0x040A"}},
       0x0C0A,
       "Spanish"},
      {"the last primary candidate wins", {{"S1", "0x040A"}, {"S2", "0x080A"}}, 0x2C0A, "S2"},
      {"no match: English", {{"Japanese", "0x0411"}, {"German", "0x0407"}}, 0x0419, "English"},
      {"no match, English not listed", {{"Japanese", "0x0411"}}, 0x0419, "English"},
      {"an empty id list never matches", {{"Blank", ""}}, 0x0419, "English"},
      {"nothing listed", {}, 0x0411, "English"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseByLocale(c.files, c.locale), c.chosen) << c.name;
}

TEST(LanguageChoice, AtStartOverAFolder) {
  test::LanguageFolder folder;
  // Without a folder, root_ is empty and the files below would land in the current directory, so
  // the test stops here.
  ASSERT_TRUE(folder.ok());
  folder.Language("English", "English", "0x0409, 0x0809");
  folder.Language("Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "0x0411");
  folder.Language("German", "Deutsch", "0x0407, 0x0C07");
  folder.Folder("Russian.lang");  // a folder is no language, whatever its LOCALE_ID

  const struct {
    const char* stored;
    uint32_t locale;
    const char* chosen;
  } cases[] = {
      {"German", 0x0411, "German"},                // the stored stem wins over the locale
      {"", 0x0411, "Japanese"},                    // nothing stored: by locale
      {"Klingon", 0x0411, "Japanese"},             // stored file missing: by locale
      {"Russian", 0x0C07, "German"},               // a folder is not a file
      {"../language/German", 0x0411, "Japanese"},  // never a path
      {"", 0x0419, "English"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseStartLanguage(folder.path(), c.stored, c.locale), c.chosen) << c.stored;
  }
  // The stored stem is taken as it is, without a change of case.
  EXPECT_EQ(ChooseStartLanguage(folder.path(), "German", 0), "German");
}

}  // namespace
}  // namespace vqx::i18n
