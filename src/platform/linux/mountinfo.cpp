/*
 * Builds the drive table from the text of mountinfo. The text is split into lines and fields, and
 * each well-formed line becomes a MountEntry. BuildDriveTable then drops covered mounts, moves the
 * root to the front, filters by class and device number, and gives letters to what remains.
 * Questions to the live system go through the caller's probes, and each probe function may be left
 * unset.
 */
#include "platform/linux/mountinfo.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace vqx::platform::linux_detail {
namespace {

// Compares whole items between commas, so "ro" is not found inside "errors=remount-ro".
bool HasOption(std::string_view options, std::string_view wanted) {
  std::size_t at = 0;
  while (at <= options.size()) {
    std::size_t comma = options.find(',', at);
    if (comma == std::string_view::npos) comma = options.size();
    if (options.substr(at, comma - at) == wanted) return true;
    at = comma + 1;
  }
  return false;
}

// Needs digits on both sides of the colon. When the second number is bad, `major` has already been
// written, so the caller must use neither after a false.
bool ParseDevice(std::string_view text, unsigned& major, unsigned& minor) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return false;
  auto number = [](std::string_view digits, unsigned& out) {
    unsigned long value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<unsigned long>(c - '0');
      if (value > 0xFFFFFFFFul) return false;
    }
    out = static_cast<unsigned>(value);
    return true;
  };
  return number(text.substr(0, colon), major) && number(text.substr(colon + 1), minor);
}

bool ParseNumber(std::string_view digits, uint64_t& out) {
  // The largest number of 19 digits is below 2^64, so the loop needs no overflow check; longer
  // input is refused even where its value would fit.
  if (digits.empty() || digits.size() > 19) return false;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  out = value;
  return true;
}

