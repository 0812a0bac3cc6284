// Thread-pool backend of AsyncFile, for machines where io_uring is refused.
// A few threads do positioned pread/pwrite; finished requests are queued back
// and their routines run on the issuing thread inside WaitAndComplete.

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/linux/async_backends.h"
#include "platform/linux/async_slots.h"
#include "platform/linux/posix_open.h"

namespace vqx::platform::linux_detail {
namespace {

// A first-in first-out queue of fixed capacity that never allocates after construction.
template <typename T>
class FixedQueue {
 public:
  explicit FixedQueue(std::size_t capacity) : items_(capacity) {}
  bool Empty() const { return count_ == 0; }
  std::size_t Size() const { return count_; }
  void Push(const T& item) {
    items_[(head_ + count_) % items_.size()] = item;
    ++count_;
  }
  const T& Front() const { return items_[head_]; }
  T Pop() {
    T item = items_[head_];
    head_ = (head_ + 1) % items_.size();
    --count_;
    return item;
  }

 private:
  std::vector<T> items_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

struct Finished {
  unsigned index = 0;
  int64_t result = 0;  // bytes, or a negative errno
};

int64_t Transfer(int fd, const AsyncSlot& job) {
  auto* at = static_cast<char*>(job.buffer);
  uint64_t done = 0;
  while (done < job.bytes) {
    const std::size_t want = job.bytes - done;
    const off_t where = static_cast<off_t>(job.offset + done);
    const ssize_t n =
        job.write ? pwrite(fd, at + done, want, where) : pread(fd, at + done, want, where);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -static_cast<int64_t>(errno);
    if (n == 0) break;  // end of the file: a short transfer
    done += static_cast<uint64_t>(n);
  }
  return static_cast<int64_t>(done);
}

class ThreadPoolFile final : public AsyncFile {
 public:
  explicit ThreadPoolFile(int fd)
      : fd_(fd), slots_(kMaxOutstanding), work_(kMaxOutstanding), finished_(kMaxOutstanding) {
    pending_.reserve(kMaxOutstanding);
    batch_.reserve(kMaxOutstanding);
  }
  const char* BackendName() const override { return "threads"; }
  ~ThreadPoolFile() override {
    if (fd_ >= 0) (void)Close();
  }
  ThreadPoolFile(const ThreadPoolFile&) = delete;
  ThreadPoolFile& operator=(const ThreadPoolFile&) = delete;

  // Starts the pool; false when no thread could be started.
  bool Start() {
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 4u, 8u);
    try {
      for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      if (threads_.empty()) return false;
    }
    return true;
  }

  Status SubmitRead(void* buffer, uint32_t bytes, AsyncRequest* request,
                    AsyncCompletion done) override {
    return Queue(buffer, bytes, request, done, false);
  }
  Status SubmitWrite(const void* buffer, uint32_t bytes, AsyncRequest* request,
                     AsyncCompletion done) override {
    return Queue(const_cast<void*>(buffer), bytes, request, done, true);
  }

  void CancelAll() override {
    std::lock_guard lock(mutex_);
    // Work nobody has picked up is dropped; work in progress finishes but is
    // reported as cancelled, like everything else outstanding.
    while (!work_.Empty()) finished_.Push(Finished{work_.Pop(), -ECANCELED});
    for (unsigned index : pending_) finished_.Push(Finished{index, -ECANCELED});
    pending_.clear();
    for (unsigned i = 0; i < slots_.Capacity(); ++i) {
      if (slots_[i].inUse) slots_[i].cancelled = true;
    }
  }

  bool WaitAndComplete(uint32_t timeoutMs) override {
    HandOver();
    {
      std::unique_lock lock(mutex_);
      doneCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                       [this] { return !finished_.Empty(); });
      while (!finished_.Empty()) batch_.push_back(finished_.Pop());
    }
    bool ran = false;
    for (const Finished& item : batch_) {
      if (!slots_[item.index].inUse) continue;
      RunCompletion(slots_, item.index, item.result);
      ran = true;
    }
    batch_.clear();
    return ran;
  }

  Status Flush() override { return FlushDescriptor(fd_); }

  Status Close() override {
    if (fd_ < 0) return Status::FromErrno(EBADF);
    CancelAll();
    {
      std::unique_lock lock(mutex_);
      // Every request is now finished or in a thread's hands; wait for those.
      doneCv_.wait(lock, [this] { return busy_ == 0; });
      while (!finished_.Empty()) slots_.Release(finished_.Pop().index);
      stop_ = true;
    }
    workCv_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    return CloseDescriptor(fd_);
  }

 private:
  Status Queue(void* buffer, uint32_t bytes, AsyncRequest* request, AsyncCompletion done,
               bool write) {
    int index = -1;
    const Status taken = TakeSlot(slots_, fd_, buffer, bytes, request, done, write, index);
    if (!taken) return taken;
    pending_.push_back(static_cast<unsigned>(index));
    return Status();
  }

  // Gives the requests queued since the last wait to the pool, under one lock.
  void HandOver() {
    if (pending_.empty()) return;
    const std::size_t count = pending_.size();
    {
      std::lock_guard lock(mutex_);
      for (unsigned index : pending_) work_.Push(index);
    }
    pending_.clear();
    if (count >= threads_.size()) {
      workCv_.notify_all();
    } else {
      for (std::size_t i = 0; i < count; ++i) workCv_.notify_one();
    }
  }

  // A write waits while another one is in progress: buffered writes to one file
  // take the inode's lock one at a time anyway, and threads that queue for it
  // spin on it first, which cost several times the writes themselves. io_uring
  // runs buffered writes to one file one after the other too.
  bool CanTakeWork() const { return !work_.Empty() && !(writing_ && slots_[work_.Front()].write); }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      workCv_.wait(lock, [this] { return stop_ || CanTakeWork(); });
      if (stop_) return;
      const unsigned index = work_.Pop();
      const AsyncSlot job = slots_[index];  // written before it was queued, under this lock
      ++busy_;
      if (job.write) writing_ = true;
      if (CanTakeWork()) workCv_.notify_one();
      lock.unlock();
      const int64_t result = Transfer(fd_, job);
      lock.lock();
      --busy_;
      if (job.write) writing_ = false;
      finished_.Push(Finished{index, result});
      doneCv_.notify_all();
    }
  }

  int fd_;
  AsyncSlotTable slots_;           // touched by the issuing thread; jobs copied under mutex_
  std::vector<unsigned> pending_;  // issuing thread only
  std::vector<Finished> batch_;    // issuing thread only
  std::mutex mutex_;
  std::condition_variable workCv_;
  std::condition_variable doneCv_;
  FixedQueue<unsigned> work_;      // guarded by mutex_
  FixedQueue<Finished> finished_;  // guarded by mutex_
  unsigned busy_ = 0;              // guarded by mutex_
  bool stop_ = false;              // guarded by mutex_
  bool writing_ = false;           // guarded by mutex_: a thread is writing
  std::vector<std::thread> threads_;
};

}  // namespace

std::unique_ptr<AsyncFile> OpenThreadPoolFile(const DescriptorOpener& open) {
  const int fd = open();
  if (fd < 0) return nullptr;
  posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  auto file = std::make_unique<ThreadPoolFile>(fd);
  if (!file->Start()) return nullptr;
  return file;
}

}  // namespace vqx::platform::linux_detail

namespace vqx::platform::linux_detail {
bool IsThreadPoolFile(const AsyncFile& file) {
  return dynamic_cast<const ThreadPoolFile*>(&file) != nullptr;
}
}  // namespace vqx::platform::linux_detail
