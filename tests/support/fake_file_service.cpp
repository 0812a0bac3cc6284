/*
 * Keeps files and folders in memory so that engine code can be tested without a disk, with
 * failures set in advance. CreateTestFolder returns a folder object whose create and reopen calls
 * lead to OpenFile or OpenQueued; these add a record to opens and return a handle that holds the
 * record's index. Handles and folders work on the service's shared maps, counters, journal and
 * transfer list through a reference, so the service must outlive them. The journal keeps the order
 * of steps, transfers what was moved, and the pairs of calls and fail counters decide which call
 * goes wrong.
 */
#include "fake_file_service.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/async_file.h"

namespace vqx::testing {
namespace {

// Counts the call and tells whether it is the one meant to fail. Counting starts at 1, so failOn 3
// hits the third call alone and later ones succeed again; with a counter that starts at 0, failOn
// 0 hits none.
bool Hit(int& counter, int failOn) {
  return ++counter == failOn;
}

// Stores only the part of a write that falls into the first FAKE_HEAD_BYTES, so large test files
// cost little memory. A 4096-byte write starting 1024 bytes before that limit keeps 1024 bytes. A
// gap before offset is zero-filled by the resize.
void CopyToHead(FakeNode& node, uint64_t offset, const void* data, uint32_t bytes) {
  if (offset >= FAKE_HEAD_BYTES) return;
  const uint64_t end = std::min<uint64_t>(FAKE_HEAD_BYTES, offset + bytes);
  if (node.head.size() < end) node.head.resize(end);
  std::memcpy(node.head.data() + offset, data, end - offset);
}

}  // namespace

// A synchronous handle with a position of its own. Injected failures are tested before any state
// changes, so a failed read, write or seek leaves position and file as they were.
class FakeFile final : public platform::File {
 public:
  FakeFile(FakeFileService& service, std::size_t record) : service_(service), record_(record) {
    ++service_.openHandles_;
  }
  // Dropping the handle releases it without a journal entry or a counted close, so a test can tell
  // an explicit Close from a forgotten one.
  ~FakeFile() override { Release(); }

  platform::Status Read(void* buffer, uint32_t bytes) override {
    // A call on a closed handle returns before it is counted, so it does not use up the number set
    // in fail.
    if (closed_) return platform::Status::FromErrno(EBADF);
    if (Hit(service_.calls.read, service_.fail.read)) return service_.Failure();
    FakeNode* node = Node();
    if (node == nullptr) return platform::Status::FromErrno(ENOENT);
    // A read is all or nothing here: with a size of 8192 and a position of 4096, asking for 8192
    // bytes gives ENODATA and moves nothing. The buffer is left untouched on success as well.
    if (position_ + bytes > node->size) return platform::Status::FromErrno(ENODATA);
    (void)buffer;
    return Transferred(false, bytes);
  }
  platform::Status Write(const void* buffer, uint32_t bytes) override {
    if (closed_) return platform::Status::FromErrno(EBADF);
    if (Hit(service_.calls.write, service_.fail.write)) return service_.Failure();
    FakeNode* node = Node();
    if (node == nullptr) return platform::Status::FromErrno(ENOENT);
    CopyToHead(*node, position_, buffer, bytes);
    // Rewriting a part inside the file must not shrink it, so the size only grows.
    node->size = std::max(node->size, position_ + bytes);
    return Transferred(true, bytes);
  }
  platform::Status Seek(uint64_t offset) override {
    if (closed_) return platform::Status::FromErrno(EBADF);
    if (Hit(service_.calls.seek, service_.fail.seek)) return service_.Failure();
    position_ = offset;
    return {};
  }
  // A position move and a transfer: fails like either of them.
  platform::Status ReadAt(void* buffer, uint32_t bytes, uint64_t offset) override {
    // Going through Seek counts one call as both a seek and a read, and the new position remains
    // even if the read then fails.
    if (platform::Status moved = Seek(offset); !moved) return moved;
    return Read(buffer, bytes);
  }
  platform::Status WriteAt(const void* buffer, uint32_t bytes, uint64_t offset) override {
    if (platform::Status moved = Seek(offset); !moved) return moved;
    return Write(buffer, bytes);
  }
  platform::Status Flush() override {
    // Noted before the checks, so the journal shows flushes that failed too.
    service_.journal.push_back("flush");
    if (closed_) return platform::Status::FromErrno(EBADF);
    if (Hit(service_.calls.flush, service_.fail.flush)) return service_.Failure();
    service_.opens[record_].flushed = true;
    return {};
  }
  platform::Status Close() override {
    if (closed_) return platform::Status::FromErrno(EBADF);
    service_.journal.push_back("close");
    // The handle is released before the injected failure is looked at: a Close that reports an
    // error has still closed the file, and a second one gets EBADF.
    Release();
    if (Hit(service_.calls.close, service_.fail.close)) return service_.Failure();
    return {};
  }

