/*
 * Tests the drive list inside an opened main window, from the fixture's drive table to the page
 * and back. Opening the window writes the list and selects the first drive; a click on the element
 * then carries the user's choice into testDrive and testDriveIndex and updates the tooltip.
 * FillDriveSelect builds the list again from the current table, and until then ListedDrives
 * answers from the list that was shown.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/main_window_fixture.h"

namespace vqx::ui {
namespace {

class DriveSelectorTest : public MainWindowTest {};

TEST_F(DriveSelectorTest, ThePageListsTheDrivesWithTheirFoldersAndSelectsTheFirst) {
  // The optical drive sits in the middle of the table, so the test sees that it is skipped and
  // that F still follows D.
  drives.push_back(MakeDrive('E', platform::DriveType::Optical, "/media/cdrom"));
  drives.push_back(MakeDrive('F', platform::DriveType::Fixed, "/mnt/a&b"));
  // 6 of 8 GB are free, so the option reads 25% with 2 of 8GB used.
  space["/mnt/a&b"] = {8 * GB, 6 * GB, 6 * GB};
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  EXPECT_EQ(w.Element("TestDrive")->outerHtml,
            "<select name=\"TestDrive\" id=\"TestDrive\" title=\"Test Drive\" "
            "onChange=\"this.click()\">\n"
            "<option value=\"C\">C: 40% (186/466GB) /\r\n</option>\n"
            "<option value=\"D\">D: 1% (20/1920MB) /media/ann/stick\r\n</option>\n"
            "<option value=\"F\">F: 25% (2/8GB) /mnt/a&amp;b\r\n</option>\n"
            "</select>");
  EXPECT_EQ(w.Element("TestDrive")->selectedIndex, 0);
  EXPECT_EQ(dlg.testDrive, "C");
  EXPECT_EQ(dlg.testDriveIndex, 0);
}

TEST_F(DriveSelectorTest, AChangeOfTheSelectionReachesTheFieldsAtOnce) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.UserSelect("TestDrive", 1);
  // UserSelect changes only the page. The click stands for the element's onChange, which calls
  // this.click(), and it is this that makes the dialog read the selection.
  EXPECT_EQ(w.Click("TestDrive"), std::optional<bool>(true));
  EXPECT_EQ(dlg.testDrive, "D");
  EXPECT_EQ(dlg.testDriveIndex, 1);
}

TEST_F(DriveSelectorTest, ARunFindsTheFolderTheListShowedEvenAfterTheMountsChanged) {
  CQuarrimDlg dlg;
  OpenLoaded(dlg);
  // The table changes but the list is not built again, so C must still lead to "/", the folder the
  // user saw when choosing it.
  drives = {MakeDrive('C', platform::DriveType::Fixed, "/somewhere/else")};
  EXPECT_EQ(ListedDrives().TestLocation('C'), std::optional<std::string>("/"));
  EXPECT_EQ(ListedDrives().TestLocation('D'), std::optional<std::string>("/media/ann/stick"));
  // A letter that was not listed gives no folder, not a default one.
  EXPECT_EQ(ListedDrives().TestLocation('Q'), std::nullopt);
}

// The list's tooltip names the chosen drive's model under the language's
// text, follows the choice, and adds nothing where no device is known.
TEST_F(DriveSelectorTest, TheTooltipNamesTheModelOfTheChosenDrive) {
  // Written before the window opens, so that the tooltip's first line comes from this file.
  std::ofstream(paths.langFolder + "English.lang")
      << "[Language]\nLANGUAGE=English\n[Title]\nTEST_DRIVE=Drive to test\n";
  devices.SetDisk("/", "/dev/nvme0n1", "Samsung SSD 980 PRO 1TB");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  EXPECT_EQ(w.Element("TestDrive")->title, "Drive to test\nSamsung SSD 980 PRO 1TB");

  w.UserSelect("TestDrive", 1);  // the stick: no device known
  w.Click("TestDrive");
  EXPECT_EQ(w.Element("TestDrive")->title, "Drive to test");
  w.UserSelect("TestDrive", 0);
  w.Click("TestDrive");
  EXPECT_EQ(w.Element("TestDrive")->title, "Drive to test\nSamsung SSD 980 PRO 1TB");
  // A new list replaces the whole element, and its markup carries a fixed title, so the tooltip
  // has to be put back after each rebuild.
  dlg.FillDriveSelect("TestDrive");  // the list built anew
  EXPECT_EQ(w.Element("TestDrive")->title, "Drive to test\nSamsung SSD 980 PRO 1TB");
}

TEST_F(DriveSelectorTest, NoListWithoutThePlaceholderAndAnEmptyListWithoutDrives) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.RemoveElement("TestDrive");
  // The number of page operations is compared because a write to a missing element would leave
  // nothing else to see.
  const std::size_t before = w.ops.size();
  dlg.FillDriveSelect("TestDrive");
  EXPECT_EQ(w.ops.size(), before) << "neither the list nor the data exchange is written";

  w.AddElement("TestDrive");
  // The list already shown does not change by this; the call below reads the empty table.
  drives.clear();
  dlg.FillDriveSelect("TestDrive");
  EXPECT_EQ(w.Element("TestDrive")->outerHtml,
            "<select name=\"TestDrive\" id=\"TestDrive\" title=\"Test Drive\" "
            "onChange=\"this.click()\">\n</select>");
  EXPECT_TRUE(w.Element("TestDrive")->options.empty());
}

}  // namespace
}  // namespace vqx::ui
