/*
 * Turns the platform's raw facts about a drive into plain values, and those values into text for
 * people. DriveDeviceOf makes the record once; the text functions work from that record alone, so
 * a stored one reads the same as a fresh one. DeviceLine builds on DiskSummary, which builds on
 * DiskModel, while DeviceModels gives the models alone and borrows DeviceLine's wording when there
 * is no disk to name. Facts that are empty, zero or absent are left out of the text, apart from a
 * missing model or physical sector size, which are shown as unknown.
 */
#include "bench/drive_device.h"

#include <cstdio>

namespace vqx::bench {
namespace {

std::string NoDeviceWord(platform::NoDevice none) {
  switch (none) {
    case platform::NoDevice::None:
      return "";
    case platform::NoDevice::InMemory:
      return NO_DEVICE_IN_MEMORY;
    case platform::NoDevice::Network:
      return NO_DEVICE_NETWORK;
    case platform::NoDevice::Fuse:
      return NO_DEVICE_FUSE;
    case platform::NoDevice::NoBlockDevice:
      return NO_DEVICE_NO_BLOCK_DEVICE;
    case platform::NoDevice::NoSysfs:
      return NO_DEVICE_NO_SYSFS;
    case platform::NoDevice::NoFolder:
      // Shares its word with the fallback below, which catches a value outside the enumerators.
      return NO_DEVICE_UNREADABLE;
  }
  return NO_DEVICE_UNREADABLE;
}

// Binary units, as the drive list gives capacities.
std::string CapacityText(uint64_t bytes) {
  char text[48];
  if (bytes >= (1ull << 30)) {
    // The shift drops to whole MiB before the division, which leaves one decimal:
    // 1,000,204,886,016 bytes become 953,869 MiB and then "931.5 GB".
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes >> 20) / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes >> 10) / 1024.0);
  }
  return text;
}

std::string Joined(const std::vector<std::string>& parts, const char* between) {
  std::string text;
  for (const std::string& part : parts) {
    // Tests the text built so far, not the position, so empty parts at the front leave no stray
    // separator.
    if (!text.empty()) text += between;
    text += part;
  }
  return text;
}

}  // namespace

// The empty name for Unknown is what makes DiskSummary leave the transport out.
const char* TransportName(platform::Transport transport) {
  switch (transport) {
    case platform::Transport::Unknown:
      return "";
    case platform::Transport::Nvme:
      return "NVMe";
    case platform::Transport::Sata:
      return "SATA";
    case platform::Transport::Ata:
      return "ATA";
    case platform::Transport::Scsi:
      return "SCSI";
    case platform::Transport::Usb:
      return "USB";
    case platform::Transport::Virtio:
      return "virtio";
    case platform::Transport::Mmc:
      return "MMC";
    case platform::Transport::Loop:
      return "loop";
    case platform::Transport::Memory:
      return "memory";
    case platform::Transport::Network:
      return "network";
  }
  return "";
}

DriveDevice DriveDeviceOf(const platform::DriveDevices& facts, bool withSerial) {
  DriveDevice device;
  device.looked = true;
  device.none = NoDeviceWord(facts.none);
  device.fileSystem = facts.fsType;
  device.blockDevices = facts.blockDevices;
  for (const platform::DeviceLayer& layer : facts.layers) {
    // Kind and detail become one text: "md" with "raid1" is kept as "md raid1", and a layer
    // without detail gets no trailing space.
    device.layers.push_back(
        {layer.detail.empty() ? layer.kind : layer.kind + " " + layer.detail, layer.path});
  }
  for (const platform::DiskFacts& disk : facts.disks) {
    DiskIdentity identity;
    identity.device = disk.path;
    identity.model = disk.model;
    identity.vendor = disk.vendor;
    identity.firmware = disk.revision;
    identity.transport = TransportName(disk.transport);
    identity.rotational = disk.rotational;
    identity.logicalSectorBytes = disk.logicalBlockBytes;
    identity.physicalSectorBytes = disk.physicalBlockBytes;
    identity.capacityBytes = disk.sizeBytes;
    identity.scheduler = disk.scheduler;
    // The only place the serial enters the record. Without the flag it stays empty, and
    // DiskSummary then has nothing to print.
    if (withSerial) identity.serial = disk.serial;
    device.disks.push_back(std::move(identity));
  }
  return device;
}

