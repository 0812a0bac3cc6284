// Help's manual: the desktop's program, or a window of the program's own when
// that cannot start or reports failure.

#include "ui/manual_window.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/locale_id.h"
#include "support/main_window_fixture.h"

namespace vqx::ui {
namespace {

class ManualWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    const char* path = getenv("PATH");
    savedPath = path ? path : "";
    const char* lcAll = getenv("LC_ALL");
    savedLcAll = lcAll ? lcAll : "";
    setenv("LC_ALL", "C", 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    setenv("LC_ALL", savedLcAll.c_str(), 1);
    MainWindowTest::TearDown();
  }

  // A fake xdg-open first on PATH that ends with `status`; the desktop's
  // opener is used from now on.
  void UseOpenerThatExits(int status) {
    const auto bin = dir / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit " << status << "\n";
    chmod((bin / "xdg-open").c_str(), 0755);
    setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    SetDocumentOpener(nullptr);
  }

  // Fires the owner's watch timer until it stops asking (or 10 s pass).
  static void WatchToTheEnd(test::FakeHtmlWindow& w) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (w.HasTimer(MANUAL_OPEN_TIMER_ID) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      w.FireTimer(MANUAL_OPEN_TIMER_ID);
    }
  }

  std::string Manual() const { return paths.manualDir + "manual-en.html"; }

  std::string savedPath;
  std::string savedLcAll;
};

TEST_F(ManualWindowTest, TheManualOfTheLocale) {
  EXPECT_EQ(ManualPathFor("/opt/vqx/", platform::LOCALE_ID_JAPANESE), "/opt/vqx/manual-ja.html");
  EXPECT_EQ(ManualPathFor("/opt/vqx/", 0x0407), "/opt/vqx/manual-en.html");
  EXPECT_EQ(ManualPathFor("/opt/vqx/", platform::LOCALE_ID_ENGLISH_US), "/opt/vqx/manual-en.html");
}

TEST_F(ManualWindowTest, AnOpenerThatStartsOpensNoWindow) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.ChooseMenuCommand(ID_HELP);
  EXPECT_EQ(opened, std::vector<std::string>{Manual()});
  EXPECT_EQ(factory.windows.size(), 1u);
  EXPECT_EQ(CManualDlg::Open(), nullptr);
  EXPECT_FALSE(w.HasTimer(MANUAL_OPEN_TIMER_ID));
}

TEST_F(ManualWindowTest, WithoutAnOpenerTheManualOpensInAWindowOfItsOwn) {
  SetDocumentOpener([](const std::string&) { return false; });
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.ChooseMenuCommand(ID_HELP);
  ASSERT_EQ(factory.windows.size(), 2u);
  test::FakeHtmlWindow& manual = *factory.Last();
  EXPECT_EQ(manual.owner(), &w);
  EXPECT_TRUE(manual.pageScrolls);
  ASSERT_EQ(manual.navigations.size(), 1u);
  EXPECT_EQ(manual.navigations[0], "file://" + Manual());
  EXPECT_EQ(manual.title, "VeskQuarrimX - Help");  // the test's language files lack it
  manual.CompleteDocument();
  EXPECT_TRUE(manual.visible);
  EXPECT_EQ(manual.ClientSize(), (platform::Size{MANUAL_PAGE_WIDTH, MANUAL_PAGE_HEIGHT}));

  // Help again brings the same window forward.
  w.ChooseMenuCommand(ID_HELP);
  EXPECT_EQ(factory.windows.size(), 2u);

  manual.PressKey({platform::keys::kEscape, false, false, false});
  EXPECT_EQ(factory.windows.size(), 1u);
  EXPECT_EQ(CManualDlg::Open(), nullptr);
}

TEST_F(ManualWindowTest, AnOpenerThatFailsLaterStillShowsTheManual) {
  UseOpenerThatExits(3);  // xdg-open: no program for the file
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  // The opener may have ended before Help looks (then the manual shows at
  // once) or after (then the watch finds it): either way the manual shows.
  w.ChooseMenuCommand(ID_HELP);
  WatchToTheEnd(w);
  ASSERT_EQ(factory.windows.size(), 2u);
  EXPECT_EQ(factory.Last()->navigations.at(0), "file://" + Manual());
}

TEST_F(ManualWindowTest, AnOpenerThatSucceedsLaterOpensNoWindow) {
  UseOpenerThatExits(0);
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.ChooseMenuCommand(ID_HELP);
  WatchToTheEnd(w);
  EXPECT_FALSE(w.HasTimer(MANUAL_OPEN_TIMER_ID));
  EXPECT_EQ(factory.windows.size(), 1u);
}

TEST_F(ManualWindowTest, AMissingXdgOpenShowsTheManualAtOnce) {
  UseOpenerThatExits(0);
  setenv("PATH", (dir / "nowhere").c_str(), 1);
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.ChooseMenuCommand(ID_HELP);
  EXPECT_EQ(factory.windows.size(), 2u);
}

}  // namespace
}  // namespace vqx::ui
