#pragma once
// The block devices that hold a folder's file system, found in sysfs. Most
// file systems report their block device as the folder's st_dev; btrfs gives
// every subvolume an anonymous device of its own (mountinfo says 0:44 where
// stat of a folder in it says 0:45), so btrfs is found through its mount's
// source and /sys/fs/btrfs/<uuid>/devices/, which names every device of a
// file system that spans several.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/drive_table.h"
#include "platform/linux/mountinfo.h"

namespace vqx::platform::linux_detail {

struct DeviceNumber {
  unsigned major = 0;
  unsigned minor = 0;
  bool operator==(const DeviceNumber&) const = default;
  auto operator<=>(const DeviceNumber&) const = default;
  std::string Text() const { return std::to_string(major) + ":" + std::to_string(minor); }
};

// The sysfs a reader looks at: "/sys" on the machine, a folder a test made.
struct SysfsTree {
  std::string root = "/sys";
  // The device number of a block special file (a mount's source such as
  // /dev/mapper/vg-root); nullopt when the path is no block device.
  std::function<std::optional<DeviceNumber>(const std::string& path)> deviceNodeOf;
};

// A path with its symbolic links resolved, "" when it does not exist.
std::string RealPath(const std::string& path);
// The names in a folder, sorted; none when it cannot be read.
std::vector<std::string> EntriesOf(const std::string& folder);

// The machine's own: /sys, and stat of the mount source.
SysfsTree SystemSysfs();

// True when sysfs knows major:minor as a block device (<root>/dev/block/M:m).
bool IsBlockDevice(const SysfsTree& tree, DeviceNumber device);

// <root>/dev/block/M:m with its links resolved ("<root>/devices/.../block/vda"),
// "" when sysfs does not know it.
std::string BlockDeviceFolder(const SysfsTree& tree, DeviceNumber device);

// "M:m" of a sysfs block device folder (its "dev" file).
std::optional<DeviceNumber> DeviceNumberIn(const std::string& folder);

// The kernel's name of a block device ("vda", "dm-0", "nvme0n1p2"), "" when unknown.
std::string BlockDeviceName(const SysfsTree& tree, DeviceNumber device);

// The mount that holds a folder: the one with statx's mount id when there is
// one (mountId != 0), else the deepest mount point above `realFolder` (the
// folder with its symbolic links resolved). Null when none.
const MountEntry* MountOfFolder(const std::vector<MountEntry>& mounts, uint64_t mountId,
                                const std::string& realFolder);

// The block devices of the file system mounted by `mount`, in device number
// order. `folderDevice` is st_dev of a folder in it. Empty when the file system
// has none (tmpfs, FUSE, NFS, overlay) or sysfs is not there.
std::vector<DeviceNumber> FileSystemDevices(const MountEntry& mount, DeviceNumber folderDevice,
                                            const SysfsTree& tree);

// The mount that holds a folder on this machine and its file system's block
// devices (statx, /proc/self/mountinfo, `tree`); no mount when the folder
// cannot be read.
struct FolderFileSystem {
  std::optional<MountEntry> mount;
  std::vector<DeviceNumber> devices;
};
FolderFileSystem FileSystemOfFolder(const std::string& folder, const SysfsTree& tree);

// The block devices under a folder on this machine.
std::vector<DeviceNumber> BlockDevicesOfFolder(const std::string& folder);
// The same for a file system as statx of an open folder names it (device and
// mount id), for a folder whose path may be too long to name it by.
std::vector<DeviceNumber> BlockDevicesOfFileSystem(const FileSystemId& fileSystem);

}  // namespace vqx::platform::linux_detail
