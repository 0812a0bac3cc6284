// Zoom on the main window and on any HTML window: the zoom commands with
// their restart, the stored zoom type, the radio mark, and ApplyZoom with the
// steps of automatic zoom, over the fake HTML window.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "browser_version_fixture.h"
#include "platform/ini_file.h"
#include "support/main_window_fixture.h"

namespace vqx::ui {
namespace {

namespace fs = std::filesystem;

class ZoomTest : public MainWindowTest {
 protected:
  void StoreZoom(const std::string& value) {
    platform::WriteIniString(paths.settingsPath, "Setting", "ZoomType", value);
  }
  std::string StoredZoom() {
    return platform::ReadIniString(paths.settingsPath, "Setting", "ZoomType", "<none>");
  }
  // The window opened with the desktop at `desktopScale`.
  test::FakeHtmlWindow& OpenAt(CQuarrimDlg& dlg, double desktopScale) {
    // The scale has to be in place when the fake window is created, because automatic zoom is
    // worked out while the page loads. The hook stays in the factory after this method returns, so
    // it captures the scale by value.
    factory.onCreate = [desktopScale](test::FakeHtmlWindow& w) {
      w.zoom.SetDesktopScale(desktopScale);
    };
    return OpenLoaded(dlg);
  }
  static bool Marked(const test::FakeHtmlWindow& w, uint32_t command) {
    // A window without a menu bar, or without this command, counts as not marked rather than
    // crashing the test.
    const platform::MenuItem* item = w.menuBar ? w.menuBar->FindCommand(command) : nullptr;
    return item != nullptr && item->checked;
  }
  // Together with Marked this proves the radio rule: one expected item is checked and the total is
  // 1, so no earlier mark was left behind.
  static int MarkedZoomItems(const test::FakeHtmlWindow& w) {
    int marks = 0;
    for (uint32_t c : {ID_ZOOM_100, ID_ZOOM_125, ID_ZOOM_150, ID_ZOOM_200, ID_ZOOM_300, ID_ZOOM_400,
                       ID_ZOOM_AUTO}) {
      marks += Marked(w, c) ? 1 : 0;
    }
    return marks;
  }
  static bool Restarted(const test::FakeHtmlWindow& w) { return w.endCode == RESTART_CODE; }

  FixedBrowserVersion browser{"11.0"};
};

TEST_F(ZoomTest, AutomaticZoomRoundsTheDesktopScaleDownToAStep) {
  struct Case {
    double desktop;
    int zoom;
  };
  // Values just below a step (1.49, 1.99) show that the scale is cut, not rounded to the nearest
  // step. The last row shows that automatic zoom ends at 200, although 300 and 400 can be chosen
  // by hand.
  const Case cases[] = {{1.00, 100}, {1.10, 100}, {1.25, 125}, {1.49, 125}, {1.50, 150},
                        {1.99, 150}, {2.00, 200}, {2.50, 200}, {4.00, 200}};
  for (const Case& c : cases) {
    testing::ResetPageInitialized();
    CQuarrimDlg dlg;
    test::FakeHtmlWindow& w = OpenAt(dlg, c.desktop);
    EXPECT_EQ(dlg.zoomType, 0);
    EXPECT_EQ(w.ZoomPercent(), c.zoom) << c.desktop;
    EXPECT_DOUBLE_EQ(dlg.zoomFactor, c.zoom / 100.0) << c.desktop;
    // The page measures 400 by 320 at 100 %. At 125 % that gives 4 * 125 = 500 by 32 * 125 / 10 =
    // 400; multiplying before dividing keeps the integer result exact.
    EXPECT_EQ(w.ClientSize(), (platform::Size{4 * c.zoom, 32 * c.zoom / 10})) << c.desktop;
    EXPECT_TRUE(w.visible);
  }
}

TEST_F(ZoomTest, AStoredStepIsAppliedWhateverTheDesktopScale) {
  StoreZoom("300");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenAt(dlg, 1.25);
  EXPECT_EQ(dlg.zoomType, 300);
  EXPECT_TRUE(Marked(w, ID_ZOOM_300));
  EXPECT_EQ(MarkedZoomItems(w), 1);
  EXPECT_EQ(w.ZoomPercent(), 300);
  // Three times the 400 by 320 page; the desktop scale of 1.25 takes no part once a step is
  // stored.
  EXPECT_EQ(w.ClientSize(), (platform::Size{1200, 960}));
  EXPECT_EQ(StoredZoom(), "300");
}

TEST_F(ZoomTest, ChoosingAnotherZoomStoresItHidesTheWindowAndAsksForARestart) {
  StoreZoom("100");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  ASSERT_TRUE(Marked(w, ID_ZOOM_100));
  // The command changes the setting, the field and the menu mark at once, but leaves the zoom of
  // the open page to the next instance.
  w.ChooseMenuCommand(ID_ZOOM_300);
  EXPECT_EQ(StoredZoom(), "300");
  EXPECT_EQ(dlg.zoomType, 300);
  EXPECT_TRUE(Marked(w, ID_ZOOM_300));
  EXPECT_EQ(MarkedZoomItems(w), 1);
  EXPECT_FALSE(w.visible);
  EXPECT_TRUE(Restarted(w));
  // The page keeps its zoom: the new instance applies the stored one.
  EXPECT_EQ(w.ZoomPercent(), 100);
}

TEST_F(ZoomTest, ChoosingTheZoomInEffectDoesNothing) {
  StoreZoom("150");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  fs::remove(paths.settingsPath);  // a write would bring the file back
  // A copy of the whole event log, so that the comparison below catches even an event that leaves
  // no other trace, such as hiding and showing the window again.
  const auto events = w.events;
  w.ChooseMenuCommand(ID_ZOOM_150);
  EXPECT_FALSE(fs::exists(paths.settingsPath));
  EXPECT_FALSE(w.endCode.has_value());
  EXPECT_TRUE(w.visible);
  EXPECT_EQ(w.events, events);
}

// 130 is not one of the menu's steps, so the main window falls back to type 0 in memory only. The
// file keeps "130", both after opening and after the choice of Auto.
TEST_F(ZoomTest, AStoredZoomOutsideTheTableIsAutomaticAndStaysStored) {
  StoreZoom("130");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenAt(dlg, 1.0);
  EXPECT_EQ(dlg.zoomType, 0);
  EXPECT_EQ(w.ZoomPercent(), 100);
  // Auto is already the zoom type: choosing it changes nothing.
  w.ChooseMenuCommand(ID_ZOOM_AUTO);
  EXPECT_FALSE(Restarted(w));
  EXPECT_EQ(StoredZoom(), "130");
}

TEST_F(ZoomTest, ZoomIsRefusedDuringARunAndAllowedAfterIt) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  dlg.msgStopBenchmark = "Stop the benchmark first.";
  w.Click("Sequential");
  ASSERT_TRUE(dlg.RunExists());
  w.ChooseMenuCommand(ID_ZOOM_200);
  ASSERT_EQ(w.MessageBoxes().size(), 1u);
  EXPECT_EQ(w.MessageBoxes()[0].text, "Stop the benchmark first.");
  EXPECT_EQ(StoredZoom(), "<none>");
  EXPECT_EQ(dlg.zoomType, 0);
  EXPECT_FALSE(Restarted(w));
  EXPECT_TRUE(w.visible);

