// Edit > Details: one modeless window, the menu item greyed while it is open,
// the page filled when it has loaded and again when a run finishes.
#include <gtest/gtest.h>

#include <fstream>

#include "bench/run_recorder.h"
#include "support/main_window_fixture.h"
#include "ui/details_dlg.h"

namespace vqx::ui {
namespace {

class DetailsWindowTest : public MainWindowTest {
 protected:
  static bool DetailsItemEnabled(const test::FakeHtmlWindow& w) {
    const platform::MenuItem* item = w.menuBar ? w.menuBar->FindCommand(ID_EDIT_DETAILS) : nullptr;
    return item != nullptr && item->enabled;
  }

  // The details window, its page loaded.
  test::FakeHtmlWindow& OpenDetails(test::FakeHtmlWindow& main) {
    const std::size_t before = factory.windows.size();
    main.ChooseMenuCommand(ID_EDIT_DETAILS);
    EXPECT_EQ(factory.windows.size(), before + 1);
    test::FakeHtmlWindow& d = *factory.Last();
    d.AddElement("Content");
    d.CompleteDocument();
    return d;
  }
};

TEST_F(DetailsWindowTest, OpensOnceGreysItsItemAndShowsTheLastRun) {
  std::ofstream(paths.langFolder + "English.lang")
      << "[Language]\nLANGUAGE=English\n[Menu]\nEDIT_DETAILS=&Details\n"
         "[Details]\nWindowTitle=Details of the last run\nNO_RUN=Nothing <yet>\n";
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  EXPECT_TRUE(DetailsItemEnabled(main));
  EXPECT_EQ(main.menuBar->FindCommand(ID_EDIT_DETAILS)->text, "&Details");

  test::FakeHtmlWindow& details = OpenDetails(main);
  EXPECT_EQ(details.title, "Details of the last run");
  ASSERT_FALSE(details.navigations.empty());
  EXPECT_NE(details.navigations.back().find("/VqxResource/dialog/Details.html"), std::string::npos);
  // The main window's theme as the first style sheet.
  EXPECT_NE(details.styleSheetHref.find("/theme/"), std::string::npos) << details.styleSheetHref;
  EXPECT_EQ(details.Element("Content")->innerHtml, "<p id=\"NoRun\">Nothing &lt;yet&gt;</p>");
  EXPECT_FALSE(DetailsItemEnabled(main));
  EXPECT_NE(CDetailsDlg::OpenWindow(), nullptr);

  details.PressCloseBox();
  EXPECT_EQ(CDetailsDlg::OpenWindow(), nullptr);
  EXPECT_TRUE(DetailsItemEnabled(main));
  OpenDetails(main);
  EXPECT_NE(CDetailsDlg::OpenWindow(), nullptr);
}

TEST_F(DetailsWindowTest, AFinishedRunIsShownInTheOpenWindow) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  test::FakeHtmlWindow& details = OpenDetails(main);
  EXPECT_NE(details.Element("Content")->innerHtml.find("NoRun"), std::string::npos);

  // A run's 4 KB read as the engine records it.
  bench::RunRecorder recorder(clock, true);
  recorder.BeginDirection(4);
  recorder.BeginPass(1);
  recorder.PassClockStarted();
  clock.Advance(300);
  recorder.RecordTransfer(recorder.TransferStart(), 4096);
  recorder.EndPass();
  recorder.KeepPassAsBest();
  bench::RunResult result;
  result.spec.test = 3;  // Random4KB
  result.results[4].details = recorder.EndDirection();

  dlg.RunObserverOf().OnDone(result);
  main.RunPosted();
  const std::string& html = details.Element("Content")->innerHtml;
  EXPECT_NE(html.find("id=\"Plot-4k\""), std::string::npos) << html;
  EXPECT_NE(html.find("<table id=\"Latency\">"), std::string::npos) << html;
  details.PressCloseBox();
}

// A run through the window names the device its folder is on, in the
// language's words, and never its serial number.
TEST_F(DetailsWindowTest, TheRunsDeviceIsNamedWithoutItsSerial) {
  std::ofstream(paths.langFolder + "English.lang")
      << "[Language]\nLANGUAGE=English\n[Device]\nDEVICE=Device <of the drive>\n";
  devices.SetDisk("/", "/dev/nvme0n1", "Samsung SSD 980 PRO 1TB");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& main = OpenLoaded(dlg);
  main.Click("Sequential");
  FinishRun(dlg, main);
  test::FakeHtmlWindow& details = OpenDetails(main);
  const std::string& html = details.Element("Content")->innerHtml;
  EXPECT_NE(html.find("<dt>Device &lt;of the drive&gt;</dt>"), std::string::npos) << html;
  EXPECT_NE(html.find("/dev/nvme0n1: Samsung SSD 980 PRO 1TB (NVMe, non-rotational)"),
            std::string::npos)
      << html;
  EXPECT_EQ(html.find("S5GXNF0R123456"), std::string::npos) << html;
  details.PressCloseBox();
}

}  // namespace
}  // namespace vqx::ui
