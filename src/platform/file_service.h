#pragma once
// File, volume and memory services the benchmark engine relies on.
// Every transfer goes through the page cache unless the caller asks for
// IoMode::Direct; no implementation opens a file with O_SYNC or O_DSYNC.
//
// A failed call says why: its Status (or Opened) carries the errno of the
// system call that failed (std::system_category), or one of the checks of
// TestFolderError, so that a message can name the reason.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/async_file.h"
#include "platform/drive_table.h"
#include "platform/file_status.h"

namespace vqx::platform {

// A handle, or why it could not be had.
template <typename T>
class [[nodiscard]] Opened {
 public:
  Opened(std::unique_ptr<T> value) : value_(std::move(value)) {}     // NOLINT
  Opened(std::error_code error) : error_(error) {}                   // NOLINT
  Opened(TestFolderError error) : error_(make_error_code(error)) {}  // NOLINT
  static Opened FromErrno(int value) {
    return Opened(std::error_code(value, std::system_category()));
  }

  explicit operator bool() const { return value_ != nullptr; }
  T* operator->() const { return value_.get(); }
  T& operator*() const { return *value_; }
  std::unique_ptr<T> Take() { return std::move(value_); }
  const std::error_code& error() const { return error_; }

 private:
  std::unique_ptr<T> value_;
  std::error_code error_;
};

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
// page-aligned memory, which TestFolder::CheckDirectIo confirms the drive accepts.
enum class IoMode { Cached, Direct };

// What TestFolder::CheckDirectIo learnt of the file system beside its answer.
struct DirectIoFacts {
  // The file system's alignment for direct transfers (offset and length); 0 when unknown.
  uint32_t offsetAlign = 0;
  // Direct transfers are refused because their size is not a multiple of offsetAlign.
  bool misaligned = false;
  bool inMemory = false;  // a RAM file system: no drive to reach
};

// A synchronous file opened for reading and writing.
class File {
 public:
  virtual ~File() = default;
  // Transfers exactly `bytes` at the current position, which then advances.
  // A short transfer fails (the end of the file before the block is full:
  // ENODATA; a write that the device takes nothing of: ENOSPC).
  virtual Status Read(void* buffer, uint32_t bytes) = 0;
  virtual Status Write(const void* buffer, uint32_t bytes) = 0;
  // Absolute position from the start of the file.
  virtual Status Seek(uint64_t offset) = 0;
  // A position move and a transfer in one: exactly `bytes` at `offset`
  // (positioned I/O). The current position is not used.
  virtual Status ReadAt(void* buffer, uint32_t bytes, uint64_t offset) = 0;
  virtual Status WriteAt(const void* buffer, uint32_t bytes, uint64_t offset) = 0;
  // Returns when the written data have reached the device (fsync).
  virtual Status Flush() = 0;
  // Closes the descriptor; later calls fail (EBADF). Network and FUSE file
  // systems report late write errors here. The destructor closes silently.
  virtual Status Close() = 0;
};

struct DiskSpace {
  uint64_t totalBytes = 0;  // f_blocks * f_frsize
  uint64_t freeBytes = 0;   // f_bfree * f_frsize: what "used" is measured against
  // What this user can actually write: f_bavail * f_frsize, or for root, who
  // may also write the blocks reserved for it, f_bfree * f_frsize.
  uint64_t availableBytes = 0;
};

// The run's own folder, kept open for the whole run: the test file is reached
// only relative to it, so renaming the folder away or planting a symlink in
// its place never turns the run onto another folder. The folder holds one
// test file at a time; the service remembers the device and inode of the file
// it created and refuses to open or remove anything else under its name.
class TestFolder {
 public:
  virtual ~TestFolder() = default;
  // The path the folder was created at.
  virtual const std::string& Path() const = 0;
  // The path of the test file (after CreateFile), else empty.
  virtual const std::string& FilePath() const = 0;
  // Creates the test file `name` (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600) and
  // holds an advisory lock (flock) on it until it is deleted or the folder
  // closed, which tells later runs that it is in use.
  // IoMode::Direct opens it, and each open below, with O_DIRECT.
  virtual Opened<File> CreateFile(const std::string& name, AccessHint hint,
                                  IoMode io = IoMode::Cached) = 0;
  // Opens the created test file again; TestFolderError::Replaced when its name
  // now holds another file.
  virtual Opened<File> Reopen(AccessHint hint, IoMode io = IoMode::Cached) = 0;
  // The same for queued (asynchronous) random access.
  virtual Opened<AsyncFile> ReopenAsync(IoMode io = IoMode::Cached) = 0;
  // Removes the created test file, only when its name still holds it.
  virtual Status DeleteFile() = 0;
  // Removes the (empty) folder, only when its name still holds this folder.
  virtual Status Remove() = 0;
  // The space of the folder's file system.
  virtual Status QueryDiskSpace(DiskSpace& space) = 0;
  // The file system the open folder is on (its device and mount id), {} when
  // unknown: what the drive share's counters are found by, however long the
  // folder's path.
  virtual FileSystemId FileSystem() const = 0;
  // Whether files in this folder take direct transfers of `transferBytes` (and
  // its multiples, at its multiples) from page-aligned memory: one such write
  // and read of a file that no one else can see, which is gone afterwards.
  // A refusal carries the errno of the call that refused; EINVAL when the
  // file system itself is the reason (`facts` says which).
  virtual Status CheckDirectIo(uint32_t transferBytes, DirectIoFacts& facts) = 0;
};

class FileService {
 public:
  virtual ~FileService() = default;
  // Creates the folder `name` (mode 0700) in `location` and opens it
  // (O_DIRECTORY|O_NOFOLLOW); never reuses an existing one (EEXIST). When
  // `listed` is given, the location must still be on that file system, else
  // TestFolderError::NotListedFileSystem and nothing is created.
  virtual Opened<TestFolder> CreateTestFolder(const std::string& location, const std::string& name,
                                              const std::optional<FileSystemId>& listed) = 0;
  // Removes the folders that earlier runs of this user left in `location`
  // (killed, or on a machine that lost power): a folder whose name passes
  // `isFolderName`, not a symlink, owned by this user, on which no run holds
  // its lock, and holding either nothing but one regular file of this user
  // whose name passes `isFileName` and which no run holds its lock on, or
  // nothing at all and unchanged for five minutes. Nothing else is touched.
  // Returns the removed folders.
  virtual std::vector<std::string> RemoveLeftoverFolders(
      const std::string& location, const std::function<bool(std::string_view)>& isFolderName,
      const std::function<bool(std::string_view)>& isFileName) = 0;
  // Opens an existing regular file for queued (asynchronous) random access,
  // by path (the backend choice of VQX_ASYNC); the engine goes through TestFolder.
  virtual std::unique_ptr<AsyncFile> OpenAsync(const std::string& path,
                                               IoMode io = IoMode::Cached) = 0;
  virtual std::optional<DiskSpace> QueryDiskSpace(const std::string& path) = 0;
  // One page-aligned, zeroed, read-write block, or nullptr.
  virtual void* AllocateBuffer(std::size_t bytes) = 0;
  virtual void FreeBuffer(void* buffer, std::size_t bytes) = 0;
};

// The Linux service (POSIX I/O, io_uring or a thread pool for queued access).
FileService& SystemFileService();

}  // namespace vqx::platform
