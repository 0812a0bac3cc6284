// The program's later texts: their lookup, which never comes out empty, and
// the filling in of what a text names.

#include "i18n/program_texts.h"

#include <gtest/gtest.h>

#include "language_folder.h"

namespace vqx::i18n {
namespace {

TEST(ProgramTexts, TheChosenFileThenEnglishThenTheProgramsOwnWords) {
  test::LanguageFolder folder;
  ASSERT_TRUE(folder.ok());
  folder.Write("English.lang",
               "[Menu]\nIO_CACHED=Through the cache\n[title]\ndrive_share=Share %1\n");
  folder.Write("German.lang",
               "[Menu]\nio_direct=&Direkte E/A\nIO_CACHED=\n[Title]\nDRIVE_SHARE=\"\"\n");
  const std::string german = folder.path() + "German.lang";
  const std::string english = folder.path() + "English.lang";
  const struct {
    Text text;
    const char* expected;
  } cases[] = {
      {Text::kIoDirect, "&Direkte E/A"},          // the chosen file, keys case-blind
      {Text::kIoCached, "Through the cache"},     // empty there: the English file
      {Text::kDriveShare, "Share %1"},            // quotes around nothing are empty too
      {Text::kManualLink, "User's manual"},       // in neither file: the program's English
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgramTextOf(german, english, c.text), c.expected) << Entry(c.text).key;
  }
  // No file at all (a folder that vanished): still words.
  EXPECT_EQ(ProgramTextOf(folder.path() + "Gone.lang", folder.path() + "Gone.lang",
                          Text::kDirectIoError),
            "This drive does not support direct I/O.");
}

TEST(FillIn, PutsEachArgumentAtItsNumberWhereverTheTranslationHasIt) {
  const struct {
    const char* text;
    const char* first;
    const char* second;  // null: one argument only
    const char* expected;
  } cases[] = {
      {"Removed: %1", "/mnt/c/VeskQuarrim0000AAAA", nullptr, "Removed: /mnt/c/VeskQuarrim0000AAAA"},
      {"%2 : multiples de %1 octets", "4096", "/mnt/x", "/mnt/x : multiples de 4096 octets"},
      {"Drive share: %1 %", "19.5", nullptr, "Drive share: 19.5 %"},  // a lone % stays
      {"%1%1", "ab", nullptr, "abab"},
      {"%2 without its argument", "x", nullptr, "%2 without its argument"},
      {"100%", "x", nullptr, "100%"},
      {"%1", "%2", "y", "%2"},  // an argument is put in as it is, never read again
  };
  for (const auto& c : cases) {
    const std::string filled =
        c.second ? FillIn(c.text, {c.first, c.second}) : FillIn(c.text, {c.first});
    EXPECT_EQ(filled, c.expected) << c.text;
  }
}

}  // namespace
}  // namespace vqx::i18n
