#pragma once
// An in-memory file system behind platform::FileService for engine tests.
// Files keep their size and first bytes only, so large test files cost
// nothing. Every kind of call can be made to fail on its n-th use, and every
// transfer is logged with its offset.

#include <cerrno>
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
  uint64_t inode = 0;               // files the service creates get their own
  bool foreign = false;             // owned by another user
};

struct FakeTransfer {
  bool write = false;
  bool async = false;
  uint64_t offset = 0;
  uint32_t bytes = 0;
  std::size_t file = 0;  // index into FakeFileService::opens
  const void* buffer = nullptr;  // where a queued transfer read into or wrote from
};

// One open of a file (created, reopened, or queued) that succeeded.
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
  // Submissions on a record whose earlier request was still in flight (the
  // backend owns a record until its routine runs): always a fault.
  uint32_t reusedInFlight = 0;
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
  int deleteFile = 0;           // the test folder's DeleteFile
  int removeDir = 0;            // the test folder's Remove
  int error = EIO;              // the errno that every failure carries
  int asyncReadCompletion = 0;  // the n-th completed queued read reports an error
  int asyncWriteCompletion = 0;
  int asyncClose = 0;
  bool refuseSubmits = false;    // every submission is refused (LastError: error)
  int asyncShortCompletion = 0;  // the n-th completed queued transfer moves only SHORT_BYTES
  int asyncStuckAfter = 0;       // after n queued completions no further one ever arrives
};

// What a short queued transfer moves.
inline constexpr uint32_t FAKE_SHORT_BYTES = 1000;

// Waits in a row that moved no byte before the double calls it a hang: it
// then throws, so that a test fails instead of waiting forever.
inline constexpr int FAKE_MAX_IDLE_WAITS = 1000;

struct FakeCalls {
  int open = 0, openAsync = 0, read = 0, write = 0, seek = 0, flush = 0, close = 0;
  int createDir = 0, deleteFile = 0, removeDir = 0, diskSpace = 0, allocate = 0, freed = 0;
  int leftoverScans = 0;
  int asyncReadDone = 0, asyncWriteDone = 0, asyncClose = 0, asyncDone = 0;
};

class FakeFileService final : public platform::FileService {
 public:
  FakeFileService();
  ~FakeFileService() override;

  platform::Opened<platform::TestFolder> CreateTestFolder(
      const std::string& location, const std::string& name,
      const std::optional<platform::FileSystemId>& listed) override;
  std::vector<std::string> RemoveLeftoverFolders(
      const std::string& location, const std::function<bool(std::string_view)>& isFolderName,
      const std::function<bool(std::string_view)>& isFileName) override;
  std::unique_ptr<platform::AsyncFile> OpenAsync(const std::string& path,
                                                 platform::IoMode io) override;
  std::optional<platform::DiskSpace> QueryDiskSpace(const std::string& path) override;
  void* AllocateBuffer(std::size_t bytes) override;
  void FreeBuffer(void* buffer, std::size_t bytes) override;

  // Files and folders below `folder` (not the folder itself).
  std::vector<std::string> EntriesBelow(const std::string& folder) const;
  int OpenHandles() const { return openHandles_; }
  std::size_t LiveBuffers() const { return liveBuffers_.size(); }

  std::set<std::string> folders;
  std::map<std::string, FakeNode> files;
  // Folders owned by another user, and paths another run holds its lock on.
  std::set<std::string> foreignFolders;
  std::set<std::string> locked;
  // The file system each location is on now; a location not named is on {0, 0}.
  std::map<std::string, platform::FileSystemId> fileSystems;
  platform::DiskSpace space{1ull << 40, 1ull << 39, 1ull << 39};
  // What every test folder says it is on.
  platform::FileSystemId folderFileSystem{(8ull << 32) | 1, 42};
  FakeFailures fail;
  FakeCalls calls;
  // A test folder's CheckDirectIo answers with `directIo` and `directIoFacts`
  // and records the folder asked about in `directIoChecks`.
  platform::Status directIo;
  platform::DirectIoFacts directIoFacts{4096, false, false};
  std::vector<std::string> directIoChecks;
  std::vector<FakeTransfer> transfers;
  std::vector<FakeOpenRecord> opens;
  // "mkdir P", "rmdir P", "delete P", "open P", "flush", "close", "cancel", "wait N".
  std::vector<std::string> journal;
  // Runs after every successful transfer (synchronous, or a queued completion).
  std::function<void()> onTransfer;
  // Runs after a folder was created.
  std::function<void(const std::string& path)> onCreateDirectory;
  // Runs when a test folder is asked to delete its file.
  std::function<void(const std::string& path)> onDeleteFile;

 private:
  friend class FakeFile;
  friend class FakeAsyncFile;
  friend class FakeTestFolder;
  bool ParentExists(const std::string& path) const;
  // Opens `path` as a file of a test folder: created, or reopened when its
  // inode is still `inode`.
  platform::Opened<platform::File> OpenFile(const std::string& path, platform::OpenMode mode,
                                            platform::AccessHint hint, uint64_t inode,
                                            platform::IoMode io);
  platform::Opened<platform::AsyncFile> OpenQueued(const std::string& path, uint64_t inode,
                                                   platform::IoMode io);
  platform::Status Failure() const;

  uint64_t nextInode_ = 1;
  int openHandles_ = 0;
  std::set<void*> liveBuffers_;
};

// Maps drive letters to test locations.
class FakeDriveLocator final : public platform::DriveLocator {
 public:
  std::optional<std::string> TestLocation(char letter) override;
  std::optional<Location> Locate(char letter) override;
  std::map<char, std::string> locations;
  // The file system each letter was listed on; a letter not named has none.
  std::map<char, platform::FileSystemId> listed;
};

}  // namespace vqx::testing
