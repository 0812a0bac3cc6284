#pragma once
// Opening files the way every service of this folder does: through the page
// cache unless direct I/O is asked for, close-on-exec, never following a symlink in the last component.

#include <cstdint>
#include <string>

#include "platform/file_service.h"

namespace vqx::platform::linux_detail {

// Returns a read-write descriptor, or -1 with errno set. OpenExisting refuses
// anything that is not a regular file (errno EINVAL), without blocking on it.
// IoMode::Direct adds O_DIRECT; a file system that refuses it fails with EINVAL.
int OpenForBenchmark(const std::string& path, OpenMode mode, IoMode io = IoMode::Cached);
// The same for `name` relative to the open folder `dirFd` (openat).
int OpenAtForBenchmark(int dirFd, const std::string& name, OpenMode mode,
                       IoMode io = IoMode::Cached);

// Reads or writes exactly `bytes`, retrying after EINTR and short transfers:
// at the current position when `offset` is negative (which then advances),
// else at that byte offset (pread/pwrite; the position stays). Reaching the
// end of the file early is a failure (errno ENODATA), and so is a write that
// transfers nothing (ENOSPC); errno tells the cause of every failure.
bool ReadFully(int fd, void* buffer, std::size_t bytes, int64_t offset = -1);
bool WriteFully(int fd, const void* buffer, std::size_t bytes, int64_t offset = -1);

}  // namespace vqx::platform::linux_detail
