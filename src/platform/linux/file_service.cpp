#include "platform/file_service.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <limits>

#include "platform/linux/async_backends.h"
#include "platform/linux/direct_io.h"
#include "platform/linux/posix_open.h"

namespace vqx::platform {
namespace {

using linux_detail::OpenForBenchmark;

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  bool Read(void* buffer, uint32_t bytes) override {
    return fd_ >= 0 && linux_detail::ReadFully(fd_, buffer, bytes);
  }
  bool Write(const void* buffer, uint32_t bytes) override {
    return fd_ >= 0 && linux_detail::WriteFully(fd_, buffer, bytes);
  }
  bool Seek(uint64_t offset) override {
    if (fd_ < 0 || !FitsOffset(offset)) return false;
    return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
  }
  bool ReadAt(void* buffer, uint32_t bytes, uint64_t offset) override {
    return fd_ >= 0 && FitsOffset(offset) &&
           linux_detail::ReadFully(fd_, buffer, bytes, static_cast<int64_t>(offset));
  }
  bool WriteAt(const void* buffer, uint32_t bytes, uint64_t offset) override {
    return fd_ >= 0 && FitsOffset(offset) &&
           linux_detail::WriteFully(fd_, buffer, bytes, static_cast<int64_t>(offset));
  }
  bool Flush() override { return fd_ >= 0 && fsync(fd_) == 0; }
  bool Close() override {
    if (fd_ < 0) return false;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;  // on Linux the descriptor is gone even when close reports an error
  }

 private:
  static bool FitsOffset(uint64_t offset) {
    return offset <= static_cast<uint64_t>(std::numeric_limits<off_t>::max());
  }

  int fd_;
};

class PosixFileService final : public FileService {
 public:
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode, AccessHint hint,
                             IoMode io) override {
    const int fd = OpenForBenchmark(path, mode, io);
    if (fd < 0) return nullptr;
    posix_fadvise(fd, 0, 0,
                  hint == AccessHint::Sequential ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
    return std::make_unique<PosixFile>(fd);
  }

  std::unique_ptr<AsyncFile> OpenAsync(const std::string& path, IoMode io) override {
    return linux_detail::OpenAsyncFile(path, io);
  }

  DirectIoSupport CheckDirectIo(const std::string& folder, uint32_t transferBytes) override {
    return linux_detail::CheckDirectIo(folder, transferBytes);
  }

  CreateDirResult CreateDirectory(const std::string& path) override {
    if (mkdir(path.c_str(), 0700) == 0) return CreateDirResult::Created;
    return errno == EEXIST ? CreateDirResult::Exists : CreateDirResult::Failed;
  }

  bool RemoveDirectory(const std::string& path) override { return rmdir(path.c_str()) == 0; }
  bool DeleteFile(const std::string& path) override { return unlink(path.c_str()) == 0; }

  std::optional<DiskSpace> QueryDiskSpace(const std::string& path) override {
    struct statvfs vfs {};
    if (statvfs(path.c_str(), &vfs) != 0) return std::nullopt;
    const uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
    DiskSpace space;
    space.totalBytes = static_cast<uint64_t>(vfs.f_blocks) * unit;
    space.freeBytes = static_cast<uint64_t>(vfs.f_bfree) * unit;
    space.availableBytes = static_cast<uint64_t>(vfs.f_bavail) * unit;
    return space;
  }

  void* AllocateBuffer(std::size_t bytes) override {
    if (bytes == 0) return nullptr;
    // Anonymous mappings are page-aligned and zero-filled.
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
  }

  void FreeBuffer(void* buffer, std::size_t bytes) override {
    if (buffer != nullptr && bytes != 0) munmap(buffer, bytes);
  }
};

}  // namespace

FileService& SystemFileService() {
  static PosixFileService service;
  return service;
}

}  // namespace vqx::platform
