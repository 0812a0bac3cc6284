#pragma once
// The entries of one folder, in an order that is the same on every machine.
// Linux returns folder entries in the file system's own order (hash order on
// ext4), so command ids and menus built from a listing are sorted first.

#include <string>
#include <vector>

namespace vqx::platform {

struct FolderEntry {
  std::string name;          // the entry's name, no path
  bool isDirectory = false;  // a folder (a symlink counts as what it points to)
};

// The entries of `folder` without "." and "..", sorted by name in byte order.
// A missing or unreadable folder gives an empty list.
std::vector<FolderEntry> ListFolder(const std::string& folder);

// Whether `path` names a regular file (after symlinks) that this user may open
// for reading.
bool IsReadableFile(const std::string& path);

// Whether `path` names a folder (after symlinks).
bool IsFolder(const std::string& path);

}  // namespace vqx::platform