 private:
  // Looks the file up by path on each use instead of keeping a pointer, so a file deleted while
  // open is noticed: the result is null and the transfer answers ENOENT.
  FakeNode* Node() {
    auto it = service_.files.find(service_.opens[record_].path);
    return it == service_.files.end() ? nullptr : &it->second;
  }
  platform::Status Transferred(bool write, uint32_t bytes) {
    // The offset is recorded before the position moves on. The hook runs last, so it sees the
    // finished transfer.
    service_.transfers.push_back({write, false, position_, bytes, record_});
    position_ += bytes;
    ++service_.opens[record_].transfers;
    if (service_.onTransfer) service_.onTransfer();
    return {};
  }
  void Release() {
    // Close and the destructor both come here; the flag keeps openHandles_ from going down twice
    // for one handle.
    if (closed_) return;
    closed_ = true;
    service_.opens[record_].closed = true;
    --service_.openHandles_;
  }

  FakeFileService& service_;
  std::size_t record_;
  uint64_t position_ = 0;
  bool closed_ = false;
};

// A queued handle: Submit only puts requests in line, and their callbacks run inside
// WaitAndComplete or Close, on the caller's thread. Nothing completes in the background, so the
// order of completions is the order of submission.
class FakeAsyncFile final : public platform::AsyncFile {
 public:
  FakeAsyncFile(FakeFileService& service, std::size_t record) : service_(service), record_(record) {
    ++service_.openHandles_;
  }
  ~FakeAsyncFile() override {
    // Unlike FakeFile, this goes through Close, so requests still in line get their callbacks even
    // when the handle is just dropped.
    if (!closed_) (void)Close();
  }

  platform::Status SubmitRead(void* buffer, uint32_t bytes, platform::AsyncRequest* request,
                              platform::AsyncCompletion done) override {
    return Submit(false, buffer, bytes, request, done);
  }
  platform::Status SubmitWrite(const void* buffer, uint32_t bytes, platform::AsyncRequest* request,
                               platform::AsyncCompletion done) override {
    return Submit(true, buffer, bytes, request, done);
  }
  void CancelAll() override {
    service_.journal.push_back("cancel");
    // Only marks the requests; their ECANCELED arrives with the next wait or close.
    for (auto& pending : pending_) pending.cancelled = true;
  }
  bool WaitAndComplete(uint32_t timeoutMs) override {
    service_.journal.push_back("wait " + std::to_string(timeoutMs));
    Record().inFlightAtWait.push_back(static_cast<uint32_t>(pending_.size()));
    const uint64_t movedBefore = Record().transfers;
    // Counts waits in a row that moved no data, including those that return false. A caller that
    // loops for ever thus fails with an exception instead of hanging the test.
    if (++idleWaits_ >= FAKE_MAX_IDLE_WAITS) {
      throw std::runtime_error("the queued test waits forever for requests that move nothing");
    }
    // Returns at once as if the timeout had passed; no real time is spent.
    if (pending_.empty() || Stuck()) return false;
    // Completes what was in flight on entry; successors wait for the next call.
    const std::size_t count = pending_.size();
    // The count is fixed before the loop because callbacks may submit again: with 32 in flight and
    // one successor from each, 32 complete and 32 remain. The check for an empty queue covers a
    // callback that drains it, for example by closing.
    for (std::size_t i = 0; i < count && !pending_.empty(); ++i) Complete();
    if (Record().transfers != movedBefore) idleWaits_ = 0;
    return true;
  }
  platform::Status Flush() override {
    service_.journal.push_back("flush");
    if (closed_) return platform::Status::FromErrno(EBADF);
    if (Hit(service_.calls.flush, service_.fail.flush)) return service_.Failure();
    Record().flushed = true;
    return {};
  }
  platform::Status Close() override {
    if (closed_) return platform::Status::FromErrno(EBADF);
    service_.journal.push_back("close");
    // Noted before the queue is drained, so a test can see whether the caller closed with requests
    // still in flight.
    Record().inFlightAtClose = static_cast<uint32_t>(pending_.size());
    // What is queued at this point completes with ECANCELED before the handle counts as closed,
    // even while Stuck holds, so callers get their requests back.
    for (auto& pending : pending_) pending.cancelled = true;
    while (!pending_.empty()) Complete();
    closed_ = true;
    Record().closed = true;
    --service_.openHandles_;
    if (Hit(service_.calls.asyncClose, service_.fail.asyncClose)) return service_.Failure();
    return {};
  }

