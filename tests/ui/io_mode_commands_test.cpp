// The I/O mode pair of the File menu: marked, stored as "IoMode" and shown in
// the title; read back when the window opens; and the drive's share in the
// score tooltips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ini_file.h"
#include "support/main_window_fixture.h"
#include "sysinfo/settings.h"

namespace vqx::ui {
namespace {

// Reads the mode back from two separate places, the settings file and the marks of the menu bar,
// so a store that was missed and a mark that was missed fail on different lines.
class IoModeCommandsTest : public MainWindowTest {
 protected:
  // "(none)" comes back when the key is absent, which keeps a mode that was never stored apart
  // from a stored "0".
  std::string StoredMode() {
    return sysinfo::ReadSettingString(paths.settingsPath, sysinfo::KEY_IO_MODE, "(none)");
  }
  // Returns a list and not one command, so that both entries marked, or neither, fails the
  // comparison as well. The order is cached, then direct. The menu bar must exist; an entry it
  // lacks counts as unmarked.
  static std::vector<uint32_t> Marked(const test::FakeHtmlWindow& w) {
    std::vector<uint32_t> marked;
    for (uint32_t c : {ID_IO_MODE_CACHED, ID_IO_MODE_DIRECT}) {
      const platform::MenuItem* item = w.menuBar->FindCommand(c);
      if (item != nullptr && item->checked) marked.push_back(c);
    }
    return marked;
  }
};

TEST_F(IoModeCommandsTest, ThePairSitsInTheFileMenuAfterTheTestDataItemsSeparated) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  ASSERT_TRUE(w.menuBar.has_value());
  const platform::Menu* file = w.menuBar->SubMenuAt(kFileMenuPos);
  ASSERT_NE(file, nullptr);
  // Separators count as entries. The count has to stop the test when it is wrong, because the
  // lines below dereference ItemAt, which gives null past the end.
  ASSERT_EQ(file->Count(), 8u);
  EXPECT_EQ(file->ItemAt(0)->kind, platform::MenuItem::Kind::kPopup);  // Test Mode
  EXPECT_EQ(file->ItemAt(1)->kind, platform::MenuItem::Kind::kSeparator);
  EXPECT_EQ(file->ItemAt(2)->command, ID_IO_MODE_CACHED);
  EXPECT_EQ(file->ItemAt(3)->command, ID_IO_MODE_DIRECT);
  EXPECT_TRUE(file->ItemAt(2)->radio && file->ItemAt(3)->radio);
  EXPECT_EQ(file->ItemAt(4)->kind, platform::MenuItem::Kind::kSeparator);
  EXPECT_EQ(file->ItemAt(5)->command, ID_FILE_SAVE_IMAGE);
  EXPECT_EQ(file->ItemAt(6)->kind, platform::MenuItem::Kind::kSeparator);
  EXPECT_EQ(file->ItemAt(7)->command, ID_FILE_EXIT);
}

// One window goes through all the steps, so each step starts from the state the one before it
// left: direct, then a test data mode on top, then cached again.
TEST_F(IoModeCommandsTest, EachModeIsMarkedStoredAndShownInTheTitleBesideTheTestData) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  EXPECT_EQ(Marked(w), std::vector<uint32_t>{ID_IO_MODE_CACHED});  // the default

  w.ChooseMenuCommand(ID_IO_MODE_DIRECT);
  EXPECT_EQ(dlg.ioMode, 1);
  EXPECT_EQ(StoredMode(), "1");
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0 <Direct>");
  EXPECT_EQ(Marked(w), std::vector<uint32_t>{ID_IO_MODE_DIRECT});

  w.ChooseMenuCommand(ID_TEST_MODE_ALLFF);
  // The test data tag comes first although direct mode was chosen first: the order in the title is
  // fixed, not the order of the commands.
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0 <All 0xFF, 1Fill> <Direct>");
  EXPECT_EQ(Marked(w), std::vector<uint32_t>{ID_IO_MODE_DIRECT});  // the other group keeps it

