#include "fake_file_service.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/async_file.h"

namespace vqx::testing {
namespace {

bool Hit(int& counter, int failOn) {
  return ++counter == failOn;
}

void CopyToHead(FakeNode& node, uint64_t offset, const void* data, uint32_t bytes) {
  if (offset >= FAKE_HEAD_BYTES) return;
  const uint64_t end = std::min<uint64_t>(FAKE_HEAD_BYTES, offset + bytes);
  if (node.head.size() < end) node.head.resize(end);
  std::memcpy(node.head.data() + offset, data, end - offset);
}

}  // namespace

class FakeFile final : public platform::File {
 public:
  FakeFile(FakeFileService& service, std::size_t record) : service_(service), record_(record) {
    ++service_.openHandles_;
  }
  ~FakeFile() override { Release(); }

  bool Read(void* buffer, uint32_t bytes) override {
    if (closed_ || Hit(service_.calls.read, service_.fail.read)) return false;
    FakeNode* node = Node();
    if (node == nullptr || position_ + bytes > node->size) return false;
    (void)buffer;
    return Transferred(false, bytes);
  }
  bool Write(const void* buffer, uint32_t bytes) override {
    if (closed_ || Hit(service_.calls.write, service_.fail.write)) return false;
    FakeNode* node = Node();
    if (node == nullptr) return false;
    CopyToHead(*node, position_, buffer, bytes);
    node->size = std::max(node->size, position_ + bytes);
    return Transferred(true, bytes);
  }
  bool Seek(uint64_t offset) override {
    if (closed_ || Hit(service_.calls.seek, service_.fail.seek)) return false;
    position_ = offset;
    return true;
  }
  // A position move and a transfer: fails like either of them.
  bool ReadAt(void* buffer, uint32_t bytes, uint64_t offset) override {
    return Seek(offset) && Read(buffer, bytes);
  }
  bool WriteAt(const void* buffer, uint32_t bytes, uint64_t offset) override {
    return Seek(offset) && Write(buffer, bytes);
  }
  bool Flush() override {
    service_.journal.push_back("flush");
    if (closed_ || Hit(service_.calls.flush, service_.fail.flush)) return false;
    service_.opens[record_].flushed = true;
    return true;
  }
  bool Close() override {
    if (closed_) return false;
    service_.journal.push_back("close");
    Release();
    return !Hit(service_.calls.close, service_.fail.close);
  }