 private:
  struct Pending {
    platform::AsyncRequest* request;
    platform::AsyncCompletion done;
    uint64_t offset;  // taken at submission, as a backend does
    // Only the address is kept, for the transfer record. Queued writes do not copy their data into
    // the node's head.
    const void* buffer;
    uint32_t bytes;
    bool write;
    bool cancelled;
  };

  // Plays a drive that stops answering once asyncDone reaches the limit; 0 turns this off. It is
  // asked once per wait, so a batch already begun runs to its end: with a limit of 10 and 32 in
  // flight, all 32 complete first.
  bool Stuck() const {
    return service_.fail.asyncStuckAfter != 0 &&
           service_.calls.asyncDone >= service_.fail.asyncStuckAfter;
  }

  FakeOpenRecord& Record() { return service_.opens[record_]; }

  platform::Status Submit(bool write, const void* buffer, uint32_t bytes,
                          platform::AsyncRequest* request, platform::AsyncCompletion done) {
    if (closed_) return platform::Status::FromErrno(EBADF);
    // A refused request is neither queued nor counted and gets no callback, so the caller still
    // owns it.
    if (service_.fail.refuseSubmits) return platform::Status::FromErrno(service_.fail.error);
    auto& record = Record();
    // Counts the use of a request object that is still in line; a real backend would have its
    // bookkeeping overwritten.
    for (const Pending& p : pending_) {
      if (p.request == request) ++record.reusedInFlight;
    }
    pending_.push_back({request, done, request->offset, buffer, bytes, write, false});
    ++record.submitted;
    record.maxInFlight = std::max(record.maxInFlight, static_cast<uint32_t>(pending_.size()));
    return {};
  }

  // Finishes the oldest request: picks its result, applies it to the file, then calls back. It is
  // copied and taken off the queue first, so the callback can submit the same request object again
  // without counting as a reuse in flight.
  void Complete() {
    const Pending p = pending_.front();
    pending_.pop_front();
    int error = 0;
    uint32_t bytes = p.bytes;
    auto it = service_.files.find(Record().path);
    // Cancelled requests and those whose file is gone are sorted out first, so they do not advance
    // the counters for injected failures.
    if (p.cancelled) {
      error = ECANCELED;
    } else if (it == service_.files.end()) {
      error = EBADF;  // the file is gone
    } else if (p.write ? Hit(service_.calls.asyncWriteDone, service_.fail.asyncWriteCompletion)
                       : Hit(service_.calls.asyncReadDone, service_.fail.asyncReadCompletion)) {
      error = service_.fail.error;
    } else if (!p.write) {
      // As the backends do at the end of the file: a short read, or 0 bytes
      // beyond it, and no error.
      const uint64_t size = it->second.size;
      // With a size of 10000, a 4096-byte read at 8192 gets the remaining 1808 bytes.
      bytes = p.offset >= size
                  ? 0
                  : static_cast<uint32_t>(std::min<uint64_t>(p.bytes, size - p.offset));
    }
    // asyncDone advances only for requests that succeed and move data. The minimum keeps a request
    // smaller than FAKE_SHORT_BYTES from growing.
    if (error == 0 && bytes > 0 &&
        Hit(service_.calls.asyncDone, service_.fail.asyncShortCompletion)) {
      bytes = std::min(bytes, FAKE_SHORT_BYTES);
    }
    if (error != 0) {
      bytes = 0;
    } else if (bytes > 0) {
      // Uses the bytes actually moved, so a short write extends the file only that far.
      if (p.write) it->second.size = std::max(it->second.size, p.offset + bytes);
      service_.transfers.push_back({p.write, true, p.offset, bytes, record_, p.buffer});
      ++Record().transfers;
      ++Record().completedOk;
      if (service_.onTransfer) service_.onTransfer();
    }
    // The callback comes last, when file, records and queue are up to date, since it may submit or
    // close.
    p.done(error == 0 ? platform::Status() : platform::Status::FromErrno(error), bytes, p.request);
  }

