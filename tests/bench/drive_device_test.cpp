// Which device a drive is, as a result keeps and shows it: the serial left
// out unless asked for, the summary of each kind of stack, and the reason
// where there is no device.
#include "bench/drive_device.h"

#include <gtest/gtest.h>

namespace vqx::bench {
namespace {

// Builds a disk with every fact filled in except vendor and revision, which a test adds when it
// needs them. The serial is set on each disk, so a summary that shows it unasked fails the
// comparison.
platform::DiskFacts Disk(std::string path, std::string model, platform::Transport transport,
                         std::optional<bool> rotational) {
  platform::DiskFacts disk;
  disk.path = std::move(path);
  disk.model = std::move(model);
  disk.transport = transport;
  disk.rotational = rotational;
  disk.logicalBlockBytes = 512;
  disk.physicalBlockBytes = 4096;
  // Shown as "256.0 GB": the summary divides by 2^30, not by 10^9.
  disk.sizeBytes = 256ull << 30;
  disk.serial = "S5GXNF0R123456";
  return disk;
}

// Wraps the disks as a successful lookup. Layers run from the top of the stack down to the disks,
// and blockDevices holds the device the file system itself sits on.
platform::DriveDevices Found(std::vector<platform::DiskFacts> disks,
                             std::vector<platform::DeviceLayer> layers = {},
                             std::vector<std::string> blockDevices = {}) {
  platform::DriveDevices facts;
  facts.none = platform::NoDevice::None;
  facts.fsType = "ext4";
  facts.disks = std::move(disks);
  facts.layers = std::move(layers);
  facts.blockDevices = std::move(blockDevices);
  return facts;
}

TEST(DriveDevice, TheSerialIsKeptOnlyWhenAskedFor) {
  platform::DiskFacts nvme = Disk("/dev/nvme0n1", "Samsung SSD 980 PRO 1TB",
                                  platform::Transport::Nvme, false);
  // The revision appears in the summary as "firmware", and unlike the serial it is shown without
  // being asked for.
  nvme.revision = "5B2QGXA7";
  const platform::DriveDevices facts = Found({nvme});
  const DriveDevice shared = DriveDeviceOf(facts, false);
  ASSERT_EQ(shared.disks.size(), 1u);
  // The serial is dropped from the kept record itself, not merely hidden when the line is written,
  // so whatever is made from this record later cannot contain it.
  EXPECT_EQ(shared.disks[0].serial, "");
  EXPECT_EQ(DeviceLine(shared).find("S5GXNF0R123456"), std::string::npos);
  EXPECT_EQ(DeviceLine(shared),
            "/dev/nvme0n1: Samsung SSD 980 PRO 1TB (NVMe, non-rotational, 512/4096 B, 256.0 GB, "
            "firmware 5B2QGXA7)");
  const DriveDevice asked = DriveDeviceOf(facts, true);
  EXPECT_EQ(asked.disks[0].serial, "S5GXNF0R123456");
  EXPECT_NE(DeviceLine(asked).find(", serial S5GXNF0R123456)"), std::string::npos);
}

TEST(DriveDevice, EachStackReadsAsOneLine) {
  platform::DiskFacts stick = Disk("/dev/sdb", "Cruzer Blade", platform::Transport::Usb, true);
  stick.vendor = "SanDisk";
  // 30529536 sectors of 512 bytes are 15631122432 bytes; divided by 2^30 that is 14.56, which the
  // line rounds to 14.6 GB.
  stick.sizeBytes = 30529536ull * 512;
  platform::DiskFacts bare = Disk("/dev/vda", "", platform::Transport::Unknown, std::nullopt);
  // Zero sizes count as not known. With the transport and the rotational flag unknown as well,
  // nothing is left to put in parentheses, and the line ends after the model.
  bare.logicalBlockBytes = bare.physicalBlockBytes = 0;
  bare.sizeBytes = 0;
  const struct {
    const char* name;
    platform::DriveDevices facts;
    const char* line;
    // The short form lists the models alone, one for each disk and joined by "; ", so a mirror of
    // two unnamed disks reads "model unknown; model unknown".
    const char* models;
  } cases[] = {
      {"virtio disk",
       Found({Disk("/dev/vda", "", platform::Transport::Virtio, true)}),
       "/dev/vda: model unknown (virtio, rotational, 512/4096 B, 256.0 GB)", "model unknown"},
      {"USB stick: the maker before the model",
       Found({stick}, {{"sdb1", "/dev/sdb1", "partition", ""}}, {"/dev/sdb1"}),
       "/dev/sdb1 (partition) on /dev/sdb: SanDisk Cruzer Blade (USB, rotational, 512/4096 B, "
       "14.6 GB)",
       "SanDisk Cruzer Blade"},
      {"LUKS on LVM on a mirror",
       Found({Disk("/dev/vdb", "", platform::Transport::Virtio, true),
              Disk("/dev/vdc", "", platform::Transport::Virtio, true)},
             {{"dm-1", "/dev/mapper/luks-5c1e", "LUKS", ""},
              {"dm-0", "/dev/mapper/vg0-data", "LVM", ""},
              {"md0", "/dev/md0", "md", "raid1"}},
             {"/dev/mapper/luks-5c1e"}),
       "/dev/mapper/luks-5c1e (LUKS on LVM on md raid1) on /dev/vdb: model unknown (virtio, "
       "rotational, 512/4096 B, 256.0 GB); /dev/vdc: model unknown (virtio, rotational, "
       "512/4096 B, 256.0 GB)",
       "model unknown; model unknown"},
      {"nothing but the name", Found({bare}), "/dev/vda: model unknown", "model unknown"},
  };
  for (const auto& c : cases) {
    // Every disk here has a serial, yet none of the expected lines does, because it is not asked
    // for.
    const DriveDevice device = DriveDeviceOf(c.facts, false);
    EXPECT_EQ(DeviceLine(device), c.line) << c.name;
    EXPECT_EQ(DeviceModels(device), c.models) << c.name;
  }
  // Index 2 is the mirror case, so the order of the table matters here. Its lowest layer shows
  // that kind "md" and level "raid1" are joined into one text and that the device path is kept
  // beside it.
  const DriveDevice mirror = DriveDeviceOf(cases[2].facts, false);
  EXPECT_EQ(mirror.layers[2], (DeviceLayer{"md raid1", "/dev/md0"}));
}

TEST(DriveDevice, WithoutADeviceTheReasonIsSaidInTheFrontEndsWords) {
  DeviceWords words;
  // Only this text is replaced; the other cases show that the remaining words keep their English
  // defaults.
  words.inMemory = "aucun : en mémoire";
  const struct {
    platform::NoDevice none;
    // The word is what the record keeps, whatever the language, and the line is what a front end
    // shows. NoSysfs and NoFolder keep different words but read the same.
    const char* word;
    const char* line;
  } cases[] = {
      {platform::NoDevice::InMemory, NO_DEVICE_IN_MEMORY, "aucun : en mémoire"},
      {platform::NoDevice::Network, NO_DEVICE_NETWORK, "none: a network file system"},
      {platform::NoDevice::Fuse, NO_DEVICE_FUSE, "none: a FUSE file system"},
      {platform::NoDevice::NoBlockDevice, NO_DEVICE_NO_BLOCK_DEVICE,
       "none: this file system has no block device"},
      {platform::NoDevice::NoSysfs, NO_DEVICE_NO_SYSFS, "unknown: the system does not say"},
      {platform::NoDevice::NoFolder, NO_DEVICE_UNREADABLE, "unknown: the system does not say"},
  };
  for (const auto& c : cases) {
    platform::DriveDevices facts;
    facts.none = c.none;
    const DriveDevice device = DriveDeviceOf(facts, true);
    EXPECT_EQ(device.none, c.word);
    EXPECT_EQ(DeviceLine(device, words), c.line) << c.word;
    // Without a disk there is no model to list, so the short form gives the same reason as the
    // full line.
    EXPECT_EQ(DeviceModels(device, words), c.line) << c.word;
  }
  EXPECT_EQ(DeviceLine(DriveDevice{}), "");  // nobody looked
}

}  // namespace
}  // namespace vqx::bench
