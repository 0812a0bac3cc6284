/*
 * Drives the main window over a fake HTML window and checks how it starts, loads its page,
 * exchanges values with it and closes. Application paths, the window factory and the
 * page-initialized flag are shared by the whole process, so the fixture sets them before each test
 * and resets them afterwards. A test writes its settings or language files first, then constructs
 * the dialog and opens it, which lays out the page's elements. The window stays hidden until the
 * test completes the document, and only then do the page-ready steps run.
 */
#include "ui/quarrim_dlg.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fake_html_window.h"
#include "support/main_window_fixture.h"
#include "support/temp_app_paths.h"
#include "ui/quarrim_dlg_app.h"

namespace vqx::ui {
namespace {

namespace fs = std::filesystem;
using test::FakeHtmlWindow;
using test::FakeHtmlWindowFactory;

// A main window over the fake window, with a settings file in a fresh folder
// and the main page's elements laid out.
class QuarrimDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.empty()) << "no temporary folder";
    SetApplicationPaths(&paths);
    CDHtmlDialogEx::SetWindowFactory(&factory);
    // The flag outlives any one dialog, so a value left by an earlier test would make the page
    // look loaded already.
    testing::ResetPageInitialized();
  }
  void TearDown() override {
    CDHtmlDialogEx::SetWindowFactory(nullptr);
    SetApplicationPaths(nullptr);
    testing::ResetPageInitialized();
  }

  // Call this before constructing the dialog. Each call truncates the file, so a later case fully
  // replaces an earlier one, and the temporary stream closes at once so the text is on disk.
  void WriteSettings(const std::string& text) { std::ofstream(paths.settingsPath) << text; }

  static void LayOutMainPage(FakeHtmlWindow& w) {
    w.AddSelect("TestDrive", {"C", "D"}, 0);
    // The last argument is the zero-based selected index: 2 selects "3" here, and 5 selects "1000"
    // in the size list below.
    w.AddSelect("TestNumber", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 2);
    w.AddSelect("TestSize", {"50", "100", "200", "300", "500", "1000", "2000"}, 5);
    w.AddInput("Comment", "");
    w.AddElement("Message");
    for (const char* id : {"All", "Sequential", "Random512KB", "Random4KB", "Random4KB32QD"}) {
      w.AddElement(id);
    }
  }

  // Constructs and initialises the window; the page is laid out but not loaded.
  FakeHtmlWindow& Open(CQuarrimDlg& dlg) {
    // These are EXPECT checks because ASSERT needs a function returning void, and this one returns
    // a reference.
    EXPECT_TRUE(dlg.InitModal());
    FakeHtmlWindow* w = factory.Last();
    EXPECT_NE(w, nullptr);
    LayOutMainPage(*w);
    return *w;
  }

  // Must stay ahead of the two references below, which bind to its members when the fixture is
  // constructed.
  test::TempAppPaths temp{"vqx-dlg"};
  fs::path& dir = temp.dir;
  ApplicationPaths& paths = temp.paths;
  FakeHtmlWindowFactory factory;
};

TEST_F(QuarrimDlgTest, WithoutSettingsOpensOnTheStartIndexesAndThePlainTitle) {
  CQuarrimDlg dlg;
  // The paths are already copied into the dialog by its constructor, so SetApplicationPaths has to
  // come earlier.
  EXPECT_EQ(dlg.settingsPath, paths.settingsPath);
  EXPECT_EQ(dlg.exeDir, paths.exeDir);
  FakeHtmlWindow& w = Open(dlg);
  EXPECT_EQ(dlg.testDriveIndex, 0);
  EXPECT_EQ(dlg.testNumberIndex, 2);
  EXPECT_EQ(dlg.testSizeIndex, 5);
  EXPECT_EQ(dlg.testDataMode, 0);
  EXPECT_EQ(dlg.zoomType, 0);
  EXPECT_FALSE(dlg.RunExists());
  EXPECT_EQ(dlg.pageWidth, 400);
  EXPECT_EQ(dlg.pageHeight, 320);
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0");
  // The page is asked for; the window stays hidden until it has loaded.
  ASSERT_EQ(w.navigations.size(), 1u);
  EXPECT_EQ(w.navigations[0], "file://" + paths.mainPagePath);
  EXPECT_FALSE(w.visible);
}