  FakeFileService& service_;
  std::size_t record_;
  std::deque<Pending> pending_;
  int idleWaits_ = 0;
  bool closed_ = false;
};

// The run's folder: reaches its file by the path it was made at, and tells a
// file that is not the one it created by its inode.
class FakeTestFolder final : public platform::TestFolder {
 public:
  FakeTestFolder(FakeFileService& service, std::string path)
      : service_(service), path_(std::move(path)) {}

  const std::string& Path() const override { return path_; }
  const std::string& FilePath() const override { return filePath_; }

  platform::Opened<platform::File> CreateFile(const std::string& name, platform::AccessHint hint,
                                              platform::IoMode io) override {
    const std::string path = path_ + "/" + name;
    auto file = service_.OpenFile(path, platform::OpenMode::CreateNew, hint, 0, io);
    // Path and inode are remembered only on success. After a failed creation inode_ is still 0, so
    // reopening answers ENOENT.
    if (file) {
      filePath_ = path;
      inode_ = service_.files[path].inode;
    }
    return file;
  }
  platform::Opened<platform::File> Reopen(platform::AccessHint hint,
                                          platform::IoMode io) override {
    if (inode_ == 0) return platform::Opened<platform::File>::FromErrno(ENOENT);
    return service_.OpenFile(filePath_, platform::OpenMode::OpenExisting, hint, inode_, io);
  }
  platform::Opened<platform::AsyncFile> ReopenAsync(platform::IoMode io) override {
    if (inode_ == 0) return platform::Opened<platform::AsyncFile>::FromErrno(ENOENT);
    return service_.OpenQueued(filePath_, inode_, io);
  }
  platform::Status DeleteFile() override {
    ++service_.calls.deleteFile;
    // Runs before the lookup, so a test can remove or replace the file at the last moment and see
    // how the deletion answers.
    if (service_.onDeleteFile) service_.onDeleteFile(filePath_);
    if (service_.fail.deleteFile == service_.calls.deleteFile) return service_.Failure();
    auto it = service_.files.find(filePath_);
    if (inode_ == 0 || it == service_.files.end()) return platform::Status::FromErrno(ENOENT);
    // A different file at the same path has another inode and is left in place.
    if (it->second.inode != inode_) return platform::TestFolderError::Replaced;
    service_.files.erase(it);
    service_.journal.push_back("delete " + filePath_);
    // Marks the file as gone, so a later reopen or second deletion answers ENOENT.
    inode_ = 0;
    return {};
  }
  platform::Status Remove() override {
    ++service_.calls.removeDir;
    if (service_.fail.removeDir == service_.calls.removeDir) return service_.Failure();
    if (service_.folders.count(path_) == 0) return platform::Status::FromErrno(ENOENT);
    // Like rmdir, refuses a folder that still has entries; the file must be deleted first.
    if (!service_.EntriesBelow(path_).empty()) return platform::Status::FromErrno(ENOTEMPTY);
    service_.folders.erase(path_);
    service_.journal.push_back("rmdir " + path_);
    return {};
  }
  platform::Status QueryDiskSpace(platform::DiskSpace& space) override {
    if (Hit(service_.calls.diskSpace, service_.fail.diskSpace)) return service_.Failure();
    space = service_.space;
    return {};
  }
  platform::FileSystemId FileSystem() const override { return service_.folderFileSystem; }
  platform::Status CheckDirectIo(uint32_t, platform::DirectIoFacts& facts) override {
    service_.directIoChecks.push_back(path_);
    // The facts are filled in even when the returned status is an error.
    facts = service_.directIoFacts;
    return service_.directIo;
  }

