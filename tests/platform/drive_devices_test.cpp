// The devices behind a file system, on sysfs trees and udev databases of the
// test's own (a partition on NVMe, LUKS on LVM on a two-disk md mirror, a USB
// stick, a virtio disk, a loop file, SATA and parallel ATA), what is said
// where there is no device, and this machine's root drive.
#include "platform/linux/drive_devices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "fake_sysfs.h"
#include "loop_btrfs.h"
#include "platform/linux/small_file.h"

namespace vqx::platform::linux_detail {
namespace {

using testing::FakeSysfs;

// Plays the udev database: a test fills `devices` by device number, and a device without an entry
// yields an empty property set, so what is found for it has to come from sysfs.
class FakeUdev final : public UdevPropertySource {
 public:
  UdevProperties PropertiesOf(DeviceNumber device) override {
    // Looked up with find, because operator[] would add an empty entry for each device asked
    // about.
    const auto found = devices.find(device);
    return found == devices.end() ? UdevProperties{} : found->second;
  }
  std::map<DeviceNumber, UdevProperties> devices;
};

// Sets the type and source a test varies and one mount point for all; the remaining fields keep
// their defaults.
MountEntry Mount(std::string fsType, std::string source) {
  MountEntry mount;
  mount.fsType = std::move(fsType);
  mount.source = std::move(source);
  mount.mountPoint = "/mnt";
  return mount;
}

// A whole disk's queue and size as sysfs gives them.
void AddQueue(const FakeSysfs& sys, const std::string& disk, const std::string& rotational,
              const std::string& logical, const std::string& physical, const std::string& sectors,
              const std::string& scheduler) {
  sys.Write(disk + "/queue/rotational", rotational);
  sys.Write(disk + "/queue/logical_block_size", logical);
  sys.Write(disk + "/queue/physical_block_size", physical);
  sys.Write(disk + "/queue/scheduler", scheduler);
  // The size counts units of 512 bytes whatever the logical block size is, which is why the
  // expectations multiply it by 512.
  sys.Write(disk + "/size", sectors);
}

// Joins name and kind, so that one comparison of lists checks both of them and the order of the
// layers as well.
std::vector<std::string> Names(const std::vector<DeviceLayer>& layers) {
  std::vector<std::string> names;
  for (const DeviceLayer& layer : layers) names.push_back(layer.name + " " + layer.kind);
  return names;
}

// The mount names the partition 259:2, which gets no queue folder of its own here: block sizes,
// rotation and scheduler have to come from the disk's folder one level up.
TEST(DriveDevices, APartitionOnNvmeLeadsToItsDiskAndTheControllersFacts) {
  FakeSysfs sys;
  FakeUdev udev;  // no udev database: sysfs alone
  const std::string controller = "devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0";
  const std::string disk = controller + "/nvme0n1";
  sys.AddBlock(disk, {259, 0});
  sys.AddBlock(disk + "/nvme0n1p2", {259, 2});
  // This attribute marks a block folder as a partition; the folder that holds it is the disk's.
  sys.Write(disk + "/nvme0n1p2/partition", "2");
  // Model, firmware and serial lie in the controller's folder, which is reached from the disk
  // through this link.
  sys.Link(disk + "/device", controller);
  // The model and the serial are padded with blanks here and expected without them below, so the
  // padding must be trimmed.
  sys.Write(controller + "/model", "Samsung SSD 980 PRO 1TB                 ");
  sys.Write(controller + "/firmware_rev", "5B2QGXA7");
  sys.Write(controller + "/serial", "S5GXNF0R123456      ");
  // The scheduler in brackets is the one in use; the names beside it are the other choices.
  AddQueue(sys, disk, "0", "512", "512", "1953525168", "[none] mq-deadline");

  const MountEntry mount = Mount("ext4", "/dev/nvme0n1p2");
  const DriveDevices found = ReadDriveDevices(&mount, {{259, 2}}, sys.Tree(), udev);
  EXPECT_EQ(found.none, NoDevice::None);
  EXPECT_EQ(found.blockDevices, std::vector<std::string>{"/dev/nvme0n1p2"});
  EXPECT_EQ(Names(found.layers), std::vector<std::string>{"nvme0n1p2 partition"});
  ASSERT_EQ(found.disks.size(), 1u);
  const DiskFacts& nvme = found.disks[0];
  EXPECT_EQ(nvme.path, "/dev/nvme0n1");
  EXPECT_EQ(nvme.model, "Samsung SSD 980 PRO 1TB");
  EXPECT_EQ(nvme.revision, "5B2QGXA7");
  EXPECT_EQ(nvme.serial, "S5GXNF0R123456");
  EXPECT_EQ(nvme.transport, Transport::Nvme);
  EXPECT_EQ(nvme.rotational, false);
  EXPECT_EQ(nvme.logicalBlockBytes, 512u);
  EXPECT_EQ(nvme.physicalBlockBytes, 512u);
  // 1953525168 sectors of 512 bytes make 1000204886016 bytes. The ull suffix puts the
  // multiplication in 64 bits.
  EXPECT_EQ(nvme.sizeBytes, 1953525168ull * 512);
  EXPECT_EQ(nvme.scheduler, "none");
}

// The way down follows the slaves links: dm-1 to dm-0, to md0, to vdb and vdc. Layers are expected
// from the mounted device downwards, and the two devices without slaves end up as the disks.
TEST(DriveDevices, LuksOnLvmOnAMirrorOfTwoDisksNamesEveryLayerAndBothDisks) {
  FakeSysfs sys;
  FakeUdev udev;
  const std::string vdb = "devices/pci0000:00/0000:00:05.0/virtio3/block/vdb";
  const std::string vdc = "devices/pci0000:00/0000:00:06.0/virtio4/block/vdc";
  sys.AddBlock(vdb, {252, 16});
  sys.AddBlock(vdc, {252, 32});
  for (const std::string& disk : {vdb, vdc}) {
    AddQueue(sys, disk, "1", "512", "512", "41943040", "[mq-deadline] none");
  }
  sys.AddBlock("devices/virtual/block/md0", {9, 0});
  sys.Write("devices/virtual/block/md0/md/level", "raid1");
  // The slaves are linked with vdc first, yet vdb is expected first below: the order of the disks
  // must not follow the order in which the links were made.
  sys.Link("devices/virtual/block/md0/slaves/vdc", vdc);
  sys.Link("devices/virtual/block/md0/slaves/vdb", vdb);
  sys.AddBlock("devices/virtual/block/dm-0", {253, 0});
  sys.Write("devices/virtual/block/dm-0/dm/name", "vg0-data");
  // Both mapper devices are plain dm-N folders; the prefix of dm/uuid names the subsystem that
  // made each one, "LVM-" here and "CRYPT-LUKS2-" for dm-1.
  sys.Write("devices/virtual/block/dm-0/dm/uuid", "LVM-Jq3bW0AHk2cXxHP9kq1cY7Ggc0L2l8QZ");
  sys.Link("devices/virtual/block/dm-0/slaves/md0", "devices/virtual/block/md0");
  sys.AddBlock("devices/virtual/block/dm-1", {253, 1});
  sys.Write("devices/virtual/block/dm-1/dm/name", "luks-5c1e");
  sys.Write("devices/virtual/block/dm-1/dm/uuid", "CRYPT-LUKS2-5c1e9d2b07a44c05-luks-5c1e");
  sys.Link("devices/virtual/block/dm-1/slaves/dm-0", "devices/virtual/block/dm-0");
  // Just one disk has a udev entry, so a serial is checked for vdb alone.
  udev.devices[{252, 16}] = {{"ID_SERIAL_SHORT", "vdb-serial"}};

  const MountEntry mount = Mount("ext4", "/dev/mapper/luks-5c1e");
  const DriveDevices found = ReadDriveDevices(&mount, {{253, 1}}, sys.Tree(), udev);
  EXPECT_EQ(found.blockDevices, std::vector<std::string>{"/dev/mapper/luks-5c1e"});
  EXPECT_EQ(Names(found.layers),
            (std::vector<std::string>{"dm-1 LUKS", "dm-0 LVM", "md0 md"}));
  // The path is built from dm/name, while the layer's name stays the kernel's dm-0.
  EXPECT_EQ(found.layers[1].path, "/dev/mapper/vg0-data");
  EXPECT_EQ(found.layers[2].detail, "raid1");
  ASSERT_EQ(found.disks.size(), 2u);
  EXPECT_EQ(found.disks[0].path, "/dev/vdb");
  EXPECT_EQ(found.disks[1].path, "/dev/vdc");
  EXPECT_EQ(found.disks[0].serial, "vdb-serial");
  for (const DiskFacts& disk : found.disks) {
    // There is no device link and no udev bus for these disks: apart from their names, the virtio3
    // and virtio4 parts of their sysfs paths are the sign of the transport.
    EXPECT_EQ(disk.transport, Transport::Virtio) << disk.name;
    EXPECT_EQ(disk.rotational, true) << disk.name;
    EXPECT_EQ(disk.scheduler, "mq-deadline") << disk.name;
  }
}

TEST(DriveDevices, AUsbStickIsUsbWithUdevsModelAndVendorThoughItSitsOnScsi) {
  FakeSysfs sys;
  FakeUdev udev;
  // The path passes through both usb2 and a SCSI host, so a reader that stopped at the SCSI part
  // would miss the USB bus.
  const std::string scsi =
      "devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0";
  const std::string disk = scsi + "/block/sdb";
  sys.AddBlock(disk, {8, 16});
  sys.AddBlock(disk + "/sdb1", {8, 17});
  sys.Write(disk + "/sdb1/partition", "1");
  sys.Link(disk + "/device", scsi);
  sys.Write(scsi + "/model", "Cruzer Blade    ");
  sys.Write(scsi + "/vendor", "SanDisk ");
  sys.Write(scsi + "/rev", "1.00");
  AddQueue(sys, disk, "1", "512", "512", "30529536", "[mq-deadline] none");
  // The entry belongs to the disk, 8:16, while the mount is on the partition 8:17, so udev must be
  // asked about the disk. ID_MODEL has an underscore for the blank; ID_MODEL_ENC keeps it as \x20,
  // which decodes and trims to the expected "Cruzer Blade".
  udev.devices[{8, 16}] = {{"ID_BUS", "usb"},
                           {"ID_MODEL", "Cruzer_Blade"},
                           {"ID_MODEL_ENC", "Cruzer\\x20Blade\\x20\\x20\\x20\\x20"},
                           {"ID_VENDOR", "SanDisk"},
                           {"ID_REVISION", "1.00"},
                           {"ID_SERIAL_SHORT", "4C530001230321115184"}};

  const MountEntry mount = Mount("vfat", "/dev/sdb1");
  const DriveDevices found = ReadDriveDevices(&mount, {{8, 17}}, sys.Tree(), udev);
  ASSERT_EQ(found.disks.size(), 1u);
  const DiskFacts& stick = found.disks[0];
  EXPECT_EQ(stick.transport, Transport::Usb);
  EXPECT_EQ(stick.model, "Cruzer Blade");
  EXPECT_EQ(stick.vendor, "SanDisk");
  EXPECT_EQ(stick.revision, "1.00");
  EXPECT_EQ(stick.serial, "4C530001230321115184");
  // 30529536 sectors of 512 bytes make 15631122432 bytes.
  EXPECT_EQ(stick.sizeBytes, 30529536ull * 512);
}

// Both devices live in one tree, and each read must return its own disk alone.
TEST(DriveDevices, AVirtioDiskAndALoopFileSayWhatTheyAreAndNoMoreThanSysfsKnows) {
  FakeSysfs sys;
  FakeUdev udev;
  const std::string vda = "devices/pci0000:00/0000:00:02.0/virtio1/block/vda";
  sys.AddBlock(vda, {254, 0});
  sys.Link(vda + "/device", "devices/pci0000:00/0000:00:02.0/virtio1");
  sys.Write("devices/pci0000:00/0000:00:02.0/virtio1/vendor", "0x1af4");  // a PCI id, no name
  // This serial lies in the disk's own folder, not behind the device link as in the NVMe test.
  sys.Write(vda + "/serial", "overlayblk");
  // The logical and physical sizes differ, so mixing them up would show, and the scheduler in use
  // stands in the middle of the list instead of at its start.
  AddQueue(sys, vda, "1", "512", "4096", "536870912", "none [mq-deadline] kyber");
  sys.AddBlock("devices/virtual/block/loop0", {7, 0});
  sys.Write("devices/virtual/block/loop0/loop/backing_file", "/var/tmp/disk.img");
  // A scheduler file may hold a single name without brackets, and "none" is still the expected
  // answer.
  AddQueue(sys, "devices/virtual/block/loop0", "0", "512", "512", "204800", "none");

  const MountEntry ext4 = Mount("ext4", "/dev/vda");
  const DriveDevices virtio = ReadDriveDevices(&ext4, {{254, 0}}, sys.Tree(), udev);
  // The mount is on the whole disk, so nothing lies between the two and the layers stay empty.
  EXPECT_TRUE(virtio.layers.empty());
  ASSERT_EQ(virtio.disks.size(), 1u);
  EXPECT_EQ(virtio.disks[0].transport, Transport::Virtio);
  EXPECT_EQ(virtio.disks[0].model, "");
  EXPECT_EQ(virtio.disks[0].vendor, "");
  EXPECT_EQ(virtio.disks[0].serial, "overlayblk");
  EXPECT_EQ(virtio.disks[0].physicalBlockBytes, 4096u);
  EXPECT_EQ(virtio.disks[0].scheduler, "mq-deadline");

  const MountEntry loop = Mount("ext4", "/dev/loop0");
  const DriveDevices file = ReadDriveDevices(&loop, {{7, 0}}, sys.Tree(), udev);
  ASSERT_EQ(file.disks.size(), 1u);
  // The loop device itself counts as the disk; the search does not go on to the drive that holds
  // its backing file.
  EXPECT_EQ(file.disks[0].path, "/dev/loop0");
  EXPECT_EQ(file.disks[0].transport, Transport::Loop);
  EXPECT_EQ(file.disks[0].rotational, false);
  EXPECT_EQ(file.disks[0].scheduler, "none");
}

TEST(DriveDevices, AnAtaDiskIsSataOnlyWhereUdevOrItsLinkSaysSo) {
  FakeSysfs sys;
  // The ata3 part of the path tells an ATA port from a plain SCSI host, but not whether the port
  // is serial or parallel. Without further evidence the answer therefore stays Ata.
  const std::string port = "devices/pci0000:00/0000:00:1f.2/ata3";
  const std::string disk = port + "/host2/target2:0:0/2:0:0:0/block/sda";
  sys.AddBlock(disk, {8, 0});
  sys.Link(disk + "/device", port + "/host2/target2:0:0/2:0:0:0");
  sys.Write(port + "/host2/target2:0:0/2:0:0:0/vendor", "ATA     ");
  sys.Write(port + "/host2/target2:0:0/2:0:0:0/model", "WDC WD40EFRX-68N");
  const MountEntry mount = Mount("xfs", "/dev/sda");
  const struct {
    const char* name;
    bool sataLink;
    UdevProperties udev;
    Transport expected;
  } cases[] = {
      {"no udev, no link speed", false, {}, Transport::Ata},
      {"the link has a SATA speed", true, {}, Transport::Sata},
      {"udev says SATA", false, {{"ID_BUS", "ata"}, {"ID_ATA_SATA", "1"}}, Transport::Sata},
  };
  for (const auto& c : cases) {
    if (c.sataLink) sys.Write(port + "/link3/ata_link/link3/sata_spd", "6.0 Gbps");
    // A new udev for each case, so that no property is left over from the case before.
    FakeUdev udev;
    udev.devices[{8, 0}] = c.udev;
    const DriveDevices found = ReadDriveDevices(&mount, {{8, 0}}, sys.Tree(), udev);
    ASSERT_EQ(found.disks.size(), 1u) << c.name;
    EXPECT_EQ(found.disks[0].transport, c.expected) << c.name;
    EXPECT_EQ(found.disks[0].model, "WDC WD40EFRX-68N") << c.name;
    EXPECT_EQ(found.disks[0].vendor, "") << c.name << ": libata's \"ATA\" names no maker";
  }
}

TEST(DriveDevices, WhereThereIsNoDeviceItSaysWhyInsteadOfGuessing) {
  FakeSysfs sys;
  // One device makes dev/block exist, so this tree counts as a working sysfs and the reason has to
  // come from the mount.
  sys.AddBlock("devices/virtual/block/loop5", {7, 5});
  FakeUdev udev;
  SysfsTree noSys = sys.Tree();
  // This folder is never created, which is how a container without /sys looks to the reader.
  noSys.root = sys.root() + "/none";
  // The file system type picks the reason. For FUSE the part after the dot decides: fuse.sshfs
  // counts as Network, fuse.bindfs as Fuse. The ext4 case has an ordinary type and a device name,
  // so the absent tree is what is left to report.
  const struct {
    const char* name;
    MountEntry mount;
    SysfsTree tree;
    NoDevice expected;
  } cases[] = {
      {"tmpfs", Mount("tmpfs", "tmpfs"), sys.Tree(), NoDevice::InMemory},
      {"NFS", Mount("nfs4", "server:/export"), sys.Tree(), NoDevice::Network},
      {"sshfs", Mount("fuse.sshfs", "me@host:"), sys.Tree(), NoDevice::Network},
      {"bindfs", Mount("fuse.bindfs", "/srv/data"), sys.Tree(), NoDevice::Fuse},
      {"overlay", Mount("overlay", "overlay"), sys.Tree(), NoDevice::NoBlockDevice},
      {"ext4 in a container without /sys", Mount("ext4", "/dev/vda"), noSys, NoDevice::NoSysfs},
  };
  for (const auto& c : cases) {
    const DriveDevices found = ReadDriveDevices(&c.mount, {}, c.tree, udev);
    EXPECT_EQ(found.none, c.expected) << c.name;
    EXPECT_TRUE(found.disks.empty()) << c.name;
    // The type is filled in even where no device is found, so a caller can still say what the
    // folder is on.
    EXPECT_EQ(found.fsType, c.mount.fsType) << c.name;
  }
  // A null mount means that no mount was found for the folder.
  EXPECT_EQ(ReadDriveDevices(nullptr, {}, sys.Tree(), udev).none, NoDevice::NoFolder);
}

TEST(DriveDevices, ThisMachinesRootDriveIsFoundWithTheSizeSysfsGives) {
  struct stat st {};
  if (stat("/sys/dev/block", &st) != 0) GTEST_SKIP() << "no /sys here";
  const DriveDevices root = SystemDriveDevices().DevicesOf("/");
  // A root such as a container's overlay has no block device and nothing to compare; any other
  // reason for finding no device fails the next line.
  if (root.none == NoDevice::NoBlockDevice) GTEST_SKIP() << "/ is a " << root.fsType;
  ASSERT_EQ(root.none, NoDevice::None) << root.fsType;
  // Without these checks an empty list would pass, because the loop below would compare nothing.
  ASSERT_FALSE(root.disks.empty());
  ASSERT_FALSE(root.blockDevices.empty());
  for (const DiskFacts& disk : root.disks) {
    // Read a second time by another way, /sys/class/block, so the size is not compared with
    // itself.
    const std::string sectors = ReadSmallFile("/sys/class/block/" + disk.name + "/size");
    EXPECT_EQ(disk.sizeBytes, std::stoull(sectors) * 512) << disk.name;
    EXPECT_GE(disk.logicalBlockBytes, 512u) << disk.name;
    // Either kind of drive may be in the machine; what counts is that the flag was found.
    EXPECT_TRUE(disk.rotational.has_value()) << disk.name;
  }
  EXPECT_EQ(SystemDriveDevices().DevicesOf("/no/such/folder").none, NoDevice::NoFolder);
}

// A file system may span several devices. This one needs real loop devices and a mount, and is
// skipped with the helper's reason where those cannot be had.
TEST(DriveDevices, ABtrfsOnTwoLoopDevicesNamesBoth) {
  testing::LoopBtrfs btrfs;
  if (btrfs.path().empty()) GTEST_SKIP() << btrfs.why();
  const DriveDevices found = SystemDriveDevices().DevicesOf(btrfs.path());
  EXPECT_EQ(found.fsType, "btrfs");
  std::vector<std::string> expected = {btrfs.first(), btrfs.second()};
  // Both lists are sorted because the order of a file system's devices is not part of the check.
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> paths;
  for (const DiskFacts& disk : found.disks) {
    paths.push_back(disk.path);
    EXPECT_EQ(disk.transport, Transport::Loop);
  }
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, expected);
}

}  // namespace
}  // namespace vqx::platform::linux_detail