 private:
  FakeNode* Node() {
    auto it = service_.files.find(service_.opens[record_].path);
    return it == service_.files.end() ? nullptr : &it->second;
  }
  bool Transferred(bool write, uint32_t bytes) {
    service_.transfers.push_back({write, false, position_, bytes, record_});
    position_ += bytes;
    ++service_.opens[record_].transfers;
    if (service_.onTransfer) service_.onTransfer();
    return true;
  }
  void Release() {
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

class FakeAsyncFile final : public platform::AsyncFile {
 public:
  FakeAsyncFile(FakeFileService& service, std::size_t record) : service_(service), record_(record) {
    ++service_.openHandles_;
  }
  ~FakeAsyncFile() override {
    if (!closed_) Close();
  }

  bool SubmitRead(void* buffer, uint32_t bytes, platform::AsyncRequest* request,
                  platform::AsyncCompletion done) override {
    (void)buffer;
    return Submit(false, bytes, request, done);
  }
  bool SubmitWrite(const void* buffer, uint32_t bytes, platform::AsyncRequest* request,
                   platform::AsyncCompletion done) override {
    (void)buffer;
    return Submit(true, bytes, request, done);
  }
  void CancelAll() override {
    service_.journal.push_back("cancel");
    for (auto& pending : pending_) pending.cancelled = true;
  }
  uint32_t WaitAlertable(uint32_t timeoutMs) override {
    service_.journal.push_back("wait " + std::to_string(timeoutMs));
    Record().inFlightAtWait.push_back(static_cast<uint32_t>(pending_.size()));
    if (pending_.empty()) return 0;
    // Completes what was in flight on entry; successors wait for the next call.
    const std::size_t count = pending_.size();
    for (std::size_t i = 0; i < count && !pending_.empty(); ++i) Complete();
    return platform::WAIT_IO_COMPLETION;
  }
  uint32_t LastError() const override { return lastError_; }
  bool Flush() override {
    service_.journal.push_back("flush");
    if (closed_ || Hit(service_.calls.flush, service_.fail.flush)) return false;
    Record().flushed = true;
    return true;
  }
  bool Close() override {
    if (closed_) return false;
    service_.journal.push_back("close");
    Record().inFlightAtClose = static_cast<uint32_t>(pending_.size());
    for (auto& pending : pending_) pending.cancelled = true;
    while (!pending_.empty()) Complete();
    closed_ = true;
    Record().closed = true;
    --service_.openHandles_;
    return !Hit(service_.calls.asyncClose, service_.fail.asyncClose);
  }

 private:
  struct Pending {
    platform::AsyncRequest* request;
    platform::AsyncCompletion done;
    uint32_t bytes;
    bool write;
    bool cancelled;
  };

  FakeOpenRecord& Record() { return service_.opens[record_]; }

  bool Submit(bool write, uint32_t bytes, platform::AsyncRequest* request,
              platform::AsyncCompletion done) {
    if (closed_ || service_.fail.refuseSubmits) {
      lastError_ = 5;
      return false;
    }
    lastError_ = 0;
    pending_.push_back({request, done, bytes, write, false});
    auto& record = Record();
    ++record.submitted;
    record.maxInFlight = std::max(record.maxInFlight, static_cast<uint32_t>(pending_.size()));
    return true;
  }

  void Complete() {
    const Pending p = pending_.front();
    pending_.pop_front();
    uint32_t error = 0;
    uint32_t bytes = p.bytes;
    auto it = service_.files.find(Record().path);
    if (p.cancelled) {
      error = platform::ERROR_OPERATION_ABORTED;
    } else if (p.write ? Hit(service_.calls.asyncWriteDone, service_.fail.asyncWriteCompletion)
                       : Hit(service_.calls.asyncReadDone, service_.fail.asyncReadCompletion)) {
      error = 23;
    } else if (it == service_.files.end() ||
               (!p.write && p.request->offset + p.bytes > it->second.size)) {
      error = 38;  // end of file
    }
    if (error != 0) {
      bytes = 0;
    } else {
      if (p.write) it->second.size = std::max(it->second.size, p.request->offset + p.bytes);
      service_.transfers.push_back({p.write, true, p.request->offset, p.bytes, record_});
      ++Record().transfers;
      ++Record().completedOk;
      if (service_.onTransfer) service_.onTransfer();
    }
    p.done(error, bytes, p.request);
  }

  FakeFileService& service_;
  std::size_t record_;
  std::deque<Pending> pending_;
  uint32_t lastError_ = 0;
  bool closed_ = false;
};

FakeFileService::FakeFileService() = default;

FakeFileService::~FakeFileService() {
  for (void* buffer : liveBuffers_) std::free(buffer);
}

bool FakeFileService::ParentExists(const std::string& path) const {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  if (slash == 0) return true;  // the root folder
  return folders.count(path.substr(0, slash)) > 0;
}

std::unique_ptr<platform::File> FakeFileService::Open(const std::string& path,
                                                      platform::OpenMode mode,
                                                      platform::AccessHint hint,
                                                      platform::IoMode io) {
  if (Hit(calls.open, fail.open)) return nullptr;
  const bool exists = files.count(path) > 0 || folders.count(path) > 0;
  if (mode == platform::OpenMode::CreateNew) {
    if (exists || !ParentExists(path)) return nullptr;
    files[path] = FakeNode{};
  } else {
    auto it = files.find(path);
    if (it == files.end() || it->second.symlink) return nullptr;
  }
  journal.push_back("open " + path);
  FakeOpenRecord record;
  record.path = path;
  record.mode = mode;
  record.hint = hint;
  record.io = io;
  opens.push_back(record);
  return std::make_unique<FakeFile>(*this, opens.size() - 1);
}

std::unique_ptr<platform::AsyncFile> FakeFileService::OpenAsync(const std::string& path,
                                                               platform::IoMode io) {
  if (Hit(calls.openAsync, fail.openAsync)) return nullptr;
  auto it = files.find(path);
  if (it == files.end() || it->second.symlink) return nullptr;
  journal.push_back("open " + path);
  FakeOpenRecord record;
  record.path = path;
  record.hint = platform::AccessHint::Random;
  record.io = io;
  record.async = true;
  opens.push_back(record);
  return std::make_unique<FakeAsyncFile>(*this, opens.size() - 1);
}

platform::DirectIoSupport FakeFileService::CheckDirectIo(const std::string& folder, uint32_t) {
  directIoChecks.push_back(folder);
  return directIo;
}

platform::CreateDirResult FakeFileService::CreateDirectory(const std::string& path) {
  if (Hit(calls.createDir, fail.createDir)) return platform::CreateDirResult::Failed;
  if (folders.count(path) > 0 || files.count(path) > 0) return platform::CreateDirResult::Exists;
  if (!ParentExists(path)) return platform::CreateDirResult::Failed;
  folders.insert(path);
  journal.push_back("mkdir " + path);
  if (onCreateDirectory) onCreateDirectory(path);
  return platform::CreateDirResult::Created;
}

bool FakeFileService::RemoveDirectory(const std::string& path) {
  ++calls.removeDir;
  if (folders.count(path) == 0 || !EntriesBelow(path).empty()) return false;
  folders.erase(path);
  journal.push_back("rmdir " + path);
  return true;
}

bool FakeFileService::DeleteFile(const std::string& path) {
  ++calls.deleteFile;
  if (files.erase(path) == 0) return false;
  journal.push_back("delete " + path);
  return true;
}

std::optional<platform::DiskSpace> FakeFileService::QueryDiskSpace(const std::string& path) {
  (void)path;
  if (Hit(calls.diskSpace, fail.diskSpace)) return std::nullopt;
  return space;
}

void* FakeFileService::AllocateBuffer(std::size_t bytes) {
  ++calls.allocate;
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
  if (liveBuffers_.erase(buffer) > 0) std::free(buffer);
}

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

}  // namespace vqx::testing
