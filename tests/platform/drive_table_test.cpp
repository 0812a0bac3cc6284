/*
 * Turns mountinfo text into lettered drives and checks which mounts are kept, how they are classed
 * and where a test may write. The table tests hand BuildDriveTable a fixed text together with
 * probes from FakeMachine, which answer what the text cannot: whether a device is removable, a
 * path writable, or a folder on a given device. The MountInfo tests check the parser below it on
 * its own. The SystemDrives tests use the machine's real mounts, which can change while they run,
 * so they retry or skip.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>

#include "platform/drive_table.h"
#include "platform/file_service.h"
#include "platform/linux/mountinfo.h"

namespace vqx::platform::linux_detail {
namespace {

// A desktop with a container's view mixed in: pseudo file systems, a bind
// mount, a snap image, a stick, a share, a DVD and blanks in a label.
constexpr const char* kMountInfo =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "23 28 0:22 / /sys rw,relatime - sysfs sysfs rw\n"
    "24 28 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,size=1k\n"
    "26 24 0:24 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
    "27 24 0:25 / /dev/pts rw,relatime - devpts devpts rw,mode=600\n"
    "28 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "29 28 259:3 / /home rw,relatime shared:2 master:7 - ext4 /dev/nvme0n1p3 rw\n"
    "30 29 259:3 /alice/src /srv/src rw,relatime - ext4 /dev/nvme0n1p3 rw\n"
    "31 23 0:29 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"
    "32 31 0:30 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
    "33 28 7:3 / /snap/core/1 ro,nodev - squashfs /dev/loop3 ro\n"
    "34 28 8:17 / /media/alice/USB\\040STICK rw,nosuid - vfat /dev/sdb1 rw\n"
    "35 28 0:40 / /mnt/share rw - nfs4 server:/export rw\n"
    "36 28 11:0 / /media/alice/DVD ro - iso9660 /dev/sr0 ro\n"
    "37 28 0:41 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "38 28 259:4 / /boot/efi rw - vfat /dev/nvme0n1p1 rw\n"
    "39 28 0:42 / /mnt/backup ro - ext4 /dev/sdc1 rw\n"
    "40 28 0:43 / /mnt/old rw - cifs //nas/old rw\n"
    "41 40 0:44 / /mnt/old rw - ext4 /dev/sdd1 rw\n"
    "garbage line\n"
    "42 28 8:48 / /mnt/incomplete rw\n";

// Its members may be changed before or after Probes is called: the probes hold a pointer to this
// object and look things up when asked. It must therefore outlive them.
struct FakeMachine {
  // A path that is not listed is not writable. /boot/efi, /mnt/backup, the DVD and /var/tmp are
  // left out on purpose of the tests below.
  std::set<std::string> writable{
      "/",          "/dev/shm",       "/home",    "/media/alice/USB STICK",
      "/mnt/share", "/run/user/1000", "/mnt/old", "/tmp",
      "/home/alice"};
  // The numbers match kMountInfo: 259:2 is the root file system and 259:3 is /home.
  std::map<std::string, std::pair<unsigned, unsigned>> devices{
      {"/home/alice", {259, 3}}, {"/tmp", {259, 2}}, {"/var/tmp", {259, 2}}};

  // The order of the fallback folders counts: the first one that is writable and lies on the
  // drive's device is taken.
  DriveProbes Probes(std::vector<std::string> fallback = {"/home/alice", "", "/tmp", "/var/tmp"}) {
    DriveProbes probes;
    // 8:17 is /dev/sdb1 in kMountInfo, the stick.
    probes.isRemovable = [](unsigned major, unsigned minor) { return major == 8 && minor == 17; };
    probes.canWrite = [this](const std::string& path) { return writable.count(path) > 0; };
    probes.deviceOf =
        [this](const std::string& path) -> std::optional<std::pair<unsigned, unsigned>> {
      auto it = devices.find(path);
      // A folder of unknown device is no error; it just cannot be matched to a drive.
      if (it == devices.end()) return std::nullopt;
      return it->second;
    };
    probes.fallbackFolders = std::move(fallback);
    return probes;
  }
};

// Of the 19 well-formed mounts 10 become drives. Dropped are the pseudo file systems, the tmpfs on
// /sys/fs/cgroup, the snap image, the share hidden under /mnt/old, and /srv/src, which has the
// same device 259:3 as /home. The garbage line and the incomplete one do not stop the parsing.
TEST(DriveTable, FiltersDedupsClassesAndLettersTheMounts) {
  FakeMachine machine;
  const std::vector<Drive> drives = BuildDriveTable(kMountInfo, machine.Probes());
  struct Expected {
    char letter;
    const char* mountPoint;
    DriveType type;
    const char* fsType;
  };
  // The root gets C although /dev/shm stands two lines before it in the text; the other drives
  // follow the order of the text.
  const Expected expected[] = {
      {'C', "/", DriveType::Fixed, "ext4"},
      {'D', "/dev/shm", DriveType::RamDisk, "tmpfs"},
      {'E', "/home", DriveType::Fixed, "ext4"},
      {'F', "/media/alice/USB STICK", DriveType::Removable, "vfat"},
      {'G', "/mnt/share", DriveType::Remote, "nfs4"},
      {'H', "/media/alice/DVD", DriveType::Optical, "iso9660"},
      {'I', "/run/user/1000", DriveType::RamDisk, "tmpfs"},
      {'J', "/boot/efi", DriveType::Fixed, "vfat"},
      {'K', "/mnt/backup", DriveType::Fixed, "ext4"},
      {'L', "/mnt/old", DriveType::Fixed, "ext4"},  // the share below it is hidden
  };
  // Must stop the test on a mismatch, since the loop uses the index of `drives` on `expected` too.
  ASSERT_EQ(drives.size(), std::size(expected));
  for (std::size_t i = 0; i < drives.size(); ++i) {
    SCOPED_TRACE(expected[i].mountPoint);
    EXPECT_EQ(drives[i].letter, expected[i].letter);
    EXPECT_EQ(drives[i].mountPoint, expected[i].mountPoint);
    EXPECT_EQ(drives[i].type, expected[i].type);
    EXPECT_EQ(drives[i].fsType, expected[i].fsType);
  }
  EXPECT_EQ(drives[0].device, "/dev/nvme0n1p2");
  EXPECT_EQ(drives[4].device, "server:/export");
}

// A drive's own root is preferred. Where it is closed, the fallback folders are tried in order,
// and one counts only if its device number equals the mount's: for "/" on 259:2, /home/alice on
// 259:3 is passed over and /tmp on 259:2 is taken.
TEST(DriveTable, TestLocationIsTheRootOrAWritableFolderOnTheSameFileSystem) {
  FakeMachine machine;
  machine.writable.erase("/");      // a root file system closed to the user
  machine.writable.erase("/home");  // and a /home whose root is closed too
  std::map<std::string, std::string> location;
  for (const Drive& d : BuildDriveTable(kMountInfo, machine.Probes())) {
    location[d.mountPoint] = d.testLocation;
  }
  EXPECT_EQ(location["/"], "/tmp");             // $HOME is elsewhere; /tmp lies on it
  EXPECT_EQ(location["/home"], "/home/alice");  // $HOME lies on it
  EXPECT_EQ(location["/dev/shm"], "/dev/shm");
  EXPECT_EQ(location["/media/alice/DVD"], "");  // read-only, nothing writable on it
  EXPECT_EQ(location["/boot/efi"], "");         // root-only, no fallback on it
  EXPECT_EQ(location["/mnt/backup"], "");       // mounted read-only

  // Read-only mounts are never their own test location, even when access() says yes.
  machine.writable.insert("/mnt/backup");
  // The table is built again because test locations are worked out while it is built.
  for (const Drive& d : BuildDriveTable(kMountInfo, machine.Probes())) {
    if (d.mountPoint == "/mnt/backup") {
      EXPECT_EQ(d.testLocation, "");
    }
  }
}

// Both /tmp and /var/tmp lie on the root's device 259:2. With /tmp closed the search must go on to
// the next folder instead of giving up.
TEST(DriveTable, FallbackFolderMustBeWritable) {
  FakeMachine machine;
  machine.writable.erase("/");
  machine.writable.erase("/tmp");
  machine.writable.insert("/var/tmp");
  const std::vector<Drive> drives = BuildDriveTable(kMountInfo, machine.Probes());
  EXPECT_EQ(drives[0].testLocation, "/var/tmp");
}

TEST(DriveTable, LettersStopAtZ) {
  std::string text = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
  for (int i = 0; i < 40; ++i) {
    // Each mount gets its own minor number, from 0:100 to 0:139, so none is dropped as a second
    // mount of the same device.
    text += std::to_string(i + 2) + " 1 0:" + std::to_string(100 + i) + " / /mnt/m" +
            std::to_string(i) + " rw - ext4 /dev/x rw\n";
  }
  FakeMachine machine;
  const std::vector<Drive> drives = BuildDriveTable(text, machine.Probes());
  // C to Z are 24 letters. The text offers 41 mounts, so the root and m0 to m22 get one and the
  // last 17 get none.
  ASSERT_EQ(drives.size(), 24u);
  EXPECT_EQ(drives.front().letter, 'C');
  EXPECT_EQ(drives.back().letter, 'Z');
  EXPECT_EQ(drives.back().mountPoint, "/mnt/m22");
}

// An overlay has no block device, only an anonymous number such as 0:55, but as the root it must
// still be listed as a fixed drive.
TEST(DriveTable, ContainerOverlayRootIsAFixedDrive) {
  const char* text =
      "500 400 0:55 / / rw,relatime - overlay overlay rw,lowerdir=/l,upperdir=/u\n"
      "501 500 0:57 / /proc rw - proc proc rw\n"
      "502 500 254:1 /docker/hosts /etc/hosts rw - ext4 /dev/vda1 rw\n";
  FakeMachine machine;
  machine.writable = {"/"};
  const std::vector<Drive> drives = BuildDriveTable(text, machine.Probes());
  // Leaves open whether the single file mounted on /etc/hosts is listed as a drive too.
  ASSERT_GE(drives.size(), 1u);
  EXPECT_EQ(drives[0].mountPoint, "/");
  EXPECT_EQ(drives[0].type, DriveType::Fixed);
  EXPECT_EQ(drives[0].testLocation, "/");
}

TEST(MountInfo, UnescapesOctalEscapes) {
  // mountinfo writes a blank, tab, newline or backslash as a backslash and three octal digits:
  // \040 is 4 * 8 = 32, the blank, and \134 is 64 + 3 * 8 + 4 = 92, the backslash itself.
  const std::pair<const char*, const char*> cases[] = {
      {"/media/a\\040b", "/media/a b"},
      {"/x\\011y\\012z", "/x\ty\nz"},
      {"/back\\134slash", "/back\\slash"},
      {"/end\\04", "/end\\04"},    // too short: kept as it is
      {"/not\\08x", "/not\\08x"},  // not octal
      {"/plain", "/plain"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(UnescapeMountField(in), out) << in;
}

TEST(MountInfo, ParsesOptionalFieldsAndReadOnlyFlags) {
  // The lines have two and one optional fields, so the type can be found only by way of the "-".
  // The first is read-only in its mount options, the second in its super options; either is
  // enough.
  const auto entries = ParseMountInfo(
      "29 28 259:3 / /home ro,relatime shared:2 master:7 - ext4 /dev/a rw\n"
      "30 28 259:4 / /data rw shared:3 - xfs /dev/b ro,attr2\n");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].mountId, 29u);
  EXPECT_EQ(entries[1].mountId, 30u);
  EXPECT_EQ(entries[0].major, 259u);
  EXPECT_EQ(entries[0].minor, 3u);
  EXPECT_EQ(entries[0].fsType, "ext4");
  EXPECT_EQ(entries[0].source, "/dev/a");
  EXPECT_TRUE(entries[0].readOnly);
  EXPECT_TRUE(entries[1].readOnly);
  EXPECT_EQ(entries[1].fsType, "xfs");
}

// Optional fields move the separator; a line must still hold all three
// fields after it, or it is skipped rather than read past its end.
TEST(MountInfo, SkipsALineThatEndsBeforeTheSuperOptions) {
  const auto entries = ParseMountInfo(
      "29 28 259:3 / /home rw shared:2 master:7 - ext4 /dev/a\n"
      "30 28 259:4 / /data rw shared:3 - xfs /dev/b rw\n");
  // The complete second line is still parsed, so one bad line costs only itself.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].mountPoint, "/data");
}

// The mount points of the machine's drives, letter by letter.
std::string DriveList() {
  // Letter and mount point both go in, so a drive that moves to another letter changes the text as
  // well.
  std::string list;
  for (const Drive& drive : ListDrives())
    list += std::string(1, drive.letter) + drive.mountPoint + "\n";
  return list;
}

TEST(SystemDrives, TheRootFileSystemIsDriveCAndLocatable) {
  // Other tests mount and unmount file systems meanwhile (the fault file
  // system), which moves the letters: the check needs a list that held still,
  // and judges the locations looked up while it did.
  std::vector<Drive> drives;
  std::vector<std::optional<std::string>> where;
  // Fifty tries with 20 ms between them give other tests about a second to settle. If no try held
  // still, the last one is judged as it is.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const std::string before = DriveList();
    drives = ListDrives();
    where.clear();
    bool located = true;
    for (const Drive& drive : drives) {
      where.push_back(SystemDriveLocator().TestLocation(drive.letter));
      // A missing location is compared as an empty one, since a drive without a test location has
      // an empty string in the list and nothing from the locator.
      located = located && where.back().value_or("") == drive.testLocation;
    }
    // The list read before the lookups and the one read after them must agree; otherwise a letter
    // may have meant another drive in between.
    if (located && DriveList() == before) break;
    usleep(20000);
  }
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives[0].letter, 'C');
  EXPECT_EQ(drives[0].mountPoint, "/");
  for (std::size_t i = 0; i < drives.size(); ++i) {
    if (drives[i].testLocation.empty()) {
      EXPECT_FALSE(where[i].has_value());
    } else {
      ASSERT_TRUE(where[i].has_value());
      EXPECT_EQ(*where[i], drives[i].testLocation);
      // Creating a file in a folder needs both write and search permission on it.
      EXPECT_EQ(access(where[i]->c_str(), W_OK | X_OK), 0) << *where[i];
    }
  }
  // Letters begin at C, so B never names a drive.
  EXPECT_FALSE(SystemDriveLocator().TestLocation('B').has_value());
}

TEST(DriveTable, RecordsTheFileSystemOfEachTestLocation) {
  FakeMachine machine;
  DriveProbes probes = machine.Probes();
  // The other tests leave this probe unset, and BuildDriveTable works without it.
  probes.fileSystemOf = [](const std::string& path) -> std::optional<FileSystemId> {
    // The device packs the major number into the upper 32 bits and the minor into the lower: 259:3
    // becomes 1112396529667. The 29 is the mount id of /home.
    if (path == "/home") return FileSystemId{(259ull << 32) | 3, 29};
    return std::nullopt;
  };
  std::map<std::string, FileSystemId> ids;
  for (const Drive& d : BuildDriveTable(kMountInfo, probes)) ids[d.mountPoint] = d.testLocationId;
  // Measured where the probe answers; else the listing's own mount id for a mount root.
  EXPECT_EQ(ids["/home"], (FileSystemId{(259ull << 32) | 3, 29}));
  // Device 0 says that the device was not measured; 28 is the id at the start of the root's line
  // in kMountInfo.
  EXPECT_EQ(ids["/"], (FileSystemId{0, 28}));
  EXPECT_EQ(ids["/mnt/share"], (FileSystemId{0, 35}));
  EXPECT_EQ(ids["/mnt/backup"], FileSystemId{}) << "no test location, nothing to check";
}

// A drive unmounted after the list was read: its mount point is an empty
// folder of the file system below, which a run must not write to.
TEST(SystemDrives, AnUnmountedDriveGetsNoTestFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
  char pattern[] = "/tmp/vqx-mnt-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string mountPoint = pattern;
  if (mount("tmpfs", pattern, "tmpfs", 0, "size=8m") != 0) {
    // The folder made by mkdtemp has to be removed on each early way out, or it would stay behind
    // in /tmp.
    rmdir(pattern);
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  std::optional<Drive> listed;
  // Read while the tmpfs is mounted, so that the entry carries the id of a file system that is
  // about to go.
  for (const Drive& d : ListDrives()) {
    if (d.mountPoint == mountPoint) listed = d;
  }
  // MNT_DETACH takes the mount out of the tree even if something still uses it, so the path leads
  // to the folder below at once.
  umount2(pattern, MNT_DETACH);
  if (!listed) {
    rmdir(pattern);
    GTEST_SKIP() << "the tmpfs got no drive letter (more than 24 drives)";
  }
  ASSERT_EQ(listed->testLocation, mountPoint);
  // A measured device is needed here, so that the refusal below rests on a real comparison.
  EXPECT_NE(listed->testLocationId.device, 0u);
  auto folder = SystemFileService().CreateTestFolder(listed->testLocation, "VeskQuarrim00000001",
                                                     listed->testLocationId);
  // The path still exists and root may write to it, so the recorded file system id is the one
  // thing that gives the change away.
  EXPECT_FALSE(folder);
  EXPECT_EQ(folder.error(), TestFolderError::NotListedFileSystem);
  EXPECT_EQ(rmdir(pattern), 0) << "the mount point stayed empty";
}

// Compared as text, not as pointers. Remote is shown as "Network", so the words are not simply the
// enumerators' names.
TEST(DriveTypeName, GivesAShortWordForEachType) {
  EXPECT_STREQ(DriveTypeName(DriveType::Removable), "Removable");
  EXPECT_STREQ(DriveTypeName(DriveType::Fixed), "Fixed");
  EXPECT_STREQ(DriveTypeName(DriveType::Remote), "Network");
  EXPECT_STREQ(DriveTypeName(DriveType::RamDisk), "RAM disk");
  EXPECT_STREQ(DriveTypeName(DriveType::Optical), "Optical");
}

}  // namespace
}  // namespace vqx::platform::linux_detail