  w.ChooseMenuCommand(ID_IO_MODE_CACHED);
  EXPECT_EQ(dlg.ioMode, 0);
  EXPECT_EQ(StoredMode(), "0");
  // Cached mode has no tag of its own, so going back to it only takes <Direct> away. The stored
  // value becomes "0"; the key is not removed.
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0 <All 0xFF, 1Fill>");
  EXPECT_EQ(Marked(w), std::vector<uint32_t>{ID_IO_MODE_CACHED});
}

// Each row is a stored text with the mode, mark and title it must lead to. The row "7" is outside
// the two modes, and all three results fall back to those of "0".
TEST_F(IoModeCommandsTest, TheStoredModeIsReadWhenTheWindowOpens) {
  const struct {
    const char* stored;
    int32_t mode;
    uint32_t marked;
    const char* title;
  } cases[] = {
      {"1", 1, ID_IO_MODE_DIRECT, "VeskQuarrimX 3.0 <Direct>"},
      {"0", 0, ID_IO_MODE_CACHED, "VeskQuarrimX 3.0"},
      {"7", 0, ID_IO_MODE_CACHED, "VeskQuarrimX 3.0"},  // hand-edited: the default
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(sysinfo::WriteSetting(paths.settingsPath, sysinfo::KEY_IO_MODE, c.stored));
    // The rounds share one process, so what the last window left as page state is cleared before a
    // new dialog opens. The setting is written first because it is read while the window opens.
    testing::ResetPageInitialized();
    CQuarrimDlg dlg;
    test::FakeHtmlWindow& w = OpenLoaded(dlg);
    EXPECT_EQ(dlg.ioMode, c.mode) << c.stored;
    EXPECT_EQ(Marked(w), std::vector<uint32_t>{c.marked}) << c.stored;
    EXPECT_EQ(w.title, c.title) << c.stored;
  }
}

TEST_F(IoModeCommandsTest, DuringARunTheTitleShowsTheStatusAndAfterItTheModes) {
  ASSERT_TRUE(sysinfo::WriteSetting(paths.settingsPath, sysinfo::KEY_IO_MODE, "1"));
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.Click("Sequential");
  // The status comes in through the run's observer and reaches the title only when the posted work
  // is run, so RunPosted has to stand between the call and the check.
  dlg.RunObserverOf().OnStatus("Preparing...");
  w.RunPosted();
  EXPECT_EQ(w.title, "VQX 3 - Preparing...");
  FinishRun(dlg, w);
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0 <Direct>");
}

TEST_F(IoModeCommandsTest, ASettingsFileThatCannotBeWrittenKeepsTheModeForTheSession) {
  // Set before the dialog is built. The parent folder does not exist, so the file can be neither
  // read nor created.
  paths.settingsPath = (dir / "missing-folder" / "vqx.ini").string();
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.ChooseMenuCommand(ID_IO_MODE_DIRECT);
  EXPECT_EQ(dlg.ioMode, 1);
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0 <Direct>");
  // The failed store must not leave a new folder behind either.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing-folder"));
}

// A tmpfs in the drive list: E, after C and the stick D of the fixture.
class DirectDriveListTest : public IoModeCommandsTest {
 protected:
  // The base fills the drive list first, so E is appended behind C and D and gets index 2 in the
  // page's list. The space figures are keyed by the same path the drive is made with.
  void SetUp() override {
    IoModeCommandsTest::SetUp();
    drives.push_back(MakeDrive('E', platform::DriveType::RamDisk, "/dev/shm"));
    space["/dev/shm"] = {1 * GB, 1 * GB, 1 * GB};
  }