  // The same command on the same window now goes through, so it was the existing run that blocked
  // it.
  FinishRun(dlg, w);
  w.ChooseMenuCommand(ID_ZOOM_200);
  EXPECT_EQ(StoredZoom(), "200");
  EXPECT_TRUE(Restarted(w));
}

TEST_F(ZoomTest, AnOldBrowserKeepsThePageAt100ButStillStoresAndRestarts) {
  FixedBrowserVersion old("7.0");
  StoreZoom("200");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenAt(dlg, 1.5);
  // With this browser ApplyZoom returns -1 instead of a percentage and the factor stays 1.0,
  // whatever is asked for: here 200 is both stored and passed, and the desktop stands at 1.5.
  EXPECT_EQ(dlg.ApplyZoom(200), -1);
  EXPECT_DOUBLE_EQ(dlg.zoomFactor, 1.0);
  EXPECT_EQ(w.ClientSize(), (platform::Size{400, 320}));
  w.ChooseMenuCommand(ID_ZOOM_125);
  EXPECT_EQ(StoredZoom(), "125");
  EXPECT_TRUE(Restarted(w));
}

TEST_F(ZoomTest, TheZoomMarkIsSetAgainFromTheZoomType) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  // Moves the test data mark to All00 first, so that the last check of this test would notice if
  // the zoom update reset the other radio group.
  dlg.GetMenu()->CheckRadioByCommand(ID_TEST_MODE_DEFAULT, ID_TEST_MODE_ALLFF, ID_TEST_MODE_ALL00);
  struct Case {
    int32_t zoomType;
    uint32_t marked;
  };
  // 175 lies between two steps and so gets the Auto mark, as 0 does. Each pass starts from the
  // mark the previous one left, which shows that the old mark is removed.
  for (const Case& c : {Case{200, ID_ZOOM_200}, Case{175, ID_ZOOM_AUTO}, Case{0, ID_ZOOM_AUTO},
                        Case{400, ID_ZOOM_400}}) {
    dlg.zoomType = c.zoomType;
    dlg.UpdateZoomMenuCheck();
    EXPECT_TRUE(Marked(w, c.marked)) << c.zoomType;
    EXPECT_EQ(MarkedZoomItems(w), 1) << c.zoomType;
  }
  // The test data mark in its own submenu is not touched.
  EXPECT_TRUE(Marked(w, ID_TEST_MODE_ALL00));
}

// Any HTML window zooms the same way: the About window applies the stored
// zoom as it is, 130 % included.
class PlainWindow : public CDHtmlDialogEx {
 public:
  PlainWindow() : CDHtmlDialogEx(103, 0, nullptr) {}
};

// The base window does not check against the menu's table, so 130 is applied as 130, where the
// main window turns it into automatic. Values out of range use the desktop scale instead: 100000
// at a scale of 1.25 gives 125.
TEST_F(ZoomTest, AnyHtmlWindowAppliesAZoomTypeAsGiven) {
  struct Case {
    int32_t zoomType;
    double desktop;
    int applied;
  };
  const Case cases[] = {{130, 1.0, 130},
                        {400, 1.0, 400},
                        {0, 1.6, 150},
                        // Not a zoom anyone chose: automatic, not thousands of per cent.
                        {-5, 1.0, 100},
                        {100000, 1.25, 125}};
  for (const Case& c : cases) {
    PlainWindow window;
    factory.onCreate = [&c](test::FakeHtmlWindow& w) { w.zoom.SetDesktopScale(c.desktop); };
    ASSERT_TRUE(window.InitModal());
    EXPECT_EQ(window.ApplyZoom(c.zoomType), c.applied) << c.zoomType;
    EXPECT_EQ(factory.Last()->ZoomPercent(), c.applied) << c.zoomType;
    EXPECT_DOUBLE_EQ(window.zoomFactor, c.applied / 100.0) << c.zoomType;
  }
}

}  // namespace
}  // namespace vqx::ui
