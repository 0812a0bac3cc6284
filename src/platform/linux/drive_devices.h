#pragma once
// The devices behind a file system, read from a sysfs tree and a udev
// property source that a test can make up.

#include <optional>
#include <vector>

#include "platform/drive_devices.h"
#include "platform/linux/block_devices.h"
#include "platform/linux/mountinfo.h"
#include "platform/linux/udev_properties.h"

namespace vqx::platform::linux_detail {

// The layers and disks below `devices` (the file system's own block devices)
// of the file system `mount` mounts (null: the folder's mount was not found).
// Partitions lead to their disk, device-mapper and md devices to the members
// in their slaves/ folder, down to devices with none.
DriveDevices ReadDriveDevices(const MountEntry* mount, const std::vector<DeviceNumber>& devices,
                              const SysfsTree& tree, UdevPropertySource& udev);

// One device without slaves, as udev and the sysfs folder `folder` describe it.
DiskFacts ReadDisk(const std::string& folder, const SysfsTree& tree, UdevPropertySource& udev);

}  // namespace vqx::platform::linux_detail
