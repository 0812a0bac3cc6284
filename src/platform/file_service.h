#pragma once
// File, volume and memory services the benchmark engine relies on.
// Every transfer goes through the page cache unless the caller asks for
// IoMode::Direct; no implementation opens a file with O_SYNC or O_DSYNC.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/async_file.h"

namespace vqx::platform {

// Access pattern announced to the kernel (posix_fadvise) when a file is opened.
enum class AccessHint { Sequential, Random };

enum class OpenMode {
  // Create a new file; fails when the name exists (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600).
  CreateNew,
  // Open an existing regular file for reading and writing; never follows a symlink.
  OpenExisting,
};

// Cached: through the page cache (what the engine measures by default).
// Direct: past it (O_DIRECT), so that every transfer reaches the drive; the
// caller's transfers are whole 4 KB multiples at 4 KB multiples from
// page-aligned memory, which CheckDirectIo confirms the drive accepts.
enum class IoMode { Cached, Direct };

// What CheckDirectIo found.
struct DirectIoSupport {
  bool supported = false;
  int error = 0;  // errno of the refusal; 0 when the alignment below is the reason
  // The file system's alignment for direct transfers (offset and length); 0 when unknown.
  uint32_t offsetAlign = 0;
  bool inMemory = false;  // a RAM file system: no drive to reach
};

// A synchronous file opened for reading and writing.
class File {
 public:
  virtual ~File() = default;
  // Transfers exactly `bytes` at the current position, which then advances.
  // A short or failed transfer returns false.
  virtual bool Read(void* buffer, uint32_t bytes) = 0;
  virtual bool Write(const void* buffer, uint32_t bytes) = 0;
  // Absolute position from the start of the file.
  virtual bool Seek(uint64_t offset) = 0;
  // A position move and a transfer in one: exactly `bytes` at `offset`
  // (positioned I/O). The current position is not used.
  virtual bool ReadAt(void* buffer, uint32_t bytes, uint64_t offset) = 0;
  virtual bool WriteAt(const void* buffer, uint32_t bytes, uint64_t offset) = 0;
  // Returns when the written data have reached the device (fsync).
  virtual bool Flush() = 0;
  // Closes the descriptor; later calls fail. The destructor closes silently.
  virtual bool Close() = 0;
};

struct DiskSpace {
  uint64_t totalBytes = 0;      // f_blocks * f_frsize
  uint64_t freeBytes = 0;       // f_bfree * f_frsize: what "used" is measured against
  uint64_t availableBytes = 0;  // f_bavail * f_frsize: what this user can actually write
};

enum class CreateDirResult { Created, Exists, Failed };

class FileService {
 public:
  virtual ~FileService() = default;
  virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode, AccessHint hint,
                                     IoMode io = IoMode::Cached) = 0;
  // Opens an existing file for queued (asynchronous) random access.
  virtual std::unique_ptr<AsyncFile> OpenAsync(const std::string& path,
                                               IoMode io = IoMode::Cached) = 0;
  // Whether files in `folder` take direct transfers of `transferBytes` (and
  // its multiples, at its multiples) from page-aligned memory: one such write
  // and read of a file that no one else can see, which is gone afterwards.
  virtual DirectIoSupport CheckDirectIo(const std::string& folder, uint32_t transferBytes) {
    (void)folder;
    (void)transferBytes;
    return {false, 95 /* EOPNOTSUPP */, 0, false};
  }
  // Creates a directory (mode 0700); never reuses an existing one.
  virtual CreateDirResult CreateDirectory(const std::string& path) = 0;
  virtual bool RemoveDirectory(const std::string& path) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  virtual std::optional<DiskSpace> QueryDiskSpace(const std::string& path) = 0;
  // One page-aligned, zeroed, read-write block, or nullptr.
  virtual void* AllocateBuffer(std::size_t bytes) = 0;
  virtual void FreeBuffer(void* buffer, std::size_t bytes) = 0;
};

// The Linux service (POSIX I/O, io_uring or a thread pool for queued access).
FileService& SystemFileService();

}  // namespace vqx::platform
