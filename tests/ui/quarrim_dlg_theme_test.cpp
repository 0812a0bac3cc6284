// The main window's theme in its About and Details windows: each opens in
// the theme in use and takes every theme picked while it is open.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/file_uri.h"
#include "platform/ini_file.h"
#include "support/main_window_fixture.h"
#include "ui/about_dlg.h"
#include "ui/details_dlg.h"

namespace vqx::ui {
namespace {

namespace fs = std::filesystem;

class ThemedWindowsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    paths.aboutPagePath = (dir / "VqxResource/dialog/About.html").string();
    for (const char* name : {"classic", "dark", "default"}) {
      fs::create_directories(paths.themeFolder + name);
      std::ofstream(paths.themeFolder + name + "/Main.css") << "body {}";
    }
    platform::WriteIniString(paths.settingsPath, "Setting", "Theme", "dark");
  }

  std::string SheetUri(const std::string& name) {
    return platform::FileUriFromPath(paths.themeFolder + name + "/Main.css");
  }
  // The theme command of a theme (themes are listed in name order).
  static uint32_t Pick(const char* name) {
    const std::string n = name;
    return THEME_COMMAND_BASE + (n == "classic" ? 0 : n == "dark" ? 1 : 2);
  }

  // Opens a window from the main window's menu; its page not loaded yet.
  test::FakeHtmlWindow& Open(test::FakeHtmlWindow& main, uint32_t command) {
    main.ChooseMenuCommand(command);
    test::FakeHtmlWindow& w = *factory.Last();
    EXPECT_NE(&w, &main);
    w.AddElement("Content");
    return w;
  }
};

TEST_F(ThemedWindowsTest, AboutAndDetailsOpenInTheThemeAndFollowEachChange) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  ASSERT_EQ(main.styleSheetHref, SheetUri("dark"));
  test::FakeHtmlWindow& about = Open(main, ID_HELP_ABOUT);
  about.CompleteDocument();
  test::FakeHtmlWindow& details = Open(main, ID_EDIT_DETAILS);
  details.CompleteDocument();
  EXPECT_EQ(about.styleSheetHref, SheetUri("dark"));
  EXPECT_EQ(details.styleSheetHref, SheetUri("dark"));

  main.ChooseMenuCommand(Pick("classic"));
  EXPECT_EQ(about.styleSheetHref, SheetUri("classic"));
  EXPECT_EQ(details.styleSheetHref, SheetUri("classic"));
  main.ChooseMenuCommand(Pick("default"));
  EXPECT_EQ(about.styleSheetHref, SheetUri("default"));
  EXPECT_EQ(details.styleSheetHref, SheetUri("default"));

  // Closed, they are told nothing more; the main window goes on.
  about.PressCloseBox();
  details.PressCloseBox();
  EXPECT_EQ(CAboutDlg::OpenWindow(), nullptr);
  EXPECT_EQ(CDetailsDlg::OpenWindow(), nullptr);
  main.ChooseMenuCommand(Pick("dark"));
  EXPECT_EQ(main.styleSheetHref, SheetUri("dark"));
}

TEST_F(ThemedWindowsTest, AWindowStillLoadingTakesTheThemePickedMeanwhile) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  test::FakeHtmlWindow& about = Open(main, ID_HELP_ABOUT);
  test::FakeHtmlWindow& details = Open(main, ID_EDIT_DETAILS);
  main.ChooseMenuCommand(Pick("classic"));
  // Nothing is written into a page that has not loaded.
  EXPECT_EQ(about.styleSheetHref, "");
  about.CompleteDocument();
  details.CompleteDocument();
  EXPECT_EQ(about.styleSheetHref, SheetUri("classic"));
  EXPECT_EQ(details.styleSheetHref, SheetUri("classic"));
  about.PressCloseBox();
  details.PressCloseBox();
}

}  // namespace
}  // namespace vqx::ui