  // How the page shows the option of `letter`: its start tag as the list was
  // written, then each later write to it by its id.
  struct Shown {
    bool greyed = false;
    std::string tooltip;
    bool operator==(const Shown&) const = default;
  };
  // Rebuilds what a user would see from two sources: the HTML of the whole list, then the single
  // writes made to the option after it. Both are needed, as a mode change marks the option without
  // writing the list again.
  static Shown OptionShown(test::FakeHtmlWindow& w, char letter) {
    const std::string& html = w.Element("TestDrive")->outerHtml;
    const std::size_t at = html.find(std::string("<option value=\"") + letter + "\"");
    // An ASSERT cannot be used in a function that returns a value, so a missing option is reported
    // here and the next line goes on with an empty tag.
    EXPECT_NE(at, std::string::npos) << letter;
    // The tag runs up to, but not including, the first '>', so a tooltip containing that character
    // would be cut short.
    const std::string tag = at == std::string::npos ? "" : html.substr(at, html.find('>', at) - at);
    Shown shown;
    shown.greyed = tag.find(" disabled") != std::string::npos;
    if (const std::size_t title = tag.find(" title=\""); title != std::string::npos) {
      // 8 is the length of the searched text from its blank to the opening quote. The tooltip ends
      // at the last quote of the tag, so title must be the last quoted attribute. With <option
      // value="E" disabled title="X" the match is at 26, the text starts at 34, the last quote is
      // at 35, and one character is taken.
      shown.tooltip = tag.substr(title + 8, tag.rfind('"') - title - 8);
    }
    const std::string id = DriveOptionId(letter);
    // Writes before the list was last built went to options that no longer exist, so the replay
    // starts at that point. Later writes override earlier ones.
    for (std::size_t i = LastWriteOfList(w); i < w.ops.size(); ++i) {
      if (w.ops[i].id != id) continue;
      if (w.ops[i].op == "disabled") shown.greyed = w.ops[i].value == "true";
      if (w.ops[i].op == "title") shown.tooltip = w.ops[i].value;
    }
    return shown;
  }
  // Gives 0 when the list was never written as a whole, which makes the replay cover every
  // recorded write.
  static std::size_t LastWriteOfList(const test::FakeHtmlWindow& w) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < w.ops.size(); ++i) {
      if (w.ops[i].id == "TestDrive" && w.ops[i].op == "outerHTML") last = i;
    }
    return last;
  }
  // The two expected states. An offered option must have an empty tooltip too, so a refusal text
  // left behind after the return to cached mode fails the comparison.
  const Shown offered{false, ""};
  const Shown greyed{true, "This drive does not support direct I/O."};
};

TEST_F(DirectDriveListTest, DirectModeGreysOutTheDriveInMemoryAndCachedModeOffersItAgain) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  EXPECT_EQ(OptionShown(w, 'E'), offered);

  w.ChooseMenuCommand(ID_IO_MODE_DIRECT);
  EXPECT_EQ(OptionShown(w, 'E'), greyed);
  // C and D are the counterpart: the same command must leave drives with direct I/O untouched.
  EXPECT_EQ(OptionShown(w, 'C'), offered);
  EXPECT_EQ(OptionShown(w, 'D'), offered);

  w.ChooseMenuCommand(ID_IO_MODE_CACHED);
  EXPECT_EQ(OptionShown(w, 'E'), offered);
}

TEST_F(DirectDriveListTest, AStoredDirectModeGreysItOutFromTheStart) {
  ASSERT_TRUE(sysinfo::WriteSetting(paths.settingsPath, sysinfo::KEY_IO_MODE, "1"));
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  EXPECT_EQ(OptionShown(w, 'E'), greyed);
  // The first drive stays selected; the greyed one is further down the list.
  EXPECT_EQ(w.Element("TestDrive")->selectedIndex, 0);
}

TEST_F(DirectDriveListTest, TheListAndTheUsersChoiceInItStayWhenTheModeChanges) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  // Chosen in the page, not yet reported: nothing of the page is read or
  // written again but the marks.
  w.UserSelect("TestDrive", 2);
  // Counted after the user's selection, so the loop below sees only what the mode command wrote.
  const std::size_t before = w.ops.size();
  w.ChooseMenuCommand(ID_IO_MODE_DIRECT);
  for (std::size_t i = before; i < w.ops.size(); ++i) {
    EXPECT_EQ(w.ops[i].id, DriveOptionId('E')) << w.ops[i].op;
  }
  // E is the very drive that was just greyed out, and it still stays selected.
  EXPECT_EQ(w.Element("TestDrive")->selectedIndex, 2);
  w.Click("TestDrive");
  EXPECT_EQ(dlg.testDrive, "E");  // a click on a test now shows the refusal
}

