/*
 * Chooses menu commands in a fake main window and checks what each leaves behind: the dialog's
 * mode, the settings file, the title, the menu marks, the opened manual or the window's end code.
 * The tests share the fixture's paths, and those that need other paths change them before the
 * dialog is created. A run started by a click has to be finished before the window can close.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ini_file.h"
#include "support/main_window_fixture.h"

namespace vqx::ui {
namespace {

class TestDataCommandsTest : public MainWindowTest {
 protected:
  std::string StoredMode() {
    // The fallback "(none)" keeps a missing entry apart from a stored "0".
    return platform::ReadIniString(paths.settingsPath, "Setting", "TestData", "(none)");
  }
  // Collects every marked mode, so comparing with a one-element list also proves that the other
  // two are unmarked.
  static std::vector<uint32_t> Marked(const test::FakeHtmlWindow& w) {
    std::vector<uint32_t> marked;
    for (uint32_t c : {ID_TEST_MODE_DEFAULT, ID_TEST_MODE_ALL00, ID_TEST_MODE_ALLFF}) {
      const platform::MenuItem* item = w.menuBar->FindCommand(c);
      if (item != nullptr && item->checked) marked.push_back(c);
    }
    return marked;
  }
};

TEST_F(TestDataCommandsTest, EachModeIsMarkedStoredAndShownInTheTitle) {
  const struct {
    uint32_t command;
    int32_t mode;
    const char* stored;
    const char* title;
  } cases[] = {
      {ID_TEST_MODE_ALLFF, 2, "2", "VeskQuarrimX 3.0 <All 0xFF, 1Fill>"},
      {ID_TEST_MODE_ALL00, 1, "1", "VeskQuarrimX 3.0 <All 0x00, 0Fill>"},
      {ID_TEST_MODE_DEFAULT, 0, "0", "VeskQuarrimX 3.0"},
  };
  // The default comes last, when the mode is 1, so going back to 0 is a real change.
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  for (const auto& c : cases) {
    w.ChooseMenuCommand(c.command);
    EXPECT_EQ(dlg.testDataMode, c.mode);
    EXPECT_EQ(StoredMode(), c.stored);
    EXPECT_EQ(w.title, c.title);
    // Marked dereferences menuBar, so the test has to stop here if there is none.
    ASSERT_TRUE(w.menuBar.has_value());
    EXPECT_EQ(Marked(w), std::vector<uint32_t>{c.command});
  }
}

TEST_F(TestDataCommandsTest, TheMarkedModeChosenAgainIsStoredAndShownAgain) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.ChooseMenuCommand(ID_TEST_MODE_ALLFF);
  // With the file gone and the title overwritten, the second choice passes only if it writes both
  // again, although the mode stays 2.
  std::filesystem::remove(paths.settingsPath);
  dlg.SetWindowText("something else");
  w.ChooseMenuCommand(ID_TEST_MODE_ALLFF);
  EXPECT_EQ(StoredMode(), "2");
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0 <All 0xFF, 1Fill>");
}

TEST_F(TestDataCommandsTest, ASettingsFileThatCannotBeWrittenKeepsTheModeForTheSession) {
  // The parent folder does not exist, so the write fails; the mode must still apply, with no
  // message and no folder created.
  paths.settingsPath = (dir / "missing-folder" / "vqx.ini").string();
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.ChooseMenuCommand(ID_TEST_MODE_ALL00);
  EXPECT_EQ(dlg.testDataMode, 1);
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0 <All 0x00, 0Fill>");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing-folder"));
  EXPECT_TRUE(w.MessageBoxes().empty());
}

TEST_F(TestDataCommandsTest, HelpOpensTheManualOfTheUsersLanguageFromTheManualFolder) {
  // An installed program: the manuals are not beside the executable.
  paths.manualDir = "/usr/share/veskquarrim/manual/";
  const struct {
    const char* lang;
    const char* manual;
  } cases[] = {{"ja_JP.UTF-8", "manual-ja.html"},
               {"de_DE.UTF-8", "manual-en.html"},
               {"C", "manual-en.html"}};
  const char* saved = getenv("LANG");
  // Copied because setenv may invalidate the pointer from getenv; afterwards saved only tells
  // whether LANG was set.
  const std::string savedLang = saved ? saved : "";
  // LC_ALL and LC_MESSAGES take precedence over LANG and would hide the language of each case.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  for (const auto& c : cases) {
    setenv("LANG", c.lang, 1);
    opened.clear();
    w.ChooseMenuCommand(ID_HELP);
    EXPECT_EQ(opened, std::vector<std::string>{paths.manualDir + c.manual}) << c.lang;
  }
  if (saved)
    setenv("LANG", savedLang.c_str(), 1);
  else
    unsetenv("LANG");
  EXPECT_TRUE(w.MessageBoxes().empty());
}

TEST_F(TestDataCommandsTest, ExitClosesWhenIdleAndIsRefusedDuringARun) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  dlg.msgStopBenchmark = "Stop the benchmark first.";
  w.Click("Sequential");
  w.Click("Sequential");  // stopping: the menus are usable while the worker ends
  ASSERT_TRUE(dlg.RunExists());
  w.ChooseMenuCommand(ID_FILE_EXIT);
  EXPECT_FALSE(w.endCode.has_value());
  ASSERT_EQ(w.MessageBoxes().size(), 1u);
  EXPECT_EQ(w.MessageBoxes()[0].text, "Stop the benchmark first.");

  FinishRun(dlg, w);
  w.ChooseMenuCommand(ID_FILE_EXIT);
  EXPECT_EQ(w.endCode, std::optional<int>(RESULT_CANCEL));
  // Still the one box from the refusal: the second exit closed without a message.
  EXPECT_EQ(w.MessageBoxes().size(), 1u);
}

}  // namespace
}  // namespace vqx::ui
