#pragma once
// An in-memory file system behind platform::FileService for engine tests.
// Files keep their size and first bytes only, so large test files cost
// nothing. Every kind of call can be made to fail on its n-th use, and every
// transfer is logged with its offset.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/drive_table.h"
#include "platform/file_service.h"

namespace vqx::testing {

inline constexpr std::size_t FAKE_HEAD_BYTES = 64;

struct FakeNode {
  uint64_t size = 0;
  std::vector<unsigned char> head;  // the first FAKE_HEAD_BYTES of the content
  bool symlink = false;             // planted link: never opened, never followed
};

struct FakeTransfer {
  bool write = false;
  bool async = false;
  uint64_t offset = 0;
  uint32_t bytes = 0;
  std::size_t file = 0;  // index into FakeFileService::opens
};

// One Open or OpenAsync that succeeded.
struct FakeOpenRecord {
  std::string path;
  platform::OpenMode mode = platform::OpenMode::OpenExisting;
  platform::AccessHint hint = platform::AccessHint::Sequential;
  platform::IoMode io = platform::IoMode::Cached;
  bool async = false;
  uint64_t transfers = 0;  // successful ones
  bool flushed = false;
  bool closed = false;
  // Queued files only.
  uint32_t submitted = 0;
  uint32_t completedOk = 0;
  uint32_t maxInFlight = 0;
  uint32_t inFlightAtClose = 0;
  std::vector<uint32_t> inFlightAtWait;
};

// Which call of a kind fails: the n-th one (1-based); 0 never.
struct FakeFailures {
  int open = 0;  // Open, either mode
  int openAsync = 0;
  int read = 0;
  int write = 0;
  int seek = 0;
  int flush = 0;
  int close = 0;  // synchronous files
  int createDir = 0;
  int diskSpace = 0;
  bool allocate = false;
  int asyncReadCompletion = 0;  // the n-th completed queued read reports an error
  int asyncWriteCompletion = 0;
  int asyncClose = 0;
  bool refuseSubmits = false;  // every submission is refused (LastError 5)
};

struct FakeCalls {
  int open = 0, openAsync = 0, read = 0, write = 0, seek = 0, flush = 0, close = 0;
  int createDir = 0, deleteFile = 0, removeDir = 0, diskSpace = 0, allocate = 0, freed = 0;
  int asyncReadDone = 0, asyncWriteDone = 0, asyncClose = 0;
};

class FakeFileService final : public platform::FileService {
 public:
  FakeFileService();
  ~FakeFileService() override;

  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode,
                                       platform::AccessHint hint, platform::IoMode io) override;
  std::unique_ptr<platform::AsyncFile> OpenAsync(const std::string& path,
                                                 platform::IoMode io) override;
  // Answers with `directIo`; records each folder asked about in `directIoChecks`.
  platform::DirectIoSupport CheckDirectIo(const std::string& folder,
                                          uint32_t transferBytes) override;
  platform::CreateDirResult CreateDirectory(const std::string& path) override;
  bool RemoveDirectory(const std::string& path) override;
  bool DeleteFile(const std::string& path) override;
  std::optional<platform::DiskSpace> QueryDiskSpace(const std::string& path) override;
  void* AllocateBuffer(std::size_t bytes) override;
  void FreeBuffer(void* buffer, std::size_t bytes) override;

  // Files and folders below `folder` (not the folder itself).
  std::vector<std::string> EntriesBelow(const std::string& folder) const;
  int OpenHandles() const { return openHandles_; }
  std::size_t LiveBuffers() const { return liveBuffers_.size(); }

  std::set<std::string> folders;
  std::map<std::string, FakeNode> files;
  platform::DiskSpace space{1ull << 40, 1ull << 39, 1ull << 39};
  FakeFailures fail;
  FakeCalls calls;
  platform::DirectIoSupport directIo{true, 0, 4096, false};
  std::vector<std::string> directIoChecks;
  std::vector<FakeTransfer> transfers;
  std::vector<FakeOpenRecord> opens;
  // "mkdir P", "rmdir P", "delete P", "open P", "flush", "close", "cancel", "wait N".
  std::vector<std::string> journal;
  // Runs after every successful transfer (synchronous, or a queued completion).
  std::function<void()> onTransfer;
  // Runs after a folder was created.
  std::function<void(const std::string& path)> onCreateDirectory;

 private:
  friend class FakeFile;
  friend class FakeAsyncFile;
  bool ParentExists(const std::string& path) const;

  int openHandles_ = 0;
  std::set<void*> liveBuffers_;
};

// Maps drive letters to test locations.
class FakeDriveLocator final : public platform::DriveLocator {
 public:
  std::optional<std::string> TestLocation(char letter) override;
  std::map<char, std::string> locations;
};

}  // namespace vqx::testing
