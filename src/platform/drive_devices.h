#pragma once
// The devices behind a folder's file system: the block device it is mounted
// from, what lies between it and the hardware (partitions, device-mapper
// targets such as LUKS and LVM, md arrays) and the physical devices at the
// bottom, each as udev and sysfs describe it. Nothing here is guessed: a fact
// the system does not give stays empty.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vqx::platform {

// How a physical device is attached. Ata is a parallel or unknown ATA link,
// Sata one that the system says is serial.
enum class Transport { Unknown, Nvme, Sata, Ata, Scsi, Usb, Virtio, Mmc, Loop, Memory, Network };

// One block device between the file system and its disks.
struct DeviceLayer {
  std::string name;    // the kernel's name: "nvme0n1p2", "dm-1", "md0"
  std::string path;    // "/dev/nvme0n1p2", "/dev/mapper/vg-root", "/dev/md0"
  std::string kind;    // "partition", "LUKS", "crypt", "LVM", "multipath", "device-mapper", "md"
  std::string detail;  // the md level ("raid1"), else ""
};

// A device with no block device below it.
struct DiskFacts {
  std::string name;  // "nvme0n1", "sda", "vda", "loop0"
  std::string path;  // "/dev/nvme0n1"
  std::string model;
  std::string vendor;
  std::string revision;  // the firmware's
  std::string serial;    // read for the caller to drop: shown only when the user asks
  Transport transport = Transport::Unknown;
  std::optional<bool> rotational;
  uint32_t logicalBlockBytes = 0;  // 0: unknown
  uint32_t physicalBlockBytes = 0;
  uint64_t sizeBytes = 0;
  std::string scheduler;  // the I/O scheduler in use: "none", "mq-deadline"
};

// Why a folder has no devices to name.
enum class NoDevice {
  None,       // devices were found
  NoFolder,   // the folder or its mount could not be read
  InMemory,   // tmpfs, ramfs
  Network,    // NFS, SMB, 9p, ...
  Fuse,       // a FUSE file system other than fuseblk
  NoSysfs,    // /sys is not there (a container)
  NoBlockDevice,  // any other file system without one (overlay, ...)
};

struct DriveDevices {
  NoDevice none = NoDevice::NoFolder;
  std::string fsType;  // the folder's file system, when its mount was found
  // The file system's own block devices ("/dev/vda", "/dev/mapper/vg-root";
  // a btrfs may have several).
  std::vector<std::string> blockDevices;
  // The file system's own devices, top first, then each layer below, each once.
  std::vector<DeviceLayer> layers;
  std::vector<DiskFacts> disks;  // in the order they were reached
};

class DriveDeviceReader {
 public:
  virtual ~DriveDeviceReader() = default;
  virtual DriveDevices DevicesOf(const std::string& folder) = 0;
};

// /proc/self/mountinfo, /sys and udev's database (libudev).
DriveDeviceReader& SystemDriveDevices();

}  // namespace vqx::platform