bool Among(std::string_view value, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

// Folders of the kernel's own trees: nothing mounted there holds user files.
bool UnderPseudoTree(const std::string& mountPoint) {
  for (std::string_view tree : {"/proc", "/sys"}) {
    // The prefix must be followed by the end or a slash: "/proc" and "/proc/bus" match, "/process"
    // does not.
    if (mountPoint.compare(0, tree.size(), tree) == 0 &&
        (mountPoint.size() == tree.size() || mountPoint[tree.size()] == '/')) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The views point into `text`, which must outlive them. A final '\n' adds no empty line, but empty
// lines in between are kept.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::vector<std::string_view> SplitBlanks(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ') ++at;
    // Trailing blanks bring both positions to the end of the line, which leaves no field to add.
    if (at > start) fields.push_back(line.substr(start, at - start));
  }
  return fields;
}

// For "\040" the value is 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal digits
// after it, or with a value above 255 such as "\777", stays as it stands.
std::string UnescapeMountField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        const int value = (digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0');
        if (value <= 0xFF) {
          out.push_back(static_cast<char>(value));
          // Skips the three digits; the loop's own step skips the backslash.
          i += 3;
          continue;
        }
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> entries;
  for (const std::string_view line : SplitLines(text)) {
    const std::vector<std::string_view> f = SplitBlanks(line);
    // id parent maj:min root mountpoint options [optional...] - fstype source superoptions
    const auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
    // The number of optional fields varies, so the dash is searched for: six fields must precede
    // it and three follow. Without a dash the last difference is 0, and the line is dropped before
    // dash[1] is read.
    if (f.size() < 10 || dash - f.begin() < 6 || f.end() - dash < 4) continue;
    MountEntry entry;
    if (!ParseDevice(f[2], entry.major, entry.minor)) continue;
    if (!ParseNumber(f[0], entry.mountId)) continue;
    entry.root = UnescapeMountField(f[3]);
    entry.mountPoint = UnescapeMountField(f[4]);
    entry.mountOptions = std::string(f[5]);
    entry.fsType = std::string(dash[1]);
    entry.source = UnescapeMountField(dash[2]);
    entry.superOptions = std::string(dash[3]);
    // Either list may carry it: a single mount can be read-only while its file system is writable.
    entry.readOnly = HasOption(entry.mountOptions, "ro") || HasOption(entry.superOptions, "ro");
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The order of the tests decides: a squashfs from /dev/sr0 is refused by its type before its
// source is looked at. A type in none of the lists ends as Fixed.
std::optional<DriveType> ClassifyMount(const MountEntry& e) {
  const std::string_view fs = e.fsType;
  if (Among(fs, {"proc",        "sysfs",    "cgroup",      "cgroup2",         "devpts",
                 "mqueue",      "debugfs",  "tracefs",     "securityfs",      "pstore",
                 "bpf",         "configfs", "fusectl",     "hugetlbfs",       "autofs",
                 "binfmt_misc", "efivarfs", "nsfs",        "rpc_pipefs",      "devtmpfs",
                 "selinuxfs",   "squashfs", "fuse.portal", "fuse.gvfsd-fuse", "fuse.lxcfs"})) {
    return std::nullopt;
  }
  // The source counts too, so a disc in an optical drive is recognised whatever file system it
  // holds.
  if (Among(fs, {"iso9660", "udf"}) || e.source.compare(0, 7, "/dev/sr") == 0) {
    return DriveType::Optical;
  }
  if (Among(fs, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p", "virtiofs",
                 "ceph", "glusterfs", "fuse.glusterfs", "afs", "davfs", "fuse.rclone"})) {
    return DriveType::Remote;
  }
  if (Among(fs, {"tmpfs", "ramfs"})) return DriveType::RamDisk;
  return DriveType::Fixed;
}

std::vector<Drive> BuildDriveTable(std::string_view mountinfo, const DriveProbes& probes) {
  std::vector<MountEntry> entries = ParseMountInfo(mountinfo);
  // A mount that a later one covers at the same folder cannot be reached.
  std::vector<MountEntry> visible;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const bool covered = std::any_of(
        entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries.end(),
        [&](const MountEntry& later) { return later.mountPoint == entries[i].mountPoint; });
    // Only later entries are compared, so moving this one out disturbs no comparison still to
    // come.
    if (!covered) visible.push_back(std::move(entries[i]));
  }
  entries = std::move(visible);
  // The root file system is drive C, as the system drive is elsewhere.
  std::stable_partition(entries.begin(), entries.end(),
                        [](const MountEntry& e) { return e.mountPoint == "/"; });

  std::vector<Drive> drives;
  std::set<std::pair<unsigned, unsigned>> seen;
  char letter = 'C';
  for (const MountEntry& e : entries) {
    if (letter > 'Z') break;
    if (UnderPseudoTree(e.mountPoint)) continue;
    const std::optional<DriveType> type = ClassifyMount(e);
    if (!type) continue;
    // Comes after the filters so that a skipped mount does not claim the device number. The first
    // mount of a device wins, and with the root in front that is "/" even when the listing names
    // another mount of its device earlier.
    if (!seen.insert({e.major, e.minor}).second) continue;  // bind mount or second mount

    Drive drive;
    drive.letter = letter++;
    drive.mountPoint = e.mountPoint;
    drive.device = e.source;
    drive.fsType = e.fsType;
    drive.type = *type;
    // Major 0 marks file systems without a block device number of their own, so there is nothing
    // to ask the probe about.
    if (*type == DriveType::Fixed && e.major != 0 && probes.isRemovable &&
        probes.isRemovable(e.major, e.minor)) {
      drive.type = DriveType::Removable;
    }
    if (!e.readOnly && probes.canWrite && probes.canWrite(e.mountPoint)) {
      drive.testLocation = e.mountPoint;
    } else if (probes.canWrite && probes.deviceOf) {
      // Also reached for a read-only mount, whose device may be mounted writable elsewhere. A
      // folder counts only when it lies on this very device: one on 8:2 never serves the drive of
      // 8:1.
      for (const std::string& folder : probes.fallbackFolders) {
        if (folder.empty() || folder[0] != '/') continue;
        const auto device = probes.deviceOf(folder);
        if (device && device->first == e.major && device->second == e.minor &&
            probes.canWrite(folder)) {
          drive.testLocation = folder;
          break;
        }
      }
    }
    // A drive without a writable folder is still listed, with an empty test location.
    if (!drive.testLocation.empty()) {
      if (probes.fileSystemOf) {
        if (auto id = probes.fileSystemOf(drive.testLocation)) drive.testLocationId = *id;
      }
      // Without statx's mount id the listing's own stands for the mount root.
      if (drive.testLocationId.mountId == 0 && drive.testLocation == e.mountPoint) {
        // Only for the mount root: a fallback folder may be reached through another mount of the
        // same device, which has a different id.
        drive.testLocationId.mountId = e.mountId;
      }
    }
    drives.push_back(std::move(drive));
  }
  return drives;
}

}  // namespace vqx::platform::linux_detail
