#include "i18n/language_texts.h"

#include <gtest/gtest.h>

#include "language_folder.h"

namespace vqx::i18n {
namespace {

class LanguageTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    folder.Write("English.lang",
                 "[Menu]\nZOOM=&Zoom\nFILE=&File\nHELP=&Help\n"
                 "[Message]\nDISK_WRITE_ERROR=Writing failed.\n");
    folder.Write("German.lang", "[Menu]\nFILE=&Datei\nZOOM=\n[Message]\nDISK_READ_ERROR=\n");
  }
  std::string current() const { return folder.path() + "German.lang"; }
  std::string english() const { return folder.path() + "English.lang"; }
  test::LanguageFolder folder;
};

TEST_F(LanguageTexts, FallBackToEnglishThenEmpty) {
  const struct {
    const char* section;
    const char* key;
    const char* text;
  } cases[] = {
      {"Menu", "FILE", "&Datei"},  // the current language's text
      {"menu", "file", "&Datei"},  // names match without regard to case
      {"Menu", "HELP", "&Help"},   // absent: English
      {"Menu", "ZOOM", "&Zoom"},   // present but empty: English
      {"Menu", "AUTO", ""},        // in neither file
      {"Title", "TEST_DRIVE", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LanguageText(current(), english(), c.section, c.key), c.text) << c.key;
  }
  // A vanished current file: every text from English.
  EXPECT_EQ(LanguageText(folder.path() + "Gone.lang", english(), "Menu", "FILE"), "&File");
}

TEST_F(LanguageTexts, RunMessagesNeverComeOutEmpty) {
  EXPECT_EQ(RunMessageText(current(), english(), KEY_DISK_WRITE_ERROR), "Writing failed.");
  // Empty in German, absent in English: the built-in text.
  EXPECT_EQ(RunMessageText(current(), english(), KEY_DISK_READ_ERROR),
            "Reading the test file failed.");
  // Neither file readable (a folder in their place): every one of the five has words.
  folder.Folder("Broken.lang");
  for (const char* key : {KEY_STOP_BENCHMARK, KEY_DISK_CAPACITY_ERROR, KEY_DISK_CREATE_FILE_ERROR,
                          KEY_DISK_WRITE_ERROR, KEY_DISK_READ_ERROR}) {
    const std::string text = RunMessageText(folder.path() + "Broken.lang", folder.path(), key);
    EXPECT_FALSE(text.empty()) << key;
    EXPECT_EQ(text, BuiltInRunMessage(key));
  }
  EXPECT_EQ(BuiltInRunMessage("TEST_DRIVE"), "");
}

TEST(LanguagePopupCaption, CarriesTheEnglishWordAndL) {
  const std::pair<const char*, const char*> cases[] = {
      {"Language", "&Language"},
      {"&Language", "&Language"},
      {"Languages", "&Language"},
      {"My Language", "&Language"},
      {"Sprache", "Sprache(&Language)"},
      {"language", "language(&Language)"},  // the test is case-sensitive
      {"", "(&Language)"},
  };
  for (const auto& [text, caption] : cases) EXPECT_EQ(LanguagePopupCaption(text), caption) << text;
}

}  // namespace
}  // namespace vqx::i18n