TEST_F(QuarrimDlgTest, StoredTestDataModeGivesTheFirstTitle) {
  const struct {
    const char* stored;
    int32_t mode;
    const char* title;
  } cases[] = {
      {"2", 2, "VeskQuarrimX 3.0 <All 0xFF, 1Fill>"},
      {"1", 1, "VeskQuarrimX 3.0 <All 0x00, 0Fill>"},
      {"0", 0, "VeskQuarrimX 3.0"},
      {"7", 7, "VeskQuarrimX 3.0"},  // kept as stored; it acts as random data
  };
  // Each case gets a new dialog, because the stored mode is picked up when a window is constructed
  // and opened.
  for (const auto& c : cases) {
    WriteSettings(std::string("[Setting]\nTestData=") + c.stored + "\n");
    CQuarrimDlg dlg;
    FakeHtmlWindow& w = Open(dlg);
    EXPECT_EQ(dlg.testDataMode, c.mode) << c.stored;
    EXPECT_EQ(w.title, c.title);
    EXPECT_EQ(dlg.testDriveIndex, 0);
    EXPECT_EQ(dlg.testNumberIndex, 2);
    EXPECT_EQ(dlg.testSizeIndex, 5);
  }
}

TEST_F(QuarrimDlgTest, MenuBarIsMenu129WithEveryCommand) {
  CQuarrimDlg dlg;
  Open(dlg);
  ASSERT_NE(dlg.GetMenu(), nullptr);
  const platform::Menu& bar = *dlg.GetMenu();
  ASSERT_EQ(bar.Count(), 5u);
  const char* captions[] = {"&File", "&Edit", "&Theme", "&Help", "&Language"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(bar.SubMenuAt(i), nullptr) << i;
    EXPECT_EQ(bar.ItemAt(i)->text, captions[i]);
  }
  for (const uint32_t command :
       {ID_TEST_MODE_DEFAULT, ID_TEST_MODE_ALL00, ID_TEST_MODE_ALLFF, ID_FILE_EXIT, ID_EDIT_COPY,
        ID_ZOOM_100, ID_ZOOM_125, ID_ZOOM_150, ID_ZOOM_200, ID_ZOOM_300, ID_ZOOM_400, ID_ZOOM_AUTO,
        ID_HELP, ID_HELP_ABOUT}) {
    // The search goes down into nested popups; the zoom commands, for instance, sit two levels
    // below the bar.
    EXPECT_NE(bar.FindCommand(command), nullptr) << command;
  }
  // The test data and zoom submenus are the first entries of File and Theme.
  EXPECT_EQ(bar.SubMenuAt(0)->SubMenuAt(0)->ItemAt(0)->command, ID_TEST_MODE_DEFAULT);
  // Separators take up positions too, so an index into a menu counts them along with the commands.
  EXPECT_EQ(bar.SubMenuAt(0)->SubMenuAt(0)->ItemAt(1)->kind, platform::MenuItem::Kind::kSeparator);
  EXPECT_EQ(bar.SubMenuAt(2)->SubMenuAt(0)->ItemAt(6)->command, ID_ZOOM_AUTO);
  EXPECT_EQ(bar.SubMenuAt(2)->ItemAt(1)->kind, platform::MenuItem::Kind::kSeparator);
  // The Language popup holds "A-N" and "O-Z".
  const platform::Menu& language = *bar.SubMenuAt(4);
  EXPECT_EQ(language.ItemAt(0)->text, "A-N");
  EXPECT_EQ(language.ItemAt(1)->text, "O-Z");
}

