/*
 * Finds out which devices a folder's file system rests on by walking sysfs downwards, with udev's
 * properties filling in the details. ReadDriveDevices starts from the file system's own device
 * numbers and works through a queue: partitions and stacked devices become layers and queue what
 * lies beneath them, and a device with neither goes to ReadDisk as a disk. When no device number
 * leads to a sysfs folder, WhyNone picks the reason instead. SystemReader runs the same walk on
 * the live system, while the functions below it take the tree and the udev source as arguments.
 */
#include "platform/linux/drive_devices.h"

#include <sys/stat.h>

#include <deque>
#include <set>

#include "platform/linux/small_file.h"

namespace vqx::platform::linux_detail {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Strips blanks at both ends; NUL counts as one, so padded values shrink too, and a text of blanks
// alone becomes "".
std::string Trimmed(std::string text) {
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\0'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

// A one-line attribute of sysfs, trimmed; "" when there is none.
std::string Attribute(const std::string& folder, const std::string& name) {
  return Trimmed(ReadSmallFile(folder + "/" + name));
}

std::optional<uint64_t> NumberAttribute(const std::string& folder, const std::string& name) {
  const std::string text = Attribute(folder, name);
  // Nineteen digits reach at most 9,999,999,999,999,999,999, which is below 2^64, so the loop
  // cannot overflow; a twentieth digit could.
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

std::string Property(const UdevProperties& udev, const std::string& name) {
  const auto found = udev.find(name);
  return found == udev.end() ? "" : Trimmed(found->second);
}

// udev's encoded form keeps the blanks that the plain one turns into '_'.
std::string EncodedProperty(const UdevProperties& udev, const std::string& name) {
  const std::string encoded = Property(udev, name + "_ENC");
  // Trimmed again after decoding, because padding blanks are still escape sequences when Property
  // trims the raw value.
  return encoded.empty() ? Property(udev, name) : Trimmed(DecodeUdevValue(encoded));
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Parent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// A text shorter than the prefix compares unequal, so no length check is needed.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The scheduler in brackets of "none [mq-deadline] kyber"; a device with a
// single choice lists it without brackets.
std::string SchedulerIn(const std::string& text) {
  const std::size_t open = text.find('[');
  // With no '[' the search starts at npos and finds nothing, so both tests below fail together. In
  // "none [mq-deadline] kyber" open is 5 and close is 17, which leaves the 11 characters between
  // them.
  const std::size_t close = text.find(']', open);
  if (open != std::string::npos && close != std::string::npos) {
    return text.substr(open + 1, close - open - 1);
  }
  // Several names without brackets do not tell which one is active, so the answer is "".
  return text.find(' ') == std::string::npos ? text : "";
}

// An ATA device's link is serial when its ataN folder has a SATA link speed.
bool OnSerialAtaLink(const std::string& root, const std::string& sysfsPath) {
  std::size_t at = sysfsPath.find("/ata");
  while (at != std::string::npos) {
    std::size_t end = at + 4;
    while (end < sysfsPath.size() && sysfsPath[end] >= '0' && sysfsPath[end] <= '9') ++end;
    // Digits must follow, and then a slash or the end, so a folder such as "/ata_link" is passed
    // over and the search goes on. The first real ataN folder decides the answer.
    if (end > at + 4 && (end == sysfsPath.size() || sysfsPath[end] == '/')) {
      const std::string number = sysfsPath.substr(at + 4, end - at - 4);
      const std::string link = "link" + number;
      // For a path through ".../ata3/host2" this looks for
      // ".../ata3/link3/ata_link/link3/sata_spd" below the root.
      return Exists(root + sysfsPath.substr(0, end) + "/" + link + "/ata_link/" + link +
                    "/sata_spd");
    }
    at = sysfsPath.find("/ata", at + 1);
  }
  return false;
}

// `sysfsPath`: the device's folder below the tree's `root`.
Transport TransportOf(const std::string& name, const std::string& root,
                      const std::string& sysfsPath, const UdevProperties& udev) {
  const std::string bus = Property(udev, "ID_BUS");
  // The order of these tests matters, since one path can match several. A USB disk also sits below
  // a host and a target, as do libata disks, so USB and ATA come before SCSI; a SCSI disk on a
  // virtio controller is likewise reported as Virtio.
  if (StartsWith(name, "loop")) return Transport::Loop;
  if (StartsWith(name, "zram") || StartsWith(name, "ram") || StartsWith(name, "pmem")) {
    return Transport::Memory;
  }
  if (StartsWith(name, "nbd") || StartsWith(name, "rbd")) return Transport::Network;
  if (Contains(sysfsPath, "/usb") || bus == "usb") return Transport::Usb;
  if (StartsWith(name, "nvme") || Contains(sysfsPath, "/nvme")) return Transport::Nvme;
  if (StartsWith(name, "mmcblk") || Contains(sysfsPath, "/mmc_host/")) return Transport::Mmc;
  if (Contains(sysfsPath, "/virtio")) return Transport::Virtio;
  if (Contains(sysfsPath, "/ata") || bus == "ata") {
    // Either source is enough: udev's property, or the link speed in sysfs when udev has no such
    // property.
    return Property(udev, "ID_ATA_SATA") == "1" || OnSerialAtaLink(root, sysfsPath) ? Transport::Sata
                                                                              : Transport::Ata;
  }
  if (bus == "scsi" || (Contains(sysfsPath, "/host") && Contains(sysfsPath, "/target"))) {
    return Transport::Scsi;
  }
  return Transport::Unknown;
}

// A device-mapper device goes by its mapped name: dm-0 with the dm/name "vg-root" gives
// /dev/mapper/vg-root, while sda, which has no dm folder, gives /dev/sda.
std::string DevicePath(const std::string& folder, const std::string& name) {
  const std::string mapped = Attribute(folder, "dm/name");
  return mapped.empty() ? "/dev/" + name : "/dev/mapper/" + mapped;
}

// What a device-mapper or md device with slaves is, by its uuid or level.
DeviceLayer LayerOf(const std::string& folder, const std::string& name) {
  DeviceLayer layer{name, DevicePath(folder, name), "", ""};
  const std::string uuid = Attribute(folder, "dm/uuid");
  const std::string level = Attribute(folder, "md/level");
  // The narrower prefix has to come first, as a "CRYPT-LUKS2-" uuid also starts with "CRYPT-". The
  // test for a bare dm folder follows all the uuid tests, because every device-mapper device has
  // that folder.
  if (StartsWith(uuid, "CRYPT-LUKS")) {
    layer.kind = "LUKS";
  } else if (StartsWith(uuid, "CRYPT-")) {
    layer.kind = "crypt";
  } else if (StartsWith(uuid, "LVM-")) {
    layer.kind = "LVM";
  } else if (StartsWith(uuid, "mpath-")) {
    layer.kind = "multipath";
  } else if (StartsWith(uuid, "part")) {
    layer.kind = "partition";
  } else if (Exists(folder + "/dm")) {
    layer.kind = "device-mapper";
  } else if (!level.empty() || Exists(folder + "/md")) {
    layer.kind = "md";
    layer.detail = level;
  } else {
    layer.kind = "stacked";
  }
  return layer;
}

NoDevice WhyNone(const MountEntry& mount, const SysfsTree& tree) {
  const std::string& fs = mount.fsType;
  if (fs == "tmpfs" || fs == "ramfs") return NoDevice::InMemory;
  if (ClassifyMount(mount) == DriveType::Remote) return NoDevice::Network;
  // fuseblk is the FUSE type mounted from a block device, so it falls through to the device
  // reasons below.
  if (StartsWith(fs, "fuse") && fs != "fuseblk") return NoDevice::Fuse;
  // Without this folder no device number can be looked up at all, which is a different answer from
  // a file system that has no block device.
  if (!Exists(tree.root + "/dev/block")) return NoDevice::NoSysfs;
  return NoDevice::NoBlockDevice;
}

// No stack of block devices is this deep; a bound keeps a looping tree finite.
constexpr std::size_t MOST_DEVICES = 64;

}  // namespace

DiskFacts ReadDisk(const std::string& folder, const SysfsTree& tree, UdevPropertySource& udev) {
  DiskFacts disk;
  disk.name = BaseName(folder);
  disk.path = DevicePath(folder, disk.name);
  const std::optional<DeviceNumber> number = DeviceNumberIn(folder);
  // Without a device number the properties stay empty, and each field below falls back to sysfs.
  const UdevProperties properties = number ? udev.PropertiesOf(*number) : UdevProperties{};
  const std::string device = folder + "/device";
  // Cuts the tree's root off the front, so that a root /sys turns /sys/devices/x into /devices/x
  // and the root's own name cannot sway the transport tests. The min keeps substr from throwing
  // when the folder is shorter than the root.
  const std::string sysfsPath = folder.substr(std::min(folder.size(), tree.root.size()));
  disk.transport = TransportOf(disk.name, tree.root, sysfsPath, properties);

  disk.model = EncodedProperty(properties, "ID_MODEL");
  if (disk.model.empty()) disk.model = Attribute(device, "model");
  // MMC cards give their product name in "name"; on other transports that attribute is not taken
  // for a model.
  if (disk.model.empty() && disk.transport == Transport::Mmc) disk.model = Attribute(device, "name");
  disk.vendor = EncodedProperty(properties, "ID_VENDOR");
  if (disk.vendor.empty() && Exists(device + "/model")) {
    // SCSI's vendor field; SATA disks behind libata all say "ATA" there.
    const std::string vendor = Attribute(device, "vendor");
    // A value starting with 0x is a numeric id, not a vendor's name.
    if (vendor != "ATA" && !StartsWith(vendor, "0x")) disk.vendor = vendor;
  }
  disk.revision = Property(properties, "ID_REVISION");
  // NVMe, SCSI and MMC each name this attribute differently; the first one with text wins.
  for (const char* name : {"firmware_rev", "rev", "fwrev"}) {
    if (disk.revision.empty()) disk.revision = Attribute(device, name);
  }
  disk.serial = Property(properties, "ID_SERIAL_SHORT");
  if (disk.serial.empty()) disk.serial = Attribute(device, "serial");
  // Virtio disks have their serial in the block device's own folder rather than under device/.
  if (disk.serial.empty()) disk.serial = Attribute(folder, "serial");

  const std::string rotational = Attribute(folder, "queue/rotational");
  // Any other text, including a missing attribute, leaves the field as DiskFacts starts it.
  if (rotational == "0" || rotational == "1") disk.rotational = rotational == "1";
  disk.logicalBlockBytes =
      static_cast<uint32_t>(NumberAttribute(folder, "queue/logical_block_size").value_or(0));
  disk.physicalBlockBytes =
      static_cast<uint32_t>(NumberAttribute(folder, "queue/physical_block_size").value_or(0));
  // "size" counts 512-byte sectors whatever the logical block size.
  disk.sizeBytes = NumberAttribute(folder, "size").value_or(0) * 512;
  disk.scheduler = SchedulerIn(Attribute(folder, "queue/scheduler"));
  return disk;
}

DriveDevices ReadDriveDevices(const MountEntry* mount, const std::vector<DeviceNumber>& devices,
                              const SysfsTree& tree, UdevPropertySource& udev) {
  DriveDevices found;
  if (mount == nullptr) {
    found.none = NoDevice::NoFolder;
    return found;
  }
  found.fsType = mount->fsType;
  std::deque<std::string> pending;
  for (const DeviceNumber& device : devices) {
    const std::string folder = BlockDeviceFolder(tree, device);
    // A device number without a sysfs folder is skipped; WhyNone is asked only when this happens
    // to all of them.
    if (folder.empty()) continue;
    pending.push_back(folder);
    found.blockDevices.push_back(DevicePath(folder, BaseName(folder)));
  }
  if (pending.empty()) {
    found.none = WhyNone(*mount, tree);
    return found;
  }
  found.none = NoDevice::None;
  std::set<std::string> seen;
  // Breadth first: for LVM on a partition, dm-0 becomes a layer and queues sda2, sda2 becomes a
  // layer and queues sda, and sda ends up in disks.
  while (!pending.empty() && seen.size() < MOST_DEVICES) {
    const std::string folder = pending.front();
    pending.pop_front();
    const std::string name = BaseName(folder);
    // A disk can be reached twice, for example through two partitions in one array, and is
    // reported once. An empty folder, from a link that did not resolve, is dropped here too.
    if (folder.empty() || !seen.insert(name).second) continue;
    if (Exists(folder + "/partition")) {
      found.layers.push_back({name, DevicePath(folder, name), "partition", ""});
      pending.push_back(Parent(folder));  // the disk's folder holds its partitions'
      continue;
    }
    const std::vector<std::string> slaves = EntriesOf(folder + "/slaves");
    if (!slaves.empty()) {
      found.layers.push_back(LayerOf(folder, name));
      for (const std::string& slave : slaves) {
        // The entries in slaves/ are symlinks. They must be resolved first, because Parent of the
        // unresolved path would be the slaves folder and not the partition's disk.
        pending.push_back(RealPath(folder + "/slaves/" + slave));
      }
      continue;
    }
    found.disks.push_back(ReadDisk(folder, tree, udev));
  }
  return found;
}

}  // namespace vqx::platform::linux_detail

namespace vqx::platform {
namespace {

class SystemReader final : public DriveDeviceReader {
 public:
  DriveDevices DevicesOf(const std::string& folder) override {
    const linux_detail::SysfsTree tree = linux_detail::SystemSysfs();
    const linux_detail::FolderFileSystem fs = linux_detail::FileSystemOfFolder(folder, tree);
    // The pointer reaches into the local `fs`, which has to outlive this call.
    return linux_detail::ReadDriveDevices(fs.mount ? &*fs.mount : nullptr, fs.devices, tree,
                                          linux_detail::LibudevProperties());
  }
};

}  // namespace

DriveDeviceReader& SystemDriveDevices() {
  // Built on the first call and shared by all callers.
  static SystemReader reader;
  return reader;
}

}  // namespace vqx::platform
