/*
 * Opens files and moves whole blocks through their descriptors. Both open functions share one
 * path, which either creates a new file or checks an existing one before handing it out. The two
 * transfer loops turn partial reads and writes into full success or a failure explained by errno.
 */
#include "platform/linux/posix_open.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vqx::platform::linux_detail {

int OpenForBenchmark(const std::string& path, OpenMode mode, IoMode io) {
  return OpenAtForBenchmark(AT_FDCWD, path, mode, io);
}

int OpenAtForBenchmark(int dirFd, const std::string& name, OpenMode mode, IoMode io) {
  const int direct = io == IoMode::Direct ? O_DIRECT : 0;
  // O_EXCL fails if the name exists, so a success is a new regular file and needs no fstat.
  if (mode == OpenMode::CreateNew) {
    return openat(dirFd, name.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | direct, 0600);
  }
  // O_NONBLOCK keeps a FIFO or a device from blocking the open; it is cleared
  // once the descriptor is known to be a regular file.
  const int fd =
      openat(dirFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | direct);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    // Set after close, which could change errno; a failed fstat is reported this way too.
    errno = EINVAL;
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

bool ReadFully(int fd, void* buffer, std::size_t bytes, int64_t offset) {
  auto* at = static_cast<char*>(buffer);
  while (bytes > 0) {
    const ssize_t n = offset < 0 ? read(fd, at, bytes) : pread(fd, at, bytes, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENODATA;  // the end of the file before the block was full
    if (n <= 0) return false;
    at += n;
    bytes -= static_cast<std::size_t>(n);
    // If 4096 bytes are wanted at 8192 and 1000 arrive, the next round asks for 3096 at 9192.
    if (offset >= 0) offset += n;
  }
  return true;
}

bool WriteFully(int fd, const void* buffer, std::size_t bytes, int64_t offset) {
  const auto* at = static_cast<const char*>(buffer);
  while (bytes > 0) {
    const ssize_t n = offset < 0 ? write(fd, at, bytes) : pwrite(fd, at, bytes, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    at += n;
    bytes -= static_cast<std::size_t>(n);
    if (offset >= 0) offset += n;
  }
  return true;
}

}  // namespace vqx::platform::linux_detail
