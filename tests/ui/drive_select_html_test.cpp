/*
 * Checks how the mount table becomes the drive list's HTML: CollectDriveChoices picks the drives
 * that can be tested and asks for their sizes, and DriveSelectHtml wraps each choice in an option
 * whose text DriveOptionText writes. Each stage gets literal values, and a lambda answers the size
 * query, so no result depends on the machine's disks. The markup is compared as whole strings, so
 * a changed attribute, line end or rounding fails.
 */
#include "ui/drive_select_html.h"

#include <gtest/gtest.h>

#include <map>

namespace vqx::ui {
namespace {

using platform::DiskSpace;
using platform::Drive;
using platform::DriveType;

// Binary gigabytes, the unit of the texts: 500'000'000'000 bytes read as 466GB.
constexpr uint64_t GB = 1ull << 30;

struct OptionCase {
  const char* name;
  uint64_t total;
  uint64_t free;
  const char* text;
};

class DriveOptionTextTest : public ::testing::TestWithParam<OptionCase> {};

// The percentage and the first size are of the used space, total minus free. LargeDisk uses
// 200'000'000'000 of 500'000'000'000 bytes, which is 40%, and both sizes are rounded to the
// nearest unit: 186.26 to 186 and 465.66 to 466.
TEST_P(DriveOptionTextTest, SizesInMegabytesOrGigabytes) {
  const OptionCase& c = GetParam();
  EXPECT_EQ(DriveOptionText({'C', c.total, c.free, "/home/ann"}), c.text);
}

// The unit changes at exactly 8 GB of total size, and both sizes use the same one. One byte less
// is written in megabytes and rounds to 8192MB. A total of zero gives 0% without a division by
// zero.
INSTANTIATE_TEST_SUITE_P(
    Table, DriveOptionTextTest,
    ::testing::Values(
        OptionCase{"LargeDisk", 500'000'000'000, 300'000'000'000,
                   "C: 40% (186/466GB) /home/ann\r\n"},
        OptionCase{"Stick", 2'013'265'920, 2'013'265'920 - 20'971'520,
                   "C: 1% (20/1920MB) /home/ann\r\n"},
        OptionCase{"ThreeBillion", 3'000'000'000, 1'000'000'000,
                   "C: 67% (1907/2861MB) /home/ann\r\n"},
        OptionCase{"ExactlyEightGB", 8 * GB, 4 * GB, "C: 50% (4/8GB) /home/ann\r\n"},
        OptionCase{"OneByteBelowEightGB", 8 * GB - 1, 4 * GB, "C: 50% (4096/8192MB) /home/ann\r\n"},
        OptionCase{"Empty", 1 * GB, 1 * GB, "C: 0% (0/1024MB) /home/ann\r\n"},
        OptionCase{"NoSizeReported", 0, 0, "C: 0% (0/0MB) /home/ann\r\n"},
        // A file system that reports more free than total space (seen on some
        // network mounts) reads as empty, not as an enormous used size.
        OptionCase{"FreeAboveTotal", 1 * GB, 2 * GB, "C: 0% (0/1024MB) /home/ann\r\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DriveOptionEscapeTest, LocationIsEscaped) {
  // All five characters with a meaning in HTML are in this one path, both quotes among them; the
  // line end after it stays as it is.
  EXPECT_EQ(DriveOptionText({'D', 8 * GB, 8 * GB, "/mnt/<b>\"Tom's\" & Co</b>"}),
            "D: 0% (0/8GB) /mnt/&lt;b&gt;&quot;Tom&#39;s&quot; &amp; Co&lt;/b&gt;\r\n");
}

TEST(DriveSelectHtmlTest, WholeElementWithLettersAsValues) {
  std::string html =
      DriveSelectHtml({{'C', 500'000'000'000, 300'000'000'000, "/home/ann"},
                       {'E', 2'013'265'920, 2'013'265'920 - 20'971'520, "/media/e"}});
  EXPECT_EQ(html,
            "<select name=\"TestDrive\" id=\"TestDrive\" title=\"Test Drive\" "
            "onChange=\"this.click()\">\n"
            "<option value=\"C\">C: 40% (186/466GB) /home/ann\r\n</option>\n"
            "<option value=\"E\">E: 1% (20/1920MB) /media/e\r\n</option>\n"
            "</select>");
}

TEST(DriveSelectHtmlTest, DirectModeGreysOutTheDrivesInMemoryAndSaysWhy) {
  // The last member says that the drive's files are kept in memory. The two drives differ in it,
  // so the test can show that C is left alone in both modes.
  const std::vector<DriveChoice> drives = {{'C', 8 * GB, 4 * GB, "/", false},
                                           {'E', 1 * GB, 1 * GB, "/dev/shm", true}};
  // Head and tail are the same in both expectations, so only the opening tag of E's option may
  // change with the mode.
  const std::string head =
      "<select name=\"TestDrive\" id=\"TestDrive\" title=\"Test Drive\" "
      "onChange=\"this.click()\">\n"
      "<option value=\"C\">C: 50% (4/8GB) /\r\n</option>\n";
  const std::string tail = "E: 0% (0/1024MB) /dev/shm\r\n</option>\n</select>";
  // Cached: every drive can be tested; the one in memory can be found again.
  EXPECT_EQ(DriveSelectHtml(drives), head + "<option value=\"E\" id=\"TestDrive-E\">" + tail);
  // Passing a reason is what turns the greying on. It becomes the option's tooltip and is escaped
  // because it stands inside a quoted attribute.
  EXPECT_EQ(DriveSelectHtml(drives, std::string("No \"direct\" I/O & co.")),
            head +
                "<option value=\"E\" id=\"TestDrive-E\" disabled "
                "title=\"No &quot;direct&quot; I/O &amp; co.\">" +
                tail);
}

TEST(DriveSelectHtmlTest, NoDrivesGivesAnEmptySelect) {
  // The element stays even when empty, so the page keeps something that a later list can replace.
  EXPECT_EQ(DriveSelectHtml({}),
            "<select name=\"TestDrive\" id=\"TestDrive\" title=\"Test Drive\" "
            "onChange=\"this.click()\">\n</select>");
}

Drive MakeDrive(char letter, DriveType type, std::string location) {
  Drive drive;
  drive.letter = letter;
  drive.type = type;
  // Copied here before the next statement moves from the same string; the other way round the
  // mount point could be left empty.
  drive.mountPoint = location;
  drive.testLocation = std::move(location);
  return drive;
}

TEST(CollectDriveChoicesTest, OffersOnlyTestableDrivesInTableOrder) {
  std::vector<Drive> table = {
      MakeDrive('A', DriveType::Removable, "/media/a"),  // floppy letter: never touched
      MakeDrive('B', DriveType::Removable, "/media/b"),
      MakeDrive('C', DriveType::Fixed, "/home/ann"),
      MakeDrive('D', DriveType::Optical, "/media/cdrom"),  // never offered
      MakeDrive('E', DriveType::Removable, "/media/e"),
      MakeDrive('F', DriveType::Remote, "/net/f"),
      MakeDrive('G', DriveType::RamDisk, "/tmp"),
      MakeDrive('H', DriveType::Fixed, ""),                 // nowhere to write
      MakeDrive('I', DriveType::Fixed, "/mnt/cardreader"),  // size query fails
  };
  // Records each path whose size is asked for, which shows not only what is offered but which
  // drives are dropped before the query.
  std::vector<std::string> asked;
  auto query = [&](const std::string& path) -> std::optional<DiskSpace> {
    asked.push_back(path);
    if (path == "/mnt/cardreader") return std::nullopt;
    // Total, free and user-available bytes are all different, so that the checks below can tell
    // which one was taken.
    return DiskSpace{10 * GB, 5 * GB, 4 * GB};
  };
  std::vector<DriveChoice> choices = CollectDriveChoices(table, query);
  std::string letters;
  for (const DriveChoice& c : choices) letters += c.letter;
  EXPECT_EQ(letters, "CEFG");
  EXPECT_EQ(asked, (std::vector<std::string>{"/home/ann", "/media/e", "/net/f", "/tmp",
                                             "/mnt/cardreader"}));
  ASSERT_FALSE(choices.empty());
  EXPECT_EQ(choices[0].totalBytes, 10 * GB);
  EXPECT_EQ(choices[0].freeBytes, 5 * GB);  // all free bytes, not only the user's
  EXPECT_EQ(choices[0].testLocation, "/home/ann");
  // Known from the mount table's type alone: only the RAM disk keeps its files in memory.
  for (const DriveChoice& c : choices) EXPECT_EQ(c.inMemory, c.letter == 'G') << c.letter;
}

}  // namespace
}  // namespace vqx::ui
