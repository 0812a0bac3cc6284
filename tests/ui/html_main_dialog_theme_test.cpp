// Themes on the main window: the start-up choice, the Theme menu's items and
// mark, and the theme command with ApplyTheme, over the fake HTML window and
// real theme folders in a temporary program folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser_version_fixture.h"
#include "platform/file_uri.h"
#include "platform/ini_file.h"
#include "support/main_window_fixture.h"
#include "support/recording_dark_preference.h"

namespace vqx::ui {
namespace {

namespace fs = std::filesystem;

class ThemeTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    fs::create_directories(paths.themeFolder);
  }

  void AddTheme(const std::string& name, bool withSheet = true) {
    fs::create_directories(paths.themeFolder + name);
    if (withSheet) std::ofstream(paths.themeFolder + name + "/Main.css") << "body {}";
  }
  void StoreTheme(const std::string& name) {
    platform::WriteIniString(paths.settingsPath, "Setting", "Theme", name);
  }
  std::string StoredTheme() {
    return platform::ReadIniString(paths.settingsPath, "Setting", "Theme", "<none>");
  }
  std::string SheetUri(const std::string& name) {
    return platform::FileUriFromPath(paths.themeFolder + name + "/Main.css");
  }

  // The Theme popup as the window's menu bar shows it.
  static const platform::Menu& ThemePopup(const test::FakeHtmlWindow& w) {
    return *w.menuBar->SubMenuAt(kThemeMenuPos);
  }
  // The theme items after the Zoom submenu and the separator: "text=command".
  static std::vector<std::string> ThemeItems(const test::FakeHtmlWindow& w) {
    std::vector<std::string> items;
    const platform::Menu& popup = ThemePopup(w);
    for (int pos = 2; pos < static_cast<int>(popup.Count()); ++pos) {
      const platform::MenuItem* item = popup.ItemAt(pos);
      items.push_back(item->text + "=" + std::to_string(item->command));
    }
    return items;
  }
  // The text of the one marked theme item; empty when none is marked.
  static std::string MarkedTheme(const test::FakeHtmlWindow& w) {
    std::string marked;
    const platform::Menu& popup = ThemePopup(w);
    for (int pos = 2; pos < static_cast<int>(popup.Count()); ++pos) {
      if (popup.ItemAt(pos)->checked) {
        EXPECT_TRUE(marked.empty()) << "two theme items are marked";
        marked = popup.ItemAt(pos)->text;
      }
    }
    return marked;
  }
};

TEST_F(ThemeTest, TheStartUpChoiceFollowsTheBrowserVersionAndTheListedThemes) {
  struct Case {
    const char* browser;
    bool classicFolder;
    const char* expected;
  };
  const Case cases[] = {
      {"6.0", true, "classic"},   // an old engine prefers the classic theme
      {"6.0", false, "default"},  // ... unless there is none
      {"7.0", true, "default"},
      {"11.0", true, "default"},
  };
  for (const Case& c : cases) {
    fs::remove_all(paths.themeFolder);
    fs::remove(paths.settingsPath);
    AddTheme("default");
    if (c.classicFolder) AddTheme("classic");
    FixedBrowserVersion version(c.browser);
    testing::ResetPageInitialized();
    CQuarrimDlg dlg;
    test::FakeHtmlWindow& w = OpenLoaded(dlg);
    EXPECT_EQ(dlg.currentTheme, c.expected) << c.browser << (c.classicFolder ? " classic" : "");
    EXPECT_EQ(MarkedTheme(w), c.expected) << c.browser;
    EXPECT_EQ(w.styleSheetHref, SheetUri(c.expected)) << c.browser;
    // The first load stores the theme in use.
    EXPECT_EQ(StoredTheme(), c.expected) << c.browser;
  }
}

TEST_F(ThemeTest, ThemesFollowTheZoomSubmenuInNameOrderWithConsecutiveCommands) {
  AddTheme("default");
  AddTheme("classic");
  AddTheme("blue", false);  // no Main.css: not listed and takes no number
  AddTheme("dark");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  const platform::Menu& popup = ThemePopup(w);
  EXPECT_EQ(popup.ItemAt(0)->kind, platform::MenuItem::Kind::kPopup);
  EXPECT_EQ(popup.ItemAt(1)->kind, platform::MenuItem::Kind::kSeparator);
  EXPECT_EQ(ThemeItems(w),
            (std::vector<std::string>{"classic=38400", "dark=38401", "default=38402"}));
  EXPECT_EQ(dlg.themeNames, (std::vector<std::string>{"classic", "dark", "default"}));

  std::ofstream(paths.themeFolder + "blue/Main.css") << "body {}";
  testing::ResetPageInitialized();
  CQuarrimDlg again;
  test::FakeHtmlWindow& w2 = OpenLoaded(again);
  EXPECT_EQ(ThemeItems(w2), (std::vector<std::string>{"blue=38400", "classic=38401", "dark=38402",
                                                      "default=38403"}));
}

