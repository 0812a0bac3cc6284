#include "platform/linux/direct_io.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/linux/posix_open.h"

namespace vqx::platform::linux_detail {
namespace {

// An unnamed file in the folder where the file system has them; else a named
// one, unlinked at once, so that no probe outlives this call. The named one is
// unlinked whenever the open may have made it: a file system that refuses
// O_DIRECT does so only after the create (do_dentry_open), and the failed open
// would otherwise leave the probe, and with it the run's folder, behind.
int OpenProbe(int folderFd, int* error) {
  int fd = openat(folderFd, ".", O_TMPFILE | O_RDWR | O_DIRECT | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  const int refused = errno;
  // A folder removed while held open refuses O_TMPFILE with EPERM, which
  // would blame the user's rights: say that it is gone.
  struct stat folder {};
  if (fstat(folderFd, &folder) == 0 && folder.st_nlink == 0) {
    *error = ENOENT;
    return -1;
  }
  if (refused != EOPNOTSUPP && refused != EISDIR && refused != ENOENT) {
    *error = refused;
    return -1;
  }
  const std::string name = ".vqx-direct-" + std::to_string(getpid());
  fd = OpenAtForBenchmark(folderFd, name, OpenMode::CreateNew, IoMode::Direct);
  *error = fd < 0 ? errno : 0;
  if (*error != EEXIST) unlinkat(folderFd, name.c_str(), 0);
  return fd;
}

bool InMemory(int folderFd) {
  struct statfs fs {};
  if (fstatfs(folderFd, &fs) != 0) return false;
  return fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
}

}  // namespace

Status CheckDirectIo(int folderFd, uint32_t transferBytes, DirectIoFacts& facts) {
  facts = DirectIoFacts();
  // tmpfs takes O_DIRECT on newer kernels and serves it from memory all the
  // same: there is no drive behind it to measure.
  if (InMemory(folderFd)) {
    facts.inMemory = true;
    return Status::FromErrno(EINVAL);
  }
  int error = 0;
  const int fd = OpenProbe(folderFd, &error);
  if (fd < 0) return Status::FromErrno(error);
#ifdef STATX_DIOALIGN
  struct statx sx {};
  if (statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &sx) == 0 && (sx.stx_mask & STATX_DIOALIGN) &&
      sx.stx_dio_offset_align != 0) {
    facts.offsetAlign = sx.stx_dio_offset_align;
    const auto page = static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
    if (transferBytes % sx.stx_dio_offset_align != 0 || sx.stx_dio_mem_align > page) {
      close(fd);
      facts.misaligned = true;  // the drive's blocks are larger than the test's transfers
      return Status::FromErrno(EINVAL);
    }
  }
#endif
  void* block =
      mmap(nullptr, transferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) {
    const int failed = errno;
    close(fd);
    return Status::FromErrno(failed);
  }
  std::memset(block, 0x5A, transferBytes);
  // Some file systems take the open and refuse only the first transfer.
  const bool moved =
      WriteFully(fd, block, transferBytes, 0) && ReadFully(fd, block, transferBytes, 0);
  const int failed = moved ? 0 : errno;
  munmap(block, transferBytes);
  close(fd);
  return moved ? Status() : Status::FromErrno(failed);
}

}  // namespace vqx::platform::linux_detail
