#include "platform/linux/direct_io.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>

#include "platform/linux/posix_open.h"

namespace vqx::platform::linux_detail {
namespace {

// An unnamed file in the folder where the file system has them; else a named
// one, unlinked at once, so that no probe outlives this call.
int OpenProbe(const std::string& folder, int* error) {
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_DIRECT | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT) {
    *error = errno;
    return -1;
  }
  const std::string name = folder + "/.vqx-direct-" + std::to_string(getpid());
  fd = OpenForBenchmark(name, OpenMode::CreateNew, IoMode::Direct);
  *error = fd < 0 ? errno : 0;
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

bool InMemory(const std::string& folder) {
  struct statfs fs {};
  if (statfs(folder.c_str(), &fs) != 0) return false;
  return fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
}

}  // namespace

Status CheckDirectIo(const std::string& folder, uint32_t transferBytes, DirectIoFacts& facts) {
  facts = DirectIoFacts();
  // tmpfs takes O_DIRECT on newer kernels and serves it from memory all the
  // same: there is no drive behind it to measure.
  if (InMemory(folder)) {
    facts.inMemory = true;
    return Status::FromErrno(EINVAL);
  }
  int error = 0;
  const int fd = OpenProbe(folder, &error);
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