TEST_F(ThemeTest, AStoredThemeThatIsNotListedFallsBackToDefault) {
  struct Case {
    const char* what;
    std::vector<std::string> folders;
    const char* stored;
    const char* current;
    const char* marked;
  };
  const Case cases[] = {
      {"exact name", {"blue", "default"}, "blue", "blue", "blue"},
      {"other letter case", {"blue", "default"}, "Blue", "default", "default"},
      {"missing, two defaults", {"default", "default-dark"}, "gone", "default", "default-dark"},
      {"present but empty", {"classic", "default"}, "", "default", "default"},
  };
  for (const Case& c : cases) {
    fs::remove_all(paths.themeFolder);
    for (const auto& folder : c.folders) AddTheme(folder);
    StoreTheme(c.stored);
    testing::ResetPageInitialized();
    CQuarrimDlg dlg;
    test::FakeHtmlWindow& w = OpenLoaded(dlg);
    EXPECT_EQ(dlg.currentTheme, c.current) << c.what;
    EXPECT_EQ(MarkedTheme(w), c.marked) << c.what;
    EXPECT_EQ(w.styleSheetHref, SheetUri(c.current)) << c.what;
  }
}

TEST_F(ThemeTest, WithoutThemeFoldersTheMenuHoldsOnlyZoomAndNothingIsMarked) {
  fs::remove_all(paths.themeFolder);
  StoreTheme("dark");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  EXPECT_EQ(ThemePopup(w).Count(), 2u);
  EXPECT_EQ(dlg.currentTheme, "default");
}

TEST_F(ThemeTest, OnlyTheFirst256ThemesAreListed) {
  for (int i = 0; i < 258; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%03d", i);
    AddTheme(name);
  }
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  const auto items = ThemeItems(w);
  ASSERT_EQ(items.size(), 256u);
  EXPECT_EQ(items.back(), "t255=38655");
  // The command after the last theme is no theme command.
  const std::string before = w.styleSheetHref;
  w.ChooseMenuCommand(38656);
  EXPECT_EQ(w.styleSheetHref, before);
}

TEST_F(ThemeTest, PickingAThemeRestylesTheLivePageAndStoresIt) {
  AddTheme("classic");
  AddTheme("dark");
  AddTheme("default");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.UserType("Comment", "my disk");
  w.UserSelect("TestSize", 1);
  const std::size_t navigations = w.navigations.size();
  const std::size_t opsBefore = w.ops.size();

  w.ChooseMenuCommand(THEME_COMMAND_BASE + 1);  // dark

  EXPECT_EQ(dlg.currentTheme, "dark");
  EXPECT_EQ(w.styleSheetHref, SheetUri("dark"));
  EXPECT_EQ(StoredTheme(), "dark");
  EXPECT_EQ(MarkedTheme(w), "dark");
  // No reload and no other write: the page keeps its scores, selections and comment.
  EXPECT_EQ(w.navigations.size(), navigations);
  ASSERT_EQ(w.ops.size(), opsBefore + 1);
  EXPECT_EQ(w.ops.back().op, "styleSheetHref");
  EXPECT_EQ(w.Element("Comment")->value, "my disk");
  EXPECT_EQ(w.Element("TestSize")->selectedIndex, 1);
}

TEST_F(ThemeTest, AThemeThePageDidNotTakeLeavesTheSettingButMovesTheMark) {
  AddTheme("dark");
  AddTheme("default");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  ASSERT_EQ(StoredTheme(), "default");
  w.hasStyleSheet = false;                  // a page without a first style sheet
  w.ChooseMenuCommand(THEME_COMMAND_BASE);  // dark
  EXPECT_EQ(StoredTheme(), "default");
  EXPECT_EQ(w.styleSheetHref, SheetUri("default"));
  EXPECT_EQ(dlg.currentTheme, "dark");
  EXPECT_EQ(MarkedTheme(w), "dark");
}

TEST_F(ThemeTest, ADarkThemeDarkensTheToolkitAndAnyOtherGivesTheDesktopItsChoiceBack) {
  AddTheme("classic");
  AddTheme("dark");
  AddTheme("default");
  test::RecordingDarkPreference toolkit;
  CDHtmlMainDialog::SetDarkPreference(&toolkit);
  struct Unset {
    ~Unset() { CDHtmlMainDialog::SetDarkPreference(nullptr); }
  } unset;
  StoreTheme("dark");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  EXPECT_EQ(toolkit.calls, (std::vector<bool>{true}));  // the start with the stored theme

  w.ChooseMenuCommand(THEME_COMMAND_BASE + 2);  // default: follows the desktop
  w.ChooseMenuCommand(THEME_COMMAND_BASE + 0);  // classic
  w.ChooseMenuCommand(THEME_COMMAND_BASE + 1);  // dark
  EXPECT_EQ(toolkit.calls, (std::vector<bool>{true, false, false, true}));

  // A sheet the page did not take leaves the page as it was, and so the
  // menu bar around it.
  w.hasStyleSheet = false;
  w.ChooseMenuCommand(THEME_COMMAND_BASE + 2);
  EXPECT_EQ(toolkit.calls.size(), 4u);
}

}  // namespace
}  // namespace vqx::ui
