/*
 * Turns statx results into the identity used to tell file systems apart.
 */
#include "platform/linux/file_identity.h"

#include <fcntl.h>

namespace vqx::platform::linux_detail {

FileSystemId IdOfStatx(const struct statx& sx) {
  FileSystemId id;
  // Major in the upper half, minor in the lower: 8:1 becomes 0x800000001.
  id.device = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  // A kernel that does not report mount ids leaves the field's default.
  if ((sx.stx_mask & STATX_MNT_ID) != 0) id.mountId = sx.stx_mnt_id;
  return id;
}

std::optional<FileSystemId> FileSystemOfFd(int fd) {
  struct statx sx {};
  if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_MNT_ID, &sx) !=
      0) {
    return std::nullopt;
  }
  return IdOfStatx(sx);
}

}  // namespace vqx::platform::linux_detail
