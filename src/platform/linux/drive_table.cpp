/*
 * Produces the list of drives and finds the test folder that belongs to a drive letter. ListDrives
 * hands the text of /proc/self/mountinfo to BuildDriveTable, together with probes that put its
 * questions to the running system: file system identity, removability, write access and device
 * number. The locator calls ListDrives on each lookup, so it follows mounts that come and go, at
 * the price of rereading the table.
 */
#include "platform/drive_table.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "platform/linux/file_identity.h"
#include "platform/linux/mountinfo.h"
#include "platform/linux/small_file.h"

namespace vqx::platform {
namespace {

using linux_detail::DriveProbes;
using linux_detail::ReadSmallFile;

bool FlagFileIsOne(const std::string& path) {
  const std::string text = ReadSmallFile(path);
  return !text.empty() && text[0] == '1';
}

bool BlockDeviceIsRemovable(unsigned major, unsigned minor) {
  const std::string link = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  if (FlagFileIsOne(link + "/removable")) return true;
  // The link's own name, such as /sys/dev/block/8:17, shows neither the bus nor the parent disk.
  // The resolved path does: one ending in sdb/sdb1 leads to sdb/removable.
  char* real = realpath(link.c_str(), nullptr);
  if (real == nullptr) return false;
  const std::string device(real);
  free(real);
  if (device.find("/usb") != std::string::npos) return true;
  // A partition's flag lives on its whole disk, the folder above it.
  const std::size_t slash = device.rfind('/');
  return slash != std::string::npos && FlagFileIsOne(device.substr(0, slash) + "/removable");
}

// Creating an entry in a folder takes both write and search permission. access() judges by the
// real user id, not the effective one.
bool FolderIsWritable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         access(path.c_str(), W_OK | X_OK) == 0;
}

std::optional<std::pair<unsigned, unsigned>> DeviceOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::make_pair(static_cast<unsigned>(major(st.st_dev)),
                        static_cast<unsigned>(minor(st.st_dev)));
}

DriveProbes SystemProbes() {
  DriveProbes probes;
  probes.fileSystemOf = &FileSystemOf;
  probes.isRemovable = &BlockDeviceIsRemovable;
  probes.canWrite = &FolderIsWritable;
  probes.deviceOf = &DeviceOf;
  // An unset variable still adds an entry, an empty one, so HOME and TMPDIR keep their places
  // ahead of the two fixed folders.
  for (const char* name : {"HOME", "TMPDIR"}) {
    const char* value = getenv(name);
    probes.fallbackFolders.emplace_back(value != nullptr ? value : "");
  }
  probes.fallbackFolders.emplace_back("/tmp");
  probes.fallbackFolders.emplace_back("/var/tmp");
  return probes;
}

class MountDriveLocator final : public DriveLocator {
 public:
  std::optional<std::string> TestLocation(char letter) override {
    auto location = Locate(letter);
    if (!location) return std::nullopt;
    return location->folder;
  }
  std::optional<Location> Locate(char letter) override {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const Drive& drive : ListDrives()) {
      if (drive.letter == wanted) {
        // A drive that is listed without a test folder ends the search with the same answer as an
        // unknown letter.
        if (drive.testLocation.empty()) return std::nullopt;
        return Location{drive.testLocation, drive.testLocationId};
      }
    }
    return std::nullopt;
  }
};

}  // namespace

std::optional<FileSystemId> FileSystemOf(const std::string& path) {
  struct statx sx {};
  if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_MNT_ID, &sx) !=
      0) {
    return std::nullopt;
  }
  return linux_detail::IdOfStatx(sx);
}

std::vector<Drive> ListDrives() {
  return linux_detail::BuildDriveTable(ReadSmallFile("/proc/self/mountinfo"), SystemProbes());
}

DriveLocator& SystemDriveLocator() {
  static MountDriveLocator locator;
  return locator;
}

const char* DriveTypeName(DriveType type) {
  switch (type) {
    case DriveType::Removable:
      return "Removable";
    case DriveType::Fixed:
      return "Fixed";
    case DriveType::Remote:
      return "Network";
    case DriveType::RamDisk:
      return "RAM disk";
    case DriveType::Optical:
      return "Optical";
  }
  return "Unknown";
}

}  // namespace vqx::platform
