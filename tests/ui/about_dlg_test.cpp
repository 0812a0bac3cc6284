// The About window over the fake HTML window, opened from a main window.

#include "ui/about_dlg.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/ini_file.h"
#include "support/main_window_fixture.h"
#include "sysinfo/os_name.h"
#include "sysinfo/settings.h"
#include "ui/browser_version_fixture.h"

namespace vqx::ui {
namespace {

// Adds to the main window fixture a page path and two language files under its temporary folder,
// and keeps LC_ALL so that a test may change it. Each test goes through OpenAbout or builds a
// CAboutDlg of its own.
class AboutDlgTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Set before a dialog exists, so that the window navigates to a path whose ending the first
    // test can check.
    paths.aboutPagePath = (dir / "VqxResource/dialog/About.html").string();
    std::filesystem::create_directories(dir / "VqxResource/language");
    WriteLanguage("English.lang", "About VeskQuarrimX");
    WriteLanguage("Deutsch.lang", "Über VeskQuarrimX");
    // The value is copied into a string because a later setenv may invalidate the pointer that
    // getenv returned; an unset variable is kept as an empty string.
    const char* lcAll = getenv("LC_ALL");
    savedLcAll = lcAll ? lcAll : "";
  }
  void TearDown() override {
    setenv("LC_ALL", savedLcAll.c_str(), 1);
    MainWindowTest::TearDown();
  }

  // The file holds the one key the About title needs. The temporary stream is closed at the end of
  // the statement, so the text is on disk before a window reads it.
  void WriteLanguage(const char* name, const char* title) {
    std::ofstream(dir / "VqxResource/language" / name) << "[ABOUT]\nWindowTitle=" << title << "\n";
  }

  // The fake page has only the elements a test gives it. They must be there before the texts are
  // written, so callers add them before CompleteDocument or UpdateData.
  static void LayOutAboutPage(test::FakeHtmlWindow& w) {
    for (const char* id : {"Version", "Edition", "Release", "Copyright", "VeskHollow"}) {
      w.AddElement(id);
    }
  }

  // Help > About, and the About window's page loaded.
  test::FakeHtmlWindow& OpenAbout(test::FakeHtmlWindow& main) {
    // Comparing the count of windows created shows that the command made exactly one, which also
    // makes factory.Last() the About window and not the main one.
    const int before = factory.created;
    main.ChooseMenuCommand(ID_HELP_ABOUT);
    EXPECT_EQ(factory.created, before + 1);
    test::FakeHtmlWindow& about = *factory.Last();
    EXPECT_EQ(about.owner(), &main);
    LayOutAboutPage(about);
    about.CompleteDocument();
    return about;
  }

  // A missing item counts as disabled, so a false result alone proves little; the first test
  // therefore asserts true before it opens the window.
  static bool AboutEnabled(const test::FakeHtmlWindow& main) {
    const platform::MenuItem* item = main.menuBar->FindCommand(ID_HELP_ABOUT);
    return item != nullptr && item->enabled;
  }

  // The first flag is Ctrl, as the Ctrl+S test below shows with the same initializer order.
  static constexpr platform::KeyPress kEscape{platform::keys::kEscape, false, false, false};
  std::string savedLcAll;
};

TEST_F(AboutDlgTest, OpensGreyedShowsItsTextsAndClosesWithEscapeOrTheCloseBox) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  ASSERT_TRUE(AboutEnabled(main));

  // A pointer and not a reference, because the second opening gives another window and the
  // variable must move to it.
  test::FakeHtmlWindow* about = &OpenAbout(main);
  EXPECT_FALSE(AboutEnabled(main));
  ASSERT_EQ(about->navigations.size(), 1u);
  EXPECT_NE(about->navigations[0].find("/VqxResource/dialog/About.html"), std::string::npos);
  EXPECT_TRUE(about->visible);
  EXPECT_EQ(about->Element("Version")->innerText, "3.0");
  EXPECT_EQ(about->Element("Edition")->innerText, sysinfo::BuildEditionText());
  EXPECT_EQ(about->Element("Release")->innerText, "2010/5/5");
  EXPECT_EQ(about->Element("Copyright")->innerText, "\u00a9 2010-2026 the VeskQuarrimX developers");
  EXPECT_EQ(about->ClientSize(), (platform::Size{ABOUT_PAGE_WIDTH, ABOUT_PAGE_HEIGHT}));

  about->PressKey(kEscape);
  EXPECT_TRUE(AboutEnabled(main));
  EXPECT_TRUE(main.visible);

  // Again, and this time the close box.
  about = &OpenAbout(main);
  EXPECT_FALSE(AboutEnabled(main));
  EXPECT_TRUE(about->visible);
  about->PressCloseBox();
  EXPECT_TRUE(AboutEnabled(main));
  // Only the main window is left, so both About windows were destroyed and not merely hidden.
  EXPECT_EQ(factory.windows.size(), 1u);
}

TEST_F(AboutDlgTest, TheTitleIsTheMainWindowsLanguageWhenItOpens) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  // Set before the window opens, because the title is taken from the language current at that
  // moment.
  dlg.currentLangPath = (dir / "VqxResource/language/Deutsch.lang").string();
  test::FakeHtmlWindow& about = OpenAbout(main);
  EXPECT_EQ(about.title, "Über VeskQuarrimX");
  dlg.currentLangPath = dlg.defaultLangPath;  // a language change while it is open
  about.CompleteDocument();
  EXPECT_EQ(about.title, "Über VeskQuarrimX");
  about.PressKey(kEscape);

  // A new window takes the title afresh: the path now equals the default one, so the English title
  // appears after the German one.
  EXPECT_EQ(OpenAbout(main).title, "About VeskQuarrimX");
}

