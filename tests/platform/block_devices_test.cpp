// The block devices under a folder: the folder's own device, btrfs through its
// mount's source and all of its devices, and nothing where no drive is.
#include "platform/linux/block_devices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <map>

#include "fake_sysfs.h"
#include "loop_btrfs.h"
#include "platform/io_counters.h"
#include "temp_dir.h"

namespace vqx::platform::linux_detail {
namespace {

using testing::FakeSysfs;

// Builds a mount table entry from the fields these tests vary. The mount ID keeps its default, so
// a test that looks mounts up by ID sets it afterwards.
MountEntry Mount(std::string fsType, DeviceNumber number, std::string source,
                 std::string mountPoint = "/mnt") {
  MountEntry mount;
  mount.fsType = std::move(fsType);
  mount.major = number.major;
  mount.minor = number.minor;
  mount.source = std::move(source);
  mount.mountPoint = std::move(mountPoint);
  return mount;
}

// The mount sources of the fake machine, as stat of /dev would give them.
SysfsTree WithNodes(const FakeSysfs& sys, std::map<std::string, DeviceNumber> nodes) {
  SysfsTree tree = sys.Tree();
  // The map is captured by copy because the parameter is gone once this function returns, while
  // the tree keeps calling the lookup. A source with no entry, such as "server:/export", gives
  // nullopt, meaning no device node.
  tree.deviceNodeOf = [nodes](const std::string& path) -> std::optional<DeviceNumber> {
    const auto found = nodes.find(path);
    if (found == nodes.end()) return std::nullopt;
    return found->second;
  };
  return tree;
}

TEST(FileSystemDevices, BtrfsIsFoundThroughItsSourceAndCountsEveryDeviceOfIt) {
  FakeSysfs sys;
  sys.AddBlock("devices/virtual/block/loop0", {7, 0});
  sys.AddBlock("devices/virtual/block/loop1", {7, 1});
  sys.AddBlock("devices/virtual/block/loop2", {7, 2});  // another file system's
  const std::string uuid = "fs/btrfs/3f0c2a8e-2d5b-4c61-9a57-0c1d9e3b7f10";
  sys.Link(uuid + "/devices/loop1", "devices/virtual/block/loop1");
  sys.Link(uuid + "/devices/loop0", "devices/virtual/block/loop0");
  sys.Link("fs/btrfs/9a0d/devices/loop2", "devices/virtual/block/loop2");
  const SysfsTree tree = WithNodes(sys, {{"/dev/loop0", {7, 0}}, {"/dev/loop1", {7, 1}}});

  // mountinfo says 0:44, a folder in a subvolume 0:45: neither is a block device.
  const MountEntry btrfs = Mount("btrfs", {0, 44}, "/dev/loop0");
  // Vector equality depends on order: the devices must come in ascending order although loop1 was
  // linked before loop0. loop2 must be absent, since it hangs under another uuid.
  const std::vector<DeviceNumber> both = {{7, 0}, {7, 1}};
  EXPECT_EQ(FileSystemDevices(btrfs, {0, 45}, tree), both);
  // Equal mount and folder numbers must not end the search early: 0:44 is no block device, so the
  // answer still has to come through the source.
  EXPECT_EQ(FileSystemDevices(btrfs, {0, 44}, tree), both);
  // Mounted by its second device: the same file system.
  EXPECT_EQ(FileSystemDevices(Mount("btrfs", {0, 44}, "/dev/loop1"), {0, 45}, tree), both);
}

TEST(FileSystemDevices, EachKindOfFileSystemGetsWhatItsDeviceNumbersAndSourceSay) {
  FakeSysfs sys;
  sys.AddBlock("devices/pci0000:00/0000:00:04.0/virtio2/block/vda", {254, 0});
  sys.AddBlock("devices/pci0000:00/0000:00:04.0/virtio2/block/vda/vda1", {254, 1});
  sys.AddBlock("devices/virtual/block/dm-0", {253, 0});
  sys.AddBlock("devices/virtual/block/loop3", {7, 3});
  const SysfsTree tree =
      WithNodes(sys, {{"/dev/mapper/vg-data", {253, 0}}, {"/dev/loop3", {7, 3}}});
  // Each case pairs a mount with the number of the folder itself. The partition case expects
  // 254:1, not its disk 254:0, and the LVM case expects dm-0 itself.
  const struct {
    const char* name;
    MountEntry mount;
    DeviceNumber folder;
    std::vector<DeviceNumber> expected;
  } cases[] = {
      {"ext4 on a partition", Mount("ext4", {254, 1}, "/dev/vda1"), {254, 1}, {{254, 1}}},
      {"xfs on LVM", Mount("xfs", {253, 0}, "/dev/mapper/vg-data"), {253, 0}, {{253, 0}}},
      // A btrfs sysfs has no folder for (an older kernel): the source alone.
      {"btrfs, no sysfs folder", Mount("btrfs", {0, 50}, "/dev/loop3"), {0, 51}, {{7, 3}}},
      {"tmpfs", Mount("tmpfs", {0, 27}, "tmpfs"), {0, 27}, {}},
      {"overlay", Mount("overlay", {0, 60}, "overlay"), {0, 60}, {}},
      {"NFS", Mount("nfs4", {0, 61}, "server:/export"), {0, 61}, {}},
      {"FUSE naming a device", Mount("fuse.sshfs", {0, 62}, "/dev/loop9"), {0, 62}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileSystemDevices(c.mount, c.folder, tree), c.expected) << c.name;
  }
  // A container without /sys knows no block device at all.
  SysfsTree none = tree;
  // Only the root changes and the node lookup stays, so the ext4 mount that gave 254:1 above must
  // now give nothing.
  none.root = sys.root() + "/missing";
  EXPECT_TRUE(FileSystemDevices(Mount("ext4", {254, 1}, "/dev/vda1"), {254, 1}, none).empty());
}

TEST(MountOfFolder, TheMountIdDecidesElseTheDeepestMountPointAboveTheFolder) {
  std::vector<MountEntry> mounts = {Mount("ext4", {254, 0}, "/dev/vda", "/"),
                                    Mount("btrfs", {0, 44}, "/dev/sdb", "/mnt"),
                                    Mount("tmpfs", {0, 30}, "tmpfs", "/mnt/data")};
  // The IDs become 30, 31 and 32, so 0 and 99 match no entry and leave the choice to the path.
  for (uint64_t i = 0; i < mounts.size(); ++i) mounts[i].mountId = 30 + i;
  // By its path "/anything" lies under "/" alone, so getting the /mnt entry shows that the ID
  // wins. The result points into the vector passed in, hence the comparison of addresses.
  EXPECT_EQ(MountOfFolder(mounts, 31, "/anything"), &mounts[1]);
  EXPECT_EQ(MountOfFolder(mounts, 0, "/mnt/data/x"), &mounts[2]);
  EXPECT_EQ(MountOfFolder(mounts, 0, "/mnt/database"), &mounts[1]);  // "/mnt/data" is no prefix
  EXPECT_EQ(MountOfFolder(mounts, 0, "/mnt"), &mounts[1]);
  EXPECT_EQ(MountOfFolder(mounts, 0, "/home"), &mounts[0]);
  EXPECT_EQ(MountOfFolder(mounts, 99, "/home"), &mounts[0]);  // an id no longer listed
  EXPECT_EQ(MountOfFolder({}, 0, "/home"), nullptr);
}

TEST(BlockDevicesOfFolder, ABtrfsOnTwoLoopDevicesIsCountedOnBoth) {
  testing::LoopBtrfs btrfs;
  // An empty path means the loop file system could not be set up here, which skips the test
  // instead of failing it.
  if (btrfs.path().empty()) GTEST_SKIP() << btrfs.why();
  struct stat first {}, second {};
  ASSERT_EQ(stat(btrfs.first().c_str(), &first), 0);
  ASSERT_EQ(stat(btrfs.second().c_str(), &second), 0);
  // st_rdev is the device a node stands for; st_dev would be the file system that holds the node.
  std::vector<DeviceNumber> expected = {{major(first.st_rdev), minor(first.st_rdev)},
                                        {major(second.st_rdev), minor(second.st_rdev)}};
  // Nothing says which loop device has the lower number, and the comparison below depends on
  // order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(BlockDevicesOfFolder(btrfs.path()), expected);

  const auto watch =
      SystemIoCounters().Watch(FileSystemOf(btrfs.path()).value_or(FileSystemId{}));
  ASSERT_TRUE(watch->HasBlockDevice()) << "the btrfs's drive share would be unknown";
  const IoCounterSample before = watch->Sample();
  std::vector<char> bytes(1 << 20, 'b');
  ASSERT_TRUE(testing::WriteWholeFile(btrfs.path() + "/f", bytes.data(), bytes.size()));
  // Without this the written bytes could still sit in the page cache, and the second sample would
  // miss them.
  sync();
  const IoCounterSample after = watch->Sample();
  // Both counters are optional, so they are checked before being dereferenced. The 1 MiB file must
  // then add at least 2 MiB; metadata may add more.
  ASSERT_TRUE(before.deviceWriteBytes && after.deviceWriteBytes);
  // Mirrored: every byte reaches both devices.
  EXPECT_GE(*after.deviceWriteBytes - *before.deviceWriteBytes, 2u << 20);
}

}  // namespace
}  // namespace vqx::platform::linux_detail
