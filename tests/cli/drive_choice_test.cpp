/*
 * Checks how a path is matched to one of the mounted drives, and how a drive is printed as a line
 * of tab-separated columns. The matching runs on hand-made drives, so the mounts of the machine
 * play no part. The size column of the line has the same form that the size test checks by itself,
 * with "?" for a size nobody knows.
 */
#include "cli/drive_choice.h"

#include <gtest/gtest.h>

namespace vqx::cli {
namespace {

platform::Drive MakeDrive(char letter, std::string mount) {
  platform::Drive d;
  d.letter = letter;
  d.mountPoint = std::move(mount);
  return d;
}

TEST(DriveChoice, LongestWholeComponentMountPointWins) {
  // The root is listed first and would hold all these paths, so the order alone does not decide:
  // the longest match does. Between equal mount points the later entry wins.
  const std::vector<platform::Drive> drives = {
      MakeDrive('C', "/"),         MakeDrive('D', "/home"),     MakeDrive('E', "/home/user/data"),
      MakeDrive('F', "/mnt/disk"), MakeDrive('G', "/mnt/disk"),  // G is mounted over F
  };
  const struct {
    const char* path;
    char letter;
  } cases[] = {
      {"/", 'C'},
      {"/etc", 'C'},
      {"/home", 'D'},
      {"/home/user", 'D'},
      {"/homework", 'C'},  // not inside /home
      {"/home/user/data", 'E'},
      {"/home/user/data/x/y", 'E'},
      {"/home/user/database", 'D'},
      {"/mnt/disk/run", 'G'},
  };
  for (const auto& c : cases) {
    auto drive = DriveHoldingPath(drives, c.path);
    ASSERT_TRUE(drive.has_value()) << c.path;
    EXPECT_EQ(drive->letter, c.letter) << c.path;
  }
  // Without a root mount a path can lie outside all the drives, and then there is no answer.
  EXPECT_FALSE(DriveHoldingPath({MakeDrive('D', "/home")}, "/etc").has_value());
  EXPECT_FALSE(DriveHoldingPath({}, "/").has_value());
}

TEST(DriveChoice, DriveLineHasEveryColumn) {
  platform::Drive d = MakeDrive('D', "/mnt/usb stick");
  d.fsType = "vfat";
  d.type = platform::DriveType::Removable;
  d.testLocation = "/mnt/usb stick";
  EXPECT_EQ(DriveLine(d, 16ull << 30, "/dev/sdb1 (partition) on /dev/sdb: SanDisk Cruzer"),
            std::string("D:\t") + platform::DriveTypeName(platform::DriveType::Removable) +
                "\tvfat\t/mnt/usb stick\t/mnt/usb stick\t16.0 GB\t/dev/sdb1 (partition) on "
                "/dev/sdb: SanDisk Cruzer");
  // An empty test location and an empty device print as "-", so the number of columns stays the
  // same.
  d.testLocation.clear();
  EXPECT_EQ(DriveLine(d, std::nullopt, ""),
            std::string("D:\t") + platform::DriveTypeName(platform::DriveType::Removable) +
                "\tvfat\t/mnt/usb stick\t-\t?\t-");
}

TEST(DriveChoice, SizeTextUnits) {
  EXPECT_EQ(SizeText(8ull << 20), "8.0 MB");
  // The unit is chosen before rounding: one byte short of 1 GB is still in MB, and 1023.999999
  // rounds up to 1024.0.
  EXPECT_EQ(SizeText((1ull << 30) - 1), "1024.0 MB");
  EXPECT_EQ(SizeText(1ull << 30), "1.0 GB");
  EXPECT_EQ(SizeText(std::nullopt), "?");
}

TEST(DriveChoice, FolderLocatorAnswersEveryLetter) {
  FolderLocator locator("/srv/bench");
  EXPECT_EQ(locator.TestLocation('C'), "/srv/bench");
  EXPECT_EQ(locator.TestLocation('Z'), "/srv/bench");
}

}  // namespace
}  // namespace vqx::cli