TEST_F(AboutDlgTest, WithoutATitleInEitherLanguageTheTitleIsEmpty) {
  // With no other path set, the current language is the default English one, so removing its file
  // leaves no title to find. The German file still has one, but it is not consulted.
  std::filesystem::remove(dir / "VqxResource/language/English.lang");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  EXPECT_EQ(OpenAbout(main).title, "");
}

TEST_F(AboutDlgTest, TheStoredZoomIsTakenAsStored) {
  CQuarrimDlg dlg;
  OpenLoaded(dlg);
  for (const char* stored : {"130", "150", "0"}) {
    sysinfo::WriteSetting(paths.settingsPath, sysinfo::KEY_ZOOM_TYPE, stored);
    // Built anew for each value because the constructor reads the setting; no window is created.
    // Even 0 is kept as it is, and the next test shows that it opens at 100 percent.
    CAboutDlg about(&dlg);
    EXPECT_EQ(about.zoomType, std::atoi(stored));
  }
}

TEST_F(AboutDlgTest, TheStoredZoomScalesThePageAndTheClientArea) {
  // Declared before the dialog, so the version is in place when windows are set up and, as locals
  // are destroyed in reverse order, outlives them.
  FixedBrowserVersion browser{"11.0"};
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  // The client area is 480 by 160 at 100 percent and grows with the zoom: 150 gives 720 by 240,
  // and 130 gives 624 by 208.
  const struct {
    const char* stored;
    int zoom;
    platform::Size client;
  } cases[] = {{"150", 150, {720, 240}}, {"130", 130, {624, 208}}, {"0", 100, {480, 160}}};
  for (const auto& c : cases) {
    sysinfo::WriteSetting(paths.settingsPath, sysinfo::KEY_ZOOM_TYPE, c.stored);
    test::FakeHtmlWindow& about = OpenAbout(main);
    EXPECT_EQ(about.ZoomPercent(), c.zoom) << c.stored;
    EXPECT_EQ(about.ClientSize(), c.client) << c.stored;
    about.PressKey(kEscape);
  }
}

TEST_F(AboutDlgTest, TextsAreInnerTextSoMarkupShowsLiterally) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  test::FakeHtmlWindow& about = OpenAbout(main);
  for (const char* id : {"Version", "Edition", "Release", "Copyright"}) {
    // Goes through what the window did to the page, so one write of these elements by another
    // route fails even if the final text is right.
    for (const auto& op : about.ops) {
      if (op.id == id) {
        EXPECT_EQ(op.op, "innerText") << id;
      }
    }
  }
  // The same exchange with markup in a text.
  CAboutDlg probe(&dlg);
  // Created directly and not from the menu, so that the test can reach noticeText and push it to
  // the page with UpdateData(false).
  ASSERT_TRUE(probe.Create(ABOUT_TEMPLATE_ID, &dlg));
  test::FakeHtmlWindow& page = *factory.Last();
  LayOutAboutPage(page);
  probe.noticeText = "<b>bold</b> & <i>x</i>";
  probe.UpdateData(false);
  EXPECT_EQ(page.Element("Copyright")->innerText, "<b>bold</b> & <i>x</i>");
  EXPECT_EQ(page.Element("Copyright")->innerHtml, "");
  probe.DestroyWindow();
}

TEST_F(AboutDlgTest, TheLinkOpensTheManualOfTheUsersLocale) {
  const struct {
    const char* locale;
    const char* manual;
  } cases[] = {{"ja_JP.UTF-8", "manual-ja.html"}, {"de_DE.UTF-8", "manual-en.html"}};
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  test::FakeHtmlWindow& about = OpenAbout(main);
  for (const auto& c : cases) {
    // The same window serves both cases, so the locale has to be read at the click and not when
    // the window opens. German has no manual of its own here and gets the English one.
    setenv("LC_ALL", c.locale, 1);
    // Emptied for each case, since the comparison below expects exactly one opened address.
    opened.clear();
    EXPECT_EQ(about.Click("VeskHollow"), std::optional<bool>(true));
    EXPECT_EQ(opened, std::vector<std::string>{paths.manualDir + c.manual}) << c.locale;
  }
}

TEST_F(AboutDlgTest, CtrlSInTheAboutWindowCopiesTheMainWindowsReport) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  test::FakeHtmlWindow& about = OpenAbout(main);
  EXPECT_TRUE(about.PressKey({'s', true, false, false}));
  // The key goes to the About window but the text lands on the main window's clipboard, so the
  // command is passed on to the owner.
  ASSERT_EQ(main.clipboard.size(), 1u);
  EXPECT_NE(main.clipboard[0].find("Sequential Read :"), std::string::npos);
  EXPECT_TRUE(about.clipboard.empty());
  EXPECT_TRUE(about.visible);
}

TEST_F(AboutDlgTest, ClosingTheMainWindowTakesTheAboutWindowWithIt) {
  // Held by pointer so that the test can destroy the dialog while the fixture's factory is still
  // there to be inspected; the reference to its window must not be used after the reset.
  auto dlg = std::make_unique<CQuarrimDlg>();
  test::FakeHtmlWindow& main = OpenLoaded(*dlg);
  OpenAbout(main);
  ASSERT_EQ(factory.windows.size(), 2u);
  dlg.reset();
  EXPECT_TRUE(factory.windows.empty());
}

}  // namespace
}  // namespace vqx::ui