 private:
  FakeFileService& service_;
  std::string path_;
  std::string filePath_;
  uint64_t inode_ = 0;
};

FakeFileService::FakeFileService() = default;

// Frees the buffers that were not given back, so a test that ends early does not leak them.
FakeFileService::~FakeFileService() {
  for (void* buffer : liveBuffers_) std::free(buffer);
}

platform::Status FakeFileService::Failure() const {
  return platform::Status::FromErrno(fail.error);
}

// For "/a/b" the folder "/a" must be known, "/a" needs only the root, and a path without a slash
// has no parent.
bool FakeFileService::ParentExists(const std::string& path) const {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  if (slash == 0) return true;  // the root folder
  return folders.count(path.substr(0, slash)) > 0;
}

platform::Opened<platform::File> FakeFileService::OpenFile(const std::string& path,
                                                           platform::OpenMode mode,
                                                           platform::AccessHint hint,
                                                           uint64_t inode, platform::IoMode io) {
  using Result = platform::Opened<platform::File>;
  if (Hit(calls.open, fail.open)) return Result(Failure().error());
  if (mode == platform::OpenMode::CreateNew) {
    if (files.count(path) > 0 || folders.count(path) > 0) return Result::FromErrno(EEXIST);
    if (!ParentExists(path)) return Result::FromErrno(ENOENT);
    FakeNode node;
    // Inodes are not reused, so a file deleted and made again at the same path is told apart from
    // the first.
    node.inode = nextInode_++;
    files[path] = node;
  } else {
    auto it = files.find(path);
    if (it == files.end()) return Result::FromErrno(ENOENT);
    // Symbolic links are refused, not followed, with the error that open gives for O_NOFOLLOW.
    if (it->second.symlink) return Result::FromErrno(ELOOP);
    if (it->second.inode != inode) return Result(platform::TestFolderError::Replaced);
  }
  journal.push_back("open " + path);
  FakeOpenRecord record;
  record.path = path;
  record.mode = mode;
  record.hint = hint;
  record.io = io;
  // Failed opens return before this point, so the list holds successful ones only and the last
  // index belongs to the new handle.
  opens.push_back(record);
  return Result(std::make_unique<FakeFile>(*this, opens.size() - 1));
}

platform::Opened<platform::AsyncFile> FakeFileService::OpenQueued(const std::string& path,
                                                                  uint64_t inode,
                                                                  platform::IoMode io) {
  using Result = platform::Opened<platform::AsyncFile>;
  if (Hit(calls.openAsync, fail.openAsync)) return Result(Failure().error());
  auto it = files.find(path);
  if (it == files.end()) return Result::FromErrno(ENOENT);
  if (it->second.symlink) return Result::FromErrno(ELOOP);
  // An inode of 0 skips the identity check; OpenAsync passes it because it knows the file by path
  // alone.
  if (inode != 0 && it->second.inode != inode) return Result(platform::TestFolderError::Replaced);
  journal.push_back("open " + path);
  FakeOpenRecord record;
  record.path = path;
  record.hint = platform::AccessHint::Random;
  record.io = io;
  record.async = true;
  opens.push_back(record);
  return Result(std::make_unique<FakeAsyncFile>(*this, opens.size() - 1));
}

std::unique_ptr<platform::AsyncFile> FakeFileService::OpenAsync(const std::string& path,
                                                               platform::IoMode io) {
  return OpenQueued(path, 0, io).Take();
}

platform::Opened<platform::TestFolder> FakeFileService::CreateTestFolder(
    const std::string& location, const std::string& name,
    const std::optional<platform::FileSystemId>& listed) {
  using Result = platform::Opened<platform::TestFolder>;
  if (Hit(calls.createDir, fail.createDir)) return Result(Failure().error());
  if (location != "/" && folders.count(location) == 0) return Result::FromErrno(ENOENT);
  // When the caller names the file system it saw in the list, the one now at location must be the
  // same. A location without an entry counts as the default FileSystemId.
  if (listed) {
    auto now = fileSystems.find(location);
    const platform::FileSystemId current =
        now != fileSystems.end() ? now->second : platform::FileSystemId{};
    if (!(current == *listed)) return Result(platform::TestFolderError::NotListedFileSystem);
  }
  // Joins without doubling the slash: "/" gives "/name", "/mnt/x" gives "/mnt/x/name".
  const std::string path = (location.back() == '/' ? location : location + "/") + name;
  if (folders.count(path) > 0 || files.count(path) > 0) return Result::FromErrno(EEXIST);
  folders.insert(path);
  journal.push_back("mkdir " + path);
  // The folder already exists here, so the hook can put entries into it.
  if (onCreateDirectory) onCreateDirectory(path);
  return Result(std::make_unique<FakeTestFolder>(*this, path));
}

std::vector<std::string> FakeFileService::RemoveLeftoverFolders(
    const std::string& location, const std::function<bool(std::string_view)>& isFolderName,
    const std::function<bool(std::string_view)>& isFileName) {
  ++calls.leftoverScans;
  const std::string prefix = location.back() == '/' ? location : location + "/";
  // Names are collected first because erasing from folders while looping over it would invalidate
  // the iterator.
  std::vector<std::string> candidates;
  for (const std::string& folder : folders) {
    if (folder.rfind(prefix, 0) != 0) continue;
    const std::string name = folder.substr(prefix.size());
    // Only direct children count: below "/mnt/x", the folder "/mnt/x/A/B" leaves the name "A/B"
    // and is passed over.
    if (name.find('/') == std::string::npos && isFolderName(name)) candidates.push_back(folder);
  }
  std::vector<std::string> removed;
  for (const std::string& folder : candidates) {
    if (foreignFolders.count(folder) > 0 || locked.count(folder) > 0) continue;
    const std::vector<std::string> inside = EntriesBelow(folder);
    // The folder must hold exactly one entry. An empty one is left alone, and so is one with
    // anything beside the test file.
    if (inside.size() != 1) continue;
    auto file = files.find(inside[0]);
    if (file == files.end() || file->second.symlink || file->second.foreign) continue;
    if (locked.count(file->first) > 0 || !isFileName(file->first.substr(folder.size() + 1))) {
      continue;
    }
    // Written before the erase, which invalidates the iterator that the path is read from.
    journal.push_back("delete " + file->first);
    files.erase(file);
    journal.push_back("rmdir " + folder);
    folders.erase(folder);
    removed.push_back(folder);
  }
  return removed;
}

std::optional<platform::DiskSpace> FakeFileService::QueryDiskSpace(const std::string& path) {
  (void)path;
  // Shares its counter with the test folder's QueryDiskSpace, so the number in fail counts both
  // kinds of query together.
  if (Hit(calls.diskSpace, fail.diskSpace)) return std::nullopt;
  return space;
}

void* FakeFileService::AllocateBuffer(std::size_t bytes) {
  ++calls.allocate;
  // A plain switch, not a call number: while it is set, no allocation succeeds.
  if (fail.allocate) return nullptr;
  void* buffer = std::aligned_alloc(4096, bytes);
  if (buffer == nullptr) return nullptr;
  std::memset(buffer, 0, bytes);
  liveBuffers_.insert(buffer);
  return buffer;
}

void FakeFileService::FreeBuffer(void* buffer, std::size_t bytes) {
  (void)bytes;
  ++calls.freed;
  // Only pointers still in the set are freed, so a null, an unknown pointer or a second call with
  // the same one frees nothing, though calls.freed counts it.
  if (liveBuffers_.erase(buffer) > 0) std::free(buffer);
}

// Lists entries at any depth, folders before files. The slash at the end of the prefix keeps
// "/mnt/xy" from counting as below "/mnt/x".
std::vector<std::string> FakeFileService::EntriesBelow(const std::string& folder) const {
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  std::vector<std::string> entries;
  for (const auto& f : folders) {
    if (f.rfind(prefix, 0) == 0) entries.push_back(f);
  }
  for (const auto& [path, node] : files) {
    if (path.rfind(prefix, 0) == 0) entries.push_back(path);
  }
  return entries;
}

std::optional<std::string> FakeDriveLocator::TestLocation(char letter) {
  auto it = locations.find(letter);
  if (it == locations.end()) return std::nullopt;
  return it->second;
}

std::optional<platform::DriveLocator::Location> FakeDriveLocator::Locate(char letter) {
  auto folder = TestLocation(letter);
  if (!folder) return std::nullopt;
  // Without an entry in listed the file system stays unset, and CreateTestFolder then makes no
  // comparison.
  Location location{*folder, std::nullopt};
  if (auto it = listed.find(letter); it != listed.end()) location.listed = it->second;
  return location;
}

}  // namespace vqx::testing
