#include "platform/file_service.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <limits>

#include "platform/linux/async_backends.h"
#include "platform/linux/direct_io.h"
#include "platform/linux/file_identity.h"
#include "platform/linux/posix_open.h"

namespace vqx::platform {
namespace {

using linux_detail::FileIdentity;
using linux_detail::IdentityOf;
using linux_detail::OpenAtForBenchmark;

Status LastErrno() {
  return Status::FromErrno(errno != 0 ? errno : EIO);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

std::optional<FileIdentity> IdentityAt(int dirFd, const std::string& name) {
  struct stat st {};
  if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return IdentityOf(st);
}

std::optional<FileIdentity> IdentityOfFd(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

// Whether a lock on `fd` is free, taking it if so. Where the file system
// cannot lock (ENOLCK, or NFS refusing a lock on a read-only descriptor) the
// answer is no, so that nothing is ever taken for abandoned on a guess.
bool TakeLock(int fd) {
  return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// An empty folder of the pattern is a leftover only once it is this old
// (seconds since its last change, by the clock of this machine).
constexpr time_t LEFTOVER_EMPTY_AGE_S = 5 * 60;

// Whether the folder's contents last changed at least `seconds` ago. The
// modification time, not the change time: a folder's entries move it, and a
// test can set it; a time in the future never counts as old.
bool UnchangedFor(const struct stat& st, time_t seconds) {
  struct timespec now {};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  return st.st_mtim.tv_sec <= now.tv_sec - seconds;
}

DiskSpace SpaceOf(const struct statvfs& vfs) {
  const uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  DiskSpace space;
  space.totalBytes = static_cast<uint64_t>(vfs.f_blocks) * unit;
  space.freeBytes = static_cast<uint64_t>(vfs.f_bfree) * unit;
  // Root may write the blocks that the file system keeps back for it.
  space.availableBytes = static_cast<uint64_t>(geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail) * unit;
  return space;
}

// The names in an open folder, without "." and "..".
std::vector<std::string> NamesIn(int dirFd) {
  std::vector<std::string> names;
  const int copy = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return names;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return names;
  }
  rewinddir(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  Status Read(void* buffer, uint32_t bytes) override {
    if (fd_ < 0) return Status::FromErrno(EBADF);
    return linux_detail::ReadFully(fd_, buffer, bytes) ? Status() : LastErrno();
  }
  Status Write(const void* buffer, uint32_t bytes) override {
    if (fd_ < 0) return Status::FromErrno(EBADF);
    return linux_detail::WriteFully(fd_, buffer, bytes) ? Status() : LastErrno();
  }
  Status Seek(uint64_t offset) override {
    if (fd_ < 0) return Status::FromErrno(EBADF);
    if (!FitsOffset(offset)) return Status::FromErrno(EINVAL);
    return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0 ? Status() : LastErrno();
  }
  Status ReadAt(void* buffer, uint32_t bytes, uint64_t offset) override {
    if (fd_ < 0) return Status::FromErrno(EBADF);
    if (!FitsOffset(offset)) return Status::FromErrno(EINVAL);
    return linux_detail::ReadFully(fd_, buffer, bytes, static_cast<int64_t>(offset)) ? Status()
                                                                                     : LastErrno();
  }
  Status WriteAt(const void* buffer, uint32_t bytes, uint64_t offset) override {
    if (fd_ < 0) return Status::FromErrno(EBADF);
    if (!FitsOffset(offset)) return Status::FromErrno(EINVAL);
    return linux_detail::WriteFully(fd_, buffer, bytes, static_cast<int64_t>(offset)) ? Status()
                                                                                      : LastErrno();
  }
  Status Flush() override {
    if (fd_ < 0) return Status::FromErrno(EBADF);
    return fsync(fd_) == 0 ? Status() : LastErrno();
  }
  Status Close() override {
    if (fd_ < 0) return Status::FromErrno(EBADF);
    const int rc = ::close(fd_);
    fd_ = -1;  // on Linux the descriptor is gone even when close reports an error
    return rc == 0 ? Status() : LastErrno();
  }

 private:
  static bool FitsOffset(uint64_t offset) {
    return offset <= static_cast<uint64_t>(std::numeric_limits<off_t>::max());
  }

  int fd_;
};

Opened<File> FileOnDescriptor(int fd, AccessHint hint) {
  posix_fadvise(fd, 0, 0,
                hint == AccessHint::Sequential ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
  return Opened<File>(std::make_unique<PosixFile>(fd));
}

class PosixTestFolder final : public TestFolder {
 public:
  PosixTestFolder(Fd location, Fd folder, std::string name, std::string path, FileIdentity identity,
                  FileSystemId fileSystem)
      : location_(std::move(location)),
        folder_(std::move(folder)),
        name_(std::move(name)),
        path_(std::move(path)),
        identity_(identity),
        fileSystem_(fileSystem) {}

  const std::string& Path() const override { return path_; }
  const std::string& FilePath() const override { return filePath_; }

  Opened<File> CreateFile(const std::string& name, AccessHint hint, IoMode io) override {
    const int fd = OpenAtForBenchmark(folder_.get(), name, OpenMode::CreateNew, io);
    if (fd < 0) return Opened<File>(LastErrno().error());
    const auto identity = IdentityOfFd(fd);
    if (!identity) {
      const Status cause = LastErrno();
      unlinkat(folder_.get(), name.c_str(), 0);
      ::close(fd);
      return Opened<File>(cause.error());
    }
    fileName_ = name;
    filePath_ = JoinPath(path_, name);
    file_ = identity;
    // The lock lives on a copy of the descriptor, so it outlasts this File
    // and stays until the file is deleted or the folder closed.
    lock_ = Fd(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (lock_.valid()) TakeLock(lock_.get());
    return FileOnDescriptor(fd, hint);
  }

  Opened<File> Reopen(AccessHint hint, IoMode io) override {
    int cause = 0;
    const int fd = OpenOwnFile(cause, io);
    if (fd < 0) return Opened<File>(Cause(cause));
    return FileOnDescriptor(fd, hint);
  }

  Opened<AsyncFile> ReopenAsync(IoMode io) override {
    int cause = 0;
    int refusedRing = 0;
    auto file = linux_detail::OpenAsyncFile([this, &cause, io] { return OpenOwnFile(cause, io); },
                                            &refusedRing);
    if (!file && refusedRing != 0) {
      return Opened<AsyncFile>(std::error_code(-refusedRing, UringRefusedCategory()));
    }
    if (!file) return Opened<AsyncFile>(Cause(cause != 0 ? cause : EIO));
    return Opened<AsyncFile>(std::move(file));
  }

  Status DeleteFile() override {
    if (!file_) return Status::FromErrno(ENOENT);
    const auto now = IdentityAt(folder_.get(), fileName_);
    if (!now) return LastErrno();
    if (*now != *file_) return Status(TestFolderError::Replaced);
    if (unlinkat(folder_.get(), fileName_.c_str(), 0) != 0) return LastErrno();
    file_.reset();
    lock_.Reset();
    return Status();
  }

  Status Remove() override {
    const auto now = IdentityAt(location_.get(), name_);
    if (!now) return LastErrno();
    if (*now != identity_) return Status(TestFolderError::Replaced);
    if (unlinkat(location_.get(), name_.c_str(), AT_REMOVEDIR) != 0) return LastErrno();
    return Status();
  }

  Status QueryDiskSpace(DiskSpace& space) override {
    struct statvfs vfs {};
    if (fstatvfs(folder_.get(), &vfs) != 0) return LastErrno();
    space = SpaceOf(vfs);
    return Status();
  }

  FileSystemId FileSystem() const override { return fileSystem_; }

  Status CheckDirectIo(uint32_t transferBytes, DirectIoFacts& facts) override {
    return linux_detail::CheckDirectIo(folder_.get(), transferBytes, facts);
  }

 private:
  static std::error_code Cause(int value) {
    if (value < 0) return TestFolderError::Replaced;
    return {value, std::system_category()};
  }

  // The created file under its name, or -1 with `cause` set: an errno, or -1
  // when the name holds another file.
  int OpenOwnFile(int& cause, IoMode io) {
    if (!file_) {
      cause = ENOENT;
      return -1;
    }
    const int fd = OpenAtForBenchmark(folder_.get(), fileName_, OpenMode::OpenExisting, io);
    if (fd < 0) {
      cause = errno != 0 ? errno : EIO;
      return -1;
    }
    const auto identity = IdentityOfFd(fd);
    if (!identity || *identity != *file_) {
      ::close(fd);
      cause = -1;
      return -1;
    }
    return fd;
  }

  Fd location_;
  Fd folder_;
  std::string name_;
  std::string path_;
  FileIdentity identity_;
  FileSystemId fileSystem_;
  std::string fileName_;
  std::string filePath_;
  std::optional<FileIdentity> file_;
  Fd lock_;
};

bool SameFileSystem(const FileSystemId& listed, const FileSystemId& now) {
  if (listed.device != 0 && listed.device != now.device) return false;
  if (listed.mountId != 0 && now.mountId != 0 && listed.mountId != now.mountId) return false;
  return true;
}

class PosixFileService final : public FileService {
 public:
  Opened<TestFolder> CreateTestFolder(const std::string& location, const std::string& name,
                                      const std::optional<FileSystemId>& listed) override {
    Fd at(open(location.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!at.valid()) return Opened<TestFolder>(LastErrno().error());
    if (listed) {
      const auto now = linux_detail::FileSystemOfFd(at.get());
      if (!now) return Opened<TestFolder>(LastErrno().error());
      if (!SameFileSystem(*listed, *now)) {
        return Opened<TestFolder>(make_error_code(TestFolderError::NotListedFileSystem));
      }
    }
    if (mkdirat(at.get(), name.c_str(), 0700) != 0) return Opened<TestFolder>(LastErrno().error());
    Fd folder(openat(at.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) return Opened<TestFolder>(LastErrno().error());
    struct stat st {};
    if (fstat(folder.get(), &st) != 0) return Opened<TestFolder>(LastErrno().error());
    // Not this user's: someone put their own folder in place of the new one.
    if (st.st_uid != geteuid())
      return Opened<TestFolder>(make_error_code(TestFolderError::Replaced));
    // Held for the whole run: a later run takes the folder for abandoned only
    // when it can take this lock.
    TakeLock(folder.get());
    const FileIdentity identity = IdentityOf(st);
    const FileSystemId fileSystem =
        linux_detail::FileSystemOfFd(folder.get()).value_or(FileSystemId{});
    return Opened<TestFolder>(std::make_unique<PosixTestFolder>(
        std::move(at), std::move(folder), name, JoinPath(location, name), identity, fileSystem));
  }

  std::vector<std::string> RemoveLeftoverFolders(
      const std::string& location, const std::function<bool(std::string_view)>& isFolderName,
      const std::function<bool(std::string_view)>& isFileName) override {
    std::vector<std::string> removed;
    Fd at(open(location.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!at.valid()) return removed;
    for (const std::string& name : NamesIn(at.get())) {
      if (isFolderName(name) && RemoveIfAbandoned(at.get(), name, isFileName)) {
        removed.push_back(JoinPath(location, name));
      }
    }
    return removed;
  }

  std::unique_ptr<AsyncFile> OpenAsync(const std::string& path, IoMode io) override {
    return linux_detail::OpenAsyncFile(path, io);
  }

  std::optional<DiskSpace> QueryDiskSpace(const std::string& path) override {
    struct statvfs vfs {};
    if (statvfs(path.c_str(), &vfs) != 0) return std::nullopt;
    return SpaceOf(vfs);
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

 private:
  static bool RemoveIfAbandoned(int at, const std::string& name,
                                const std::function<bool(std::string_view)>& isFileName) {
    Fd folder(openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) return false;  // a symlink, a file, or not ours to read
    struct stat st {};
    if (fstat(folder.get(), &st) != 0 || st.st_uid != geteuid()) return false;
    if (!TakeLock(folder.get())) return false;  // a run is using it
    const std::vector<std::string> names = NamesIn(folder.get());
    if (names.empty()) {
      // A run killed between making its folder and writing its file. A live
      // run holds no lock for the moment between its mkdir and its flock, so
      // only a folder that has not changed for a while is taken for dead.
      if (!UnchangedFor(st, LEFTOVER_EMPTY_AGE_S)) return false;
      if (IdentityAt(at, name) != IdentityOf(st)) return false;
      return unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0;
    }
    if (names.size() != 1 || !isFileName(names[0])) return false;
    const std::string& fileName = names[0];
    struct stat fileStat {};
    if (fstatat(folder.get(), fileName.c_str(), &fileStat, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(fileStat.st_mode) || fileStat.st_uid != geteuid()) {
      return false;
    }
    Fd file(openat(folder.get(), fileName.c_str(),
                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid() || IdentityOfFd(file.get()) != IdentityOf(fileStat)) return false;
    if (!TakeLock(file.get())) return false;
    if (unlinkat(folder.get(), fileName.c_str(), 0) != 0) return false;
    if (IdentityAt(at, name) != IdentityOf(st)) return false;
    return unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0;
  }
};

}  // namespace

FileService& SystemFileService() {
  static PosixFileService service;
  return service;
}

}  // namespace vqx::platform