// There is no rounding to the nearest zoom: 175 lies between two listed values, yet it selects
// Auto, just as a negative value does. Auto is reported as zoom 0, so an unlisted number is never
// passed on.
TEST(ZoomChoiceFromSetting, OnlyTheListedZoomsSelectTheirItem) {
  const struct {
    int32_t stored;
    uint32_t command;
    int32_t zoom;
  } cases[] = {{100, ID_ZOOM_100, 100}, {125, ID_ZOOM_125, 125}, {150, ID_ZOOM_150, 150},
               {200, ID_ZOOM_200, 200}, {300, ID_ZOOM_300, 300}, {400, ID_ZOOM_400, 400},
               {0, ID_ZOOM_AUTO, 0},    {175, ID_ZOOM_AUTO, 0},  {-5, ID_ZOOM_AUTO, 0}};
  for (const auto& c : cases) {
    const ZoomChoice choice = ZoomChoiceFromSetting(c.stored);
    EXPECT_EQ(choice.command, c.command) << c.stored;
    EXPECT_EQ(choice.zoom, c.zoom) << c.stored;
  }
}

TEST_F(QuarrimDlgTest, PageReadyShowsTheSizedWindowAndReadsThePage) {
  CQuarrimDlg dlg;
  FakeHtmlWindow& w = Open(dlg);
  w.Element("TestSize")->selectedIndex = 5;
  w.CompleteDocument();
  w.UserType("Comment", "nvme scratch");
  // True copies from the page into the dialog's members, and false copies the other way. The
  // comment typed after loading reaches the member through this call.
  dlg.UpdateData(true);
  EXPECT_TRUE(w.visible);
  EXPECT_EQ(dlg.pageShown, 1);
  EXPECT_TRUE(testing::PageInitialized());
  EXPECT_EQ(w.Element("Message")->innerHtml, "&nbsp;");
  // The client area must match the page size of 400 by 320 that the dialog starts with.
  EXPECT_EQ(w.ClientSize(), (platform::Size{400, 320}));
  // The page's values are now the window's.
  EXPECT_EQ(dlg.testDrive, "C");
  EXPECT_EQ(dlg.testNumberText, "3");
  EXPECT_EQ(dlg.testNumberIndex, 2);
  EXPECT_EQ(dlg.testSizeText, "1000");
  EXPECT_EQ(dlg.comment, "nvme scratch");
  for (const double slot : dlg.score) EXPECT_EQ(slot, 0.0);
}

TEST_F(QuarrimDlgTest, OnlyTheFirstPageDocumentRunsThePageReadySteps) {
  CQuarrimDlg dlg;
  FakeHtmlWindow& w = Open(dlg);
  w.CompleteDocument("about:blank");  // fails the URL test
  EXPECT_FALSE(w.visible);
  EXPECT_EQ(dlg.pageShown, 0);
  EXPECT_FALSE(testing::PageInitialized());
  w.CompleteDocument();
  ASSERT_TRUE(w.visible);
  // Counts are taken after the first real load, so any page write or resize caused by the second
  // one shows up as a difference.
  const std::size_t writes = w.ops.size();
  const std::size_t resizes = w.resizes.size();
  w.CompleteDocument();
  EXPECT_EQ(w.ops.size(), writes);
  EXPECT_EQ(w.resizes.size(), resizes);
}

TEST_F(QuarrimDlgTest, BindsTheSelectorsAndTheCommentAndWatchesTheButtons) {
  CQuarrimDlg dlg;
  FakeHtmlWindow& w = Open(dlg);
  // The comparison covers order as well as content. TestDrive appears in both lists: its value is
  // bound, and its clicks are watched too.
  EXPECT_EQ(w.boundIds,
            (std::vector<std::string>{"TestDrive", "TestNumber", "TestSize", "Comment"}));
  EXPECT_EQ(w.clickNames, (std::vector<std::string>{"All", "TestDrive", "Sequential", "Random512KB",
                                                    "Random4KB", "Random4KB32QD"}));
}