TEST_F(DirectDriveListTest, TheGreyedOutDrivesTooltipFollowsTheLanguage) {
  // The file has to be there before the dialog opens, since the list of languages is built then.
  std::ofstream(paths.langFolder + "German.lang")
      << "[Language]\nLANGUAGE=Deutsch\n[Message]\nDIRECT_IO_ERROR=Kein direktes E/A.\n";
  ASSERT_TRUE(sysinfo::WriteSetting(paths.settingsPath, sysinfo::KEY_IO_MODE, "1"));
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  // The language commands below are offsets into this list, so a different order would choose the
  // wrong language.
  ASSERT_EQ(dlg.langNames, (std::vector<std::string>{"English", "German"}));
  w.ChooseMenuCommand(LANGUAGE_COMMAND_BASE + 1);
  EXPECT_EQ(OptionShown(w, 'E'), (Shown{true, "Kein direktes E/A."}));
  w.ChooseMenuCommand(LANGUAGE_COMMAND_BASE);
  EXPECT_EQ(OptionShown(w, 'E'), greyed);
}

// Scores and shares are set directly, without a run, and RefreshScores turns them into texts. In
// the indices used here, 0 and 1 are the sequential read and write, 4 and 6 the 4 KB reads without
// and with the queue.
TEST_F(IoModeCommandsTest, EachScoresTooltipNamesTheDrivesShareAndMemoryIsMarked) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  dlg.score[0] = 2100.0;
  dlg.driveShare[0] = {1000, 1000};
  dlg.score[1] = 1500.0;
  dlg.driveShare[1] = {1000, std::nullopt};
  dlg.score[4] = 52.4288;
  dlg.driveShare[4] = {1000, 974};
  dlg.score[6] = 3000.0;
  dlg.driveShare[6] = {1000, 12};  // a cached result from memory
  dlg.RefreshScores();

  EXPECT_EQ(w.Element("SequentialRead")->title, "Drive share: 100.0 %");
  EXPECT_EQ(w.Element("SequentialWrite")->title, "Drive share: unknown");
  // 52.4288 MB/s is 52,428,800 bytes a second, and divided by 4096 that gives 12800.0 IOPS. The
  // number is padded to eight characters, hence the leading blank. The share is 974 of 1000, or
  // 97.4 %.
  EXPECT_EQ(w.Element("RandomRead4KB")->title, " 12800.0 IOPS\nDrive share: 97.4 %");
  EXPECT_EQ(w.Element("RandomRead4KB32QD")->title,
            "732421.9 IOPS\nDrive share: 1.2 % (served mostly from memory)");
  EXPECT_EQ(w.Element("RandomWrite4KB")->title, "     0.0 IOPS");  // nothing measured
  EXPECT_EQ(w.Element("RandomRead512KB")->title, "");

  // The star takes the place of the trailing blank, so a marked score is as wide as an unmarked
  // one.
  EXPECT_EQ(w.Element("RandomRead4KB32QD")->innerHtml, "&nbsp;3000*");
  EXPECT_EQ(w.Element("RandomRead4KB32QD")->className, "meter1 fromMemory");
  EXPECT_EQ(w.Element("SequentialRead")->innerHtml, "&nbsp;2100&nbsp;");
  EXPECT_EQ(w.Element("SequentialRead")->className, "meter1");
  EXPECT_EQ(w.Element("SequentialWrite")->className, "meter1");  // unknown is not memory

  // A new run of the sequential test forgets the shares with the scores.
  w.Click("Sequential");
  // The tooltips are empty as soon as the test is started, before any new result. The score of the
  // other test keeps its star.
  EXPECT_EQ(w.Element("SequentialRead")->title, "");
  EXPECT_EQ(w.Element("SequentialWrite")->title, "");
  EXPECT_EQ(w.Element("RandomRead4KB32QD")->innerHtml, "&nbsp;3000*");
  // Ends the run started above before the dialog goes out of scope.
  FinishRun(dlg, w);
}

}  // namespace
}  // namespace vqx::ui
