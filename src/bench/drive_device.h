#pragma once
// Which device a drive is, as plain values that a run's result keeps (and a
// history may store): the file system's block device, what lies between it
// and the hardware, and each physical device's model, firmware, transport,
// rotation, sector sizes and capacity. Empty texts and zeros are facts the
// system did not give; nothing is guessed. The serial number is kept only
// when the user asked for it: results are shared in public.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "i18n/program_texts.h"
#include "platform/drive_devices.h"

namespace vqx::bench {

struct DiskIdentity {
  std::string device;  // "/dev/nvme0n1"
  std::string model;   // "" when the system does not say
  std::string vendor;
  std::string firmware;
  // "NVMe", "SATA", "ATA", "SCSI", "USB", "virtio", "MMC", "loop", "memory",
  // "network", or "" when unknown.
  std::string transport;
  std::optional<bool> rotational;  // the kernel's flag, absent when unknown
  uint32_t logicalSectorBytes = 0;
  uint32_t physicalSectorBytes = 0;
  uint64_t capacityBytes = 0;
  std::string scheduler;
  std::string serial;  // "" unless the user asked for it
  bool operator==(const DiskIdentity&) const = default;
};

// Why a drive names no device; the words are stable, for files and JSON.
inline constexpr const char* NO_DEVICE_IN_MEMORY = "in-memory";
inline constexpr const char* NO_DEVICE_NETWORK = "network";
inline constexpr const char* NO_DEVICE_FUSE = "fuse";
inline constexpr const char* NO_DEVICE_NO_BLOCK_DEVICE = "no-block-device";
inline constexpr const char* NO_DEVICE_NO_SYSFS = "no-sysfs";
inline constexpr const char* NO_DEVICE_UNREADABLE = "unreadable";

// A block device between the file system and its disks.
struct DeviceLayer {
  std::string kind;    // "partition", "LUKS", "crypt", "LVM", "multipath", "md raid1", ...
  std::string device;  // "/dev/mapper/vg0-data"
  bool operator==(const DeviceLayer&) const = default;
};

struct DriveDevice {
  bool looked = false;     // false: nobody asked (a run without a folder)
  std::string none;        // "" when devices were found, else one of NO_DEVICE_*
  std::string fileSystem;  // "ext4", "btrfs", "tmpfs"; "" when its mount was not found
  std::vector<std::string> blockDevices;  // the file system's own: "/dev/mapper/vg-root"
  // Between the file system and its disks, top first (the file system's own
  // device among them unless it is a whole disk).
  std::vector<DeviceLayer> layers;
  std::vector<DiskIdentity> disks;
  bool operator==(const DriveDevice&) const = default;
};

DriveDevice DriveDeviceOf(const platform::DriveDevices& facts, bool withSerial);

const char* TransportName(platform::Transport transport);

// The words of the device's summary, English unless a front end gives its language's.
struct DeviceWords {
  std::string modelUnknown = i18n::English(i18n::Text::kDeviceModelUnknown);
  std::string rotational = i18n::English(i18n::Text::kDeviceRotational);
  std::string nonRotational = i18n::English(i18n::Text::kDeviceNonRotational);
  std::string inMemory = i18n::English(i18n::Text::kDeviceInMemory);
  std::string network = i18n::English(i18n::Text::kDeviceNetwork);
  std::string fuse = i18n::English(i18n::Text::kDeviceFuse);
  std::string noBlockDevice = i18n::English(i18n::Text::kDeviceNoBlockDevice);
  std::string unknown = i18n::English(i18n::Text::kDeviceUnknown);
};

// "Samsung SSD 980 PRO 1TB (NVMe, non-rotational, 512/512 B sectors, 931.5 GB,
// firmware 5B2QGXA7)"; the serial last when it is kept.
std::string DiskSummary(const DiskIdentity& disk, const DeviceWords& words = {});
// The model, or the words' "model unknown".
std::string DiskModel(const DiskIdentity& disk, const DeviceWords& words = {});

// One line for the whole drive: "/dev/vda: model unknown (virtio, ...)", with
// the layers and each disk when there are several:
// "/dev/mapper/luks-5c1e (LUKS on LVM on md raid1) on /dev/vdb: ...; /dev/vdc: ...";
// the reason when there is no device; "" when nobody looked.
std::string DeviceLine(const DriveDevice& device, const DeviceWords& words = {});

// The models of the disks, "; " between them, or the reason there is none.
std::string DeviceModels(const DriveDevice& device, const DeviceWords& words = {});

}  // namespace vqx::bench