TEST_F(QuarrimDlgTest, FieldsGoIntoThePageValueFirstThenIndex) {
  CQuarrimDlg dlg;
  FakeHtmlWindow& w = Open(dlg);
  w.CompleteDocument();
  // The two members disagree on purpose. The text "9" belongs to index 8, but the index is written
  // after it and moves the selection to 4, whose option is "5". In the opposite order the text
  // would win.
  dlg.testNumberText = "9";
  dlg.testNumberIndex = 4;  // the index decides
  dlg.UpdateData(false);
  EXPECT_EQ(w.Element("TestNumber")->selectedIndex, 4);
  EXPECT_EQ(w.Element("TestNumber")->value, "5");
}

using ClosingTest = MainWindowTest;

TEST_F(ClosingTest, ClosingIsRefusedWhileARunExists) {
  CQuarrimDlg dlg;
  FakeHtmlWindow& w = OpenLoaded(dlg);
  dlg.msgStopBenchmark = "Stop the benchmark first.";
  w.Click("Sequential");
  ASSERT_TRUE(dlg.RunExists());

  // The close box and Escape are separate ways out, and each must be refused with its own message,
  // which makes two boxes.
  w.PressCloseBox();
  w.PressKey({platform::keys::kEscape});
  EXPECT_FALSE(w.endCode.has_value());
  EXPECT_TRUE(w.visible);
  const auto boxes = w.MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Stop the benchmark first.");
  EXPECT_EQ(boxes[0].caption, "vqx");
  EXPECT_TRUE(dlg.CurrentRun()->Going()) << "the run goes on";

  // Once the run has ended the same close box works. The box count staying at 2 shows that no
  // further refusal was displayed.
  FinishRun(dlg, w);
  w.PressCloseBox();
  ASSERT_TRUE(w.endCode.has_value());
  EXPECT_EQ(*w.endCode, RESULT_CANCEL);
  EXPECT_EQ(w.MessageBoxes().size(), 2u);
}

TEST_F(QuarrimDlgTest, EnterAndF5DoNothing) {
  CQuarrimDlg dlg;
  FakeHtmlWindow& w = Open(dlg);
  w.CompleteDocument();
  w.PressKey({platform::keys::kF5});
  w.PressKey({platform::keys::kReturn});
  // Sends the OK command directly as well, so the window must ignore the command itself and not
  // only the Enter key.
  w.ChooseMenuCommand(static_cast<uint32_t>(RESULT_OK));
  EXPECT_FALSE(w.endCode.has_value());
  EXPECT_TRUE(w.MessageBoxes().empty());
  EXPECT_TRUE(w.visible);
}

}  // namespace
}  // namespace vqx::ui

namespace vqx::ui {
namespace {

// A failed run must say why: the messages come from the language file, with
// English behind any text the chosen language lacks.
TEST_F(QuarrimDlgTest, PageReadyTakesTheRunMessagesFromTheLanguageFile) {
  fs::create_directories(paths.langFolder);
  // The file holds just two of the run messages, so the checks below cover both texts that are
  // found and one that has to fall back.
  std::ofstream(paths.langFolder + "English.lang")
      << "[Message]\nDISK_CAPACITY_ERROR=Not enough free space.\n"
         "DISK_READ_ERROR=Read failed.\n[Title]\nTEST_SIZE=Test size\n";
  CQuarrimDlg dlg;
  FakeHtmlWindow& w = Open(dlg);
  w.CompleteDocument();
  EXPECT_EQ(dlg.runTexts.diskCapacityError, "Not enough free space.");
  EXPECT_EQ(dlg.runTexts.diskReadError, "Read failed.");
  // In neither file: the program's own English text, never an empty box.
  EXPECT_EQ(dlg.runTexts.diskWriteError, "Writing the test file failed.");
  // Titles are read in the same page-ready step, from their own section of the file.
  EXPECT_EQ(dlg.titleTestSize, "Test size");
}

}  // namespace
}  // namespace vqx::ui
