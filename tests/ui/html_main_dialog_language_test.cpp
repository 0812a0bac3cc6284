// The start-up choice of the language and the two Language submenus.

#include <gtest/gtest.h>

#include "language_window_fixture.h"

namespace vqx::ui {
namespace {

using LanguageStartTest = LanguageWindowTest;

std::vector<std::pair<std::string, uint32_t>> Items(const platform::Menu* menu) {
  std::vector<std::pair<std::string, uint32_t>> items;
  for (std::size_t i = 0; menu != nullptr && i < menu->Count(); ++i) {
    const platform::MenuItem* item = menu->ItemAt(static_cast<int>(i));
    items.emplace_back(item->text, item->command);
  }
  return items;
}

TEST_F(LanguageStartTest, ListsTheFilesInTwoSubmenusByFirstLetter) {
  Lang("Deutsch", "[Language]\nLANGUAGE=Deutsch\n");
  Lang("Japanese", "[Language]\nLANGUAGE=\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n");
  Lang("Russian",
       "[Language]\nLANGUAGE=\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\n");
  Lang("zh", "");  // no display name
  std::filesystem::create_directory(paths.langFolder + "Folder.lang");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);

  using Item = std::pair<std::string, uint32_t>;
  EXPECT_EQ(Items(LanguageSubmenu(w, 0)),
            (std::vector<Item>{{"Deutsch, [Deutsch]", 38912},
                               {"English, [English]", 38913},
                               {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E, [Japanese]", 38914}}));
  EXPECT_EQ(Items(LanguageSubmenu(w, 1)),
            (std::vector<Item>{
                {"\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9, [Russian]", 38915},
                {", [zh]", 38916}}));
  EXPECT_EQ(dlg.langNames,
            (std::vector<std::string>{"Deutsch", "English", "Japanese", "Russian", "zh"}));
  EXPECT_TRUE(Checked(w, 38913));  // English, by the en_US locale
  EXPECT_FALSE(Checked(w, 38912));
  EXPECT_TRUE(w.MessageBoxes().empty());
}

TEST_F(LanguageStartTest, ThreeHundredFilesGetTheFirst256Commands) {
  for (int i = 0; i < 300; ++i) {
    char stem[8];
    std::snprintf(stem, sizeof stem, "L%03d", i);
    Lang(stem, "");
  }
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  ASSERT_EQ(dlg.langNames.size(), 256u);
  EXPECT_EQ(dlg.langNames.back(), "L254");  // English.lang sorts first
  EXPECT_EQ(CommandText(w, 39167), ", [L254]");
  EXPECT_EQ(CommandText(w, 39168), "<missing>");
  // A command past the listed ones is no language command.
  w.ChooseMenuCommand(39168);
  EXPECT_EQ(dlg.currentLang, "English");
}

TEST_F(LanguageStartTest, ChoosesByTheStoredSettingThenByLocale) {
  Lang("German", "[Language]\nLANGUAGE=Deutsch\nLOCALE_ID=0x0407, 0x0C07\n");
  Lang("Japanese", "[Language]\nLANGUAGE=Japanese\nLOCALE_ID=0x0411\n");
  Lang("Spanish", "[Language]\nLANGUAGE=Espa\xC3\xB1ol\nLOCALE_ID=0x040A\n");
  const struct {
    const char* setting;
    const char* lcAll;
    const char* chosen;
  } cases[] = {
      {"", "ja_JP.UTF-8", "Japanese"},
      {"[Setting]\nLanguage=German\n", "ja_JP.UTF-8", "German"},
      {"[Setting]\nLanguage=Klingon\n", "ja_JP.UTF-8", "Japanese"},  // file missing
      {"[Setting]\nLanguage=../language/German\n", "ja_JP.UTF-8", "Japanese"},
      {"", "de_AT.UTF-8", "German"},
      {"", "es_ES.UTF-8", "Spanish"},  // 0x0C0A: by primary language
      {"", "ru_RU.UTF-8", "English"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " / " + c.lcAll);
    std::filesystem::remove(paths.settingsPath);
    if (*c.setting) Setting(c.setting);
    setenv("LC_ALL", c.lcAll, 1);
    testing::ResetPageInitialized();
    CQuarrimDlg dlg;
    test::FakeHtmlWindow& w = OpenLoaded(dlg);
    EXPECT_EQ(dlg.currentLang, c.chosen);
    EXPECT_EQ(dlg.currentLangPath, paths.langFolder + c.chosen + ".lang");
    EXPECT_EQ(dlg.defaultLangPath, paths.langFolder + "English.lang");
    EXPECT_EQ(StoredLanguage(), c.chosen);  // the first application stores it
    EXPECT_TRUE(w.MessageBoxes().empty());
    w.PressCloseBox();
  }
}

TEST_F(LanguageStartTest, ALanguageThatIsNotListedShowsTheFatalBox) {
  // Stored in other letter case than the file: on a case-blind file system
  // the existence test passes, the listing's exact comparison does not. Here
  // the same happens when English is chosen but not listed.
  std::filesystem::remove(paths.langFolder + "English.lang");
  Lang("German", "[Language]\nLANGUAGE=Deutsch\nLOCALE_ID=0x0407\n");
  setenv("LC_ALL", "ru_RU.UTF-8", 1);
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  EXPECT_EQ(dlg.currentLang, "English");
  const auto boxes = w.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Fatal Error. Missing Language Files!!");
  EXPECT_FALSE(Checked(w, 38912));
  // Texts still come from somewhere: the run messages have their built-in words.
  EXPECT_EQ(dlg.runTexts.diskReadError, "Reading the test file failed.");
}

TEST_F(LanguageStartTest, AnEmptyLanguageFolderLeavesBothSubmenusEmpty) {
  std::filesystem::remove(paths.langFolder + "English.lang");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  EXPECT_EQ(LanguageSubmenu(w, 0)->Count(), 0u);  // placeholders gone
  EXPECT_EQ(LanguageSubmenu(w, 1)->Count(), 0u);
  ASSERT_EQ(w.MessageBoxes().size(), 1u);
}

}  // namespace
}  // namespace vqx::ui
