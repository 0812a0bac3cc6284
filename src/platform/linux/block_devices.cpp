/*
 * Finds the block devices under a folder by joining three sources: statx gives a device number and
 * perhaps a mount id, /proc/self/mountinfo gives the mount, and sysfs tells which numbers are
 * block devices. FileSystemOfFolder starts from a path and BlockDevicesOfFileSystem from numbers
 * already taken; both pick a mount with MountOfFolder and pass it to FileSystemDevices. Failed
 * lookups come back as empty results, so a caller cannot tell them from a file system without
 * devices.
 */
#include "platform/linux/block_devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>

#include "platform/linux/small_file.h"

namespace vqx::platform::linux_detail {
namespace {

// Accepts plain decimal digits, without sign or blanks. The limit of nine digits keeps the value
// at 999999999 or less, so the multiplication cannot wrap a 32-bit unsigned.
std::optional<unsigned> Number(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  unsigned value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// The devices that btrfs lists for the file system one of whose devices is `name`.
std::vector<DeviceNumber> BtrfsDevices(const SysfsTree& tree, const std::string& name) {
  const std::string base = tree.root + "/fs/btrfs";
  for (const std::string& uuid : EntriesOf(base)) {
    const std::string devices = base + "/" + uuid + "/devices";
    const std::vector<std::string> members = EntriesOf(devices);
    // Folders here that describe no file system, such as "features", have no devices list;
    // EntriesOf returns nothing for them and the search moves on.
    if (std::find(members.begin(), members.end(), name) == members.end()) continue;
    std::vector<DeviceNumber> found;
    for (const std::string& member : members) {
      // A member whose number sysfs cannot give is left out rather than guessed.
      if (auto number = DeviceNumberIn(devices + "/" + member)) found.push_back(*number);
    }
    return found;
  }
  return {};
}

}  // namespace

std::string RealPath(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, so it has to be released with
  // free once copied.
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return "";
  std::string resolved(real);
  free(real);
  return resolved;
}

std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

SysfsTree SystemSysfs() {
  SysfsTree tree;
  tree.deviceNodeOf = [](const std::string& path) -> std::optional<DeviceNumber> {
    struct stat st {};
    // Sources such as "tmpfs" or "server:/export" are not absolute paths; stat would look them up
    // in the working directory.
    if (path.empty() || path[0] != '/' || stat(path.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) {
      return std::nullopt;
    }
    // st_rdev is the device the node stands for, whereas st_dev would be the file system that
    // holds the node.
    return DeviceNumber{major(st.st_rdev), minor(st.st_rdev)};
  };
  return tree;
}

bool IsBlockDevice(const SysfsTree& tree, DeviceNumber device) {
  struct stat st {};
  return stat((tree.root + "/dev/block/" + device.Text()).c_str(), &st) == 0;
}

std::string BlockDeviceFolder(const SysfsTree& tree, DeviceNumber device) {
  return RealPath(tree.root + "/dev/block/" + device.Text());
}

std::optional<DeviceNumber> DeviceNumberIn(const std::string& folder) {
  std::string text = ReadSmallFile(folder + "/dev");
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  // "259:3" gives 259 and 3; "259:" is refused because Number rejects the empty part after the
  // colon.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const auto major = Number(std::string_view(text).substr(0, colon));
  const auto minor = Number(std::string_view(text).substr(colon + 1));
  if (!major || !minor) return std::nullopt;
  return DeviceNumber{*major, *minor};
}

std::string BlockDeviceName(const SysfsTree& tree, DeviceNumber device) {
  const std::string folder = BlockDeviceFolder(tree, device);
  // A folder ending in "/block/vda" gives "vda". An unknown device has an empty folder, so no
  // slash is found and the name is empty too.
  const std::size_t slash = folder.rfind('/');
  return slash == std::string::npos ? "" : folder.substr(slash + 1);
}

// The result points into `mounts`, so it is valid only while that vector lives unchanged. A mount
// id that is not in the list falls through to the search by path.
const MountEntry* MountOfFolder(const std::vector<MountEntry>& mounts, uint64_t mountId,
                                const std::string& realFolder) {
  if (mountId != 0) {
    for (const MountEntry& mount : mounts) {
      if (mount.mountId == mountId) return &mount;
    }
  }
  // Without a mount id: the deepest mount point above the folder, the last
  // listed of equals (a later mount covers an earlier one at the same folder).
  const MountEntry* best = nullptr;
  for (const MountEntry& mount : mounts) {
    const std::string& point = mount.mountPoint;
    // The character after the prefix must be a slash: for "/home/user", "/home" is above it but
    // "/ho" is not. The root has its own test because its slash is already part of the prefix.
    const bool above = point == "/" || realFolder == point ||
                       (realFolder.compare(0, point.size(), point) == 0 &&
                        realFolder.size() > point.size() && realFolder[point.size()] == '/');
    if (above && (best == nullptr || point.size() >= best->mountPoint.size())) best = &mount;
  }
  return best;
}

std::vector<DeviceNumber> FileSystemDevices(const MountEntry& mount, DeviceNumber folderDevice,
                                            const SysfsTree& tree) {
  const bool btrfs = mount.fsType == "btrfs";
  // Outside btrfs the folder's own number settles it when sysfs knows it. For btrfs that number is
  // anonymous, so the mount has to name a device.
  if (!btrfs && IsBlockDevice(tree, folderDevice)) return {folderDevice};
  std::optional<DeviceNumber> named;
  if (tree.deviceNodeOf) named = tree.deviceNodeOf(mount.source);
  // The mount's own number is the second choice, for a source that leads to no device node.
  if (!named && IsBlockDevice(tree, {mount.major, mount.minor})) {
    named = DeviceNumber{mount.major, mount.minor};
  }
  if (!named || !IsBlockDevice(tree, *named)) return {};
  if (btrfs) {
    // The btrfs list uses kernel names, so a source such as /dev/mapper/vg-root is first turned
    // into a number and then into a name like "dm-0". If no list contains that name, the one named
    // device is the answer.
    std::vector<DeviceNumber> all = BtrfsDevices(tree, BlockDeviceName(tree, *named));
    if (!all.empty()) {
      std::sort(all.begin(), all.end());
      return all;
    }
  }
  return {*named};
}

FolderFileSystem FileSystemOfFolder(const std::string& folder, const SysfsTree& tree) {
  FolderFileSystem found;
  struct statx sx {};
  if (statx(AT_FDCWD, folder.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_MNT_ID,
            &sx) != 0) {
    return found;
  }
  const DeviceNumber own{sx.stx_dev_major, sx.stx_dev_minor};
  const std::vector<MountEntry> mounts = ParseMountInfo(ReadSmallFile("/proc/self/mountinfo"));
  // The kernel sets the mask bit only when it filled in the mount id; 0 tells MountOfFolder to
  // search by path.
  const uint64_t mountId = (sx.stx_mask & STATX_MNT_ID) != 0 ? sx.stx_mnt_id : 0;
  const MountEntry* mount = MountOfFolder(mounts, mountId, RealPath(folder));
  if (mount == nullptr) {
    if (IsBlockDevice(tree, own)) found.devices = {own};
    return found;
  }
  found.mount = *mount;
  found.devices = FileSystemDevices(*mount, own, tree);
  return found;
}

std::vector<DeviceNumber> BlockDevicesOfFolder(const std::string& folder) {
  return FileSystemOfFolder(folder, SystemSysfs()).devices;
}

std::vector<DeviceNumber> BlockDevicesOfFileSystem(const FileSystemId& fileSystem) {
  if (fileSystem.device == 0) return {};
  // The upper 32 bits hold the major number and the lower 32 the minor: 0x0000000800000001 is 8:1.
  const DeviceNumber own{static_cast<unsigned>(fileSystem.device >> 32),
                         static_cast<unsigned>(fileSystem.device & 0xFFFFFFFFu)};
  const SysfsTree tree = SystemSysfs();
  // Without a path only the mount id names the mount.
  const std::vector<MountEntry> mounts = ParseMountInfo(ReadSmallFile("/proc/self/mountinfo"));
  const MountEntry* mount =
      fileSystem.mountId != 0 ? MountOfFolder(mounts, fileSystem.mountId, "") : nullptr;
  // The id is compared again because MountOfFolder, not finding it, can still return the mount at
  // "/" even for an empty folder.
  if (mount == nullptr || mount->mountId != fileSystem.mountId) {
    if (IsBlockDevice(tree, own)) return {own};
    return {};
  }
  return FileSystemDevices(*mount, own, tree);
}

}  // namespace vqx::platform::linux_detail