std::string DiskModel(const DiskIdentity& disk, const DeviceWords& words) {
  if (disk.model.empty()) return words.modelUnknown;
  // udev and SCSI give the maker apart; NVMe and ATA models often begin with it.
  if (disk.vendor.empty() || disk.model.compare(0, disk.vendor.size(), disk.vendor) == 0) {
    return disk.model;
  }
  return disk.vendor + " " + disk.model;
}

std::string DiskSummary(const DiskIdentity& disk, const DeviceWords& words) {
  std::vector<std::string> facts;
  if (!disk.transport.empty()) facts.push_back(disk.transport);
  // Tests the optional first and its value second: an unknown flag adds no word, while a known
  // false adds the non-rotational one.
  if (disk.rotational) facts.push_back(*disk.rotational ? words.rotational : words.nonRotational);
  // The logical size decides whether the pair appears at all. 512 with an unknown physical size
  // gives "512/? B"; a logical size of 0 drops both.
  if (disk.logicalSectorBytes != 0) {
    facts.push_back(std::to_string(disk.logicalSectorBytes) + "/" +
                    (disk.physicalSectorBytes != 0 ? std::to_string(disk.physicalSectorBytes)
                                                   : std::string("?")) +
                    " B");
  }
  if (disk.capacityBytes != 0) facts.push_back(CapacityText(disk.capacityBytes));
  if (!disk.firmware.empty()) facts.push_back("firmware " + disk.firmware);
  if (!disk.serial.empty()) facts.push_back("serial " + disk.serial);
  const std::string model = DiskModel(disk, words);
  return facts.empty() ? model : model + " (" + Joined(facts, ", ") + ")";
}

std::string DeviceModels(const DriveDevice& device, const DeviceWords& words) {
  if (!device.looked) return "";
  // DeviceLine returns a reason for both of these cases before it reaches its disks, so no full
  // summary can come back here.
  if (!device.none.empty() || device.disks.empty()) return DeviceLine(device, words);
  std::vector<std::string> models;
  for (const DiskIdentity& disk : device.disks) models.push_back(DiskModel(disk, words));
  return Joined(models, "; ");
}

std::string DeviceLine(const DriveDevice& device, const DeviceWords& words) {
  if (!device.looked) return "";
  // These compare the text, not the pointer, so a word read back from a file matches too.
  if (device.none == NO_DEVICE_IN_MEMORY) return words.inMemory;
  if (device.none == NO_DEVICE_NETWORK) return words.network;
  if (device.none == NO_DEVICE_FUSE) return words.fuse;
  if (device.none == NO_DEVICE_NO_BLOCK_DEVICE) return words.noBlockDevice;
  // Takes the remaining reasons, such as no-sysfs and unreadable, and also a record that gives no
  // reason yet lists no disk.
  if (!device.none.empty() || device.disks.empty()) return words.unknown;
  std::vector<std::string> disks;
  for (const DiskIdentity& disk : device.disks) {
    disks.push_back(disk.device + ": " + DiskSummary(disk, words));
  }
  if (device.layers.empty()) return Joined(disks, "; ");
  std::vector<std::string> kinds;
  for (const DeviceLayer& layer : device.layers) kinds.push_back(layer.kind);
  // Reads from the file system down to the hardware, as in "/dev/sda1 (partition) on /dev/sda:
  // ...". Only the kinds of the layers are shown, not their own device paths.
  return Joined(device.blockDevices, ", ") + " (" + Joined(kinds, " on ") + ") on " +
         Joined(disks, "; ");
}

}  // namespace vqx::bench
