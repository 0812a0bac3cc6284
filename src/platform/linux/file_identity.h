#pragma once
// The identity of a file system and of a file, as the run checks them.

#include <sys/stat.h>

#include <optional>

#include "platform/drive_table.h"

namespace vqx::platform::linux_detail {

FileSystemId IdOfStatx(const struct statx& sx);
// The file system of an open descriptor (statx with AT_EMPTY_PATH).
std::optional<FileSystemId> FileSystemOfFd(int fd);

// Device and inode of a file: two names lead to the same file exactly when they match.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
inline FileIdentity IdentityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

}  // namespace vqx::platform::linux_detail
