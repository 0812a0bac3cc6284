// io_uring backend of AsyncFile. Requests are prepared into the submission
// ring without a system call; one io_uring_submit_and_wait_timeout per wait
// hands them over and waits, so a wait that runs 32 routines whose routines
// queue 32 successors costs one system call.
//
// A file opened for direct I/O is the exception: each request is handed over
// as soon as it is queued. There every request goes to the drive, and
// successors held back for the next wait reach it in bursts: 4 KB random reads
// at 32 in flight on a virtio disk gave about 480 MB/s batched against 615 MB/s
// handed over one by one (fio's io_uring engine, which submits each request
// by default, 520-545 MB/s on the same file system). Through the page cache a
// read is a copy done inside the submission, and one system call per request
// would cost more than the copy: 3.4-3.7 GB/s batched against 1.9-2.0 GB/s.

#include <errno.h>
#include <fcntl.h>
#include <liburing.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/linux/async_backends.h"
#include "platform/linux/async_slots.h"
#include "platform/linux/posix_open.h"

namespace vqx::platform::linux_detail {
namespace {

// user_data of internal operations (cancels), whose completions are dropped.
constexpr uint64_t kInternal = 0;

// io_uring_enter failing this many times in a row, with nothing completed in
// between, is a ring that no longer answers (a seccomp filter or a
// container's policy that lets the set-up through but not the calls, or
// fails them all with EINTR), not a passing condition: a signal interrupts
// one call, and the next one waits. Refused calls cost about a microsecond
// each, so the count is reached within milliseconds.
constexpr int kFailedEntersInARow = 1000;

// Whether a failed io_uring_enter may succeed when simply called again.
bool PassingEnterError(int rc) {
  return rc == -EINTR || rc == -EAGAIN || rc == -EBUSY;
}

// Set by tests to act as an older kernel would.
unsigned maskedFeatures = 0;
bool hideReadWrite = false;

// Whether the ring can do everything this backend asks of it. READ and WRITE
// came with 5.6 (a kernel without them has no probe either); without
// EXT_ARG (before 5.11) liburing times a wait out with a TIMEOUT request of its
// own, whose completion (LIBURING_UDATA_TIMEOUT) the reaping skips.
bool RingHasWhatItNeeds(io_uring& ring) {
  io_uring_probe* probe = io_uring_get_probe_ring(&ring);
  if (probe == nullptr) return false;
  bool ok = !hideReadWrite && io_uring_opcode_supported(probe, IORING_OP_READ) &&
            io_uring_opcode_supported(probe, IORING_OP_WRITE) &&
            io_uring_opcode_supported(probe, IORING_OP_ASYNC_CANCEL) &&
            io_uring_opcode_supported(probe, IORING_OP_NOP);
  if ((ring.features & IORING_FEAT_EXT_ARG) == 0) {
    ok = ok && io_uring_opcode_supported(probe, IORING_OP_TIMEOUT);
  }
  io_uring_free_probe(probe);
  return ok;
}

class UringFile final : public AsyncFile {
 public:
  UringFile(int fd, bool handEachOver)
      : fd_(fd), handEachOver_(handEachOver), slots_(kMaxOutstanding) {
    queued_.reserve(kMaxOutstanding);
  }
  const char* BackendName() const override { return "io_uring"; }
  ~UringFile() override {
    if (ready_ && fd_ >= 0) {
      (void)Close();
    } else if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  // Sets the ring up; returns 0 or a negative errno.
  //
  // The thread that opens the file is its only issuer (SINGLE_ISSUER), and
  // completions are posted only when that thread waits (DEFER_TASKRUN): the
  // kernel's write worker then queues each finished write for the next wait
  // instead of interrupting the thread with task work, and wakes it only when
  // the completion it waits for is there. Kernels before 6.1 refuse these
  // flags; the ring is then set up without them.
  int Init() {
    io_uring_params params{};
    params.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
    int rc = io_uring_queue_init_params(kMaxOutstanding, &ring_, &params);
    if (rc == -EINVAL) rc = io_uring_queue_init(kMaxOutstanding, &ring_, 0);
    if (rc != 0) return rc;
    ring_.features &= ~maskedFeatures;
    if (!RingHasWhatItNeeds(ring_)) {
      io_uring_queue_exit(&ring_);
      return -EOPNOTSUPP;
    }
    rc = AnswersANop();
    if (rc != 0) {
      io_uring_queue_exit(&ring_);
      return rc;
    }
    ready_ = true;
    return 0;
  }
  UringFile(const UringFile&) = delete;
  UringFile& operator=(const UringFile&) = delete;

  Status SubmitRead(void* buffer, uint32_t bytes, AsyncRequest* request,
                    AsyncCompletion done) override {
    return Queue(buffer, bytes, request, done, false);
  }
  Status SubmitWrite(const void* buffer, uint32_t bytes, AsyncRequest* request,
                     AsyncCompletion done) override {
    return Queue(const_cast<void*>(buffer), bytes, request, done, true);
  }

  void CancelAll() override {
    if (fd_ < 0) return;
    bool toKernel = false;
    for (unsigned i = 0; i < slots_.Capacity(); ++i) {
      AsyncSlot& slot = slots_[i];
      if (!slot.inUse || slot.cancelled) continue;
      slot.cancelled = true;
      if (slot.queued != nullptr) {
        // Not handed over yet: the prepared entry becomes a no-op.
        auto* sqe = static_cast<io_uring_sqe*>(slot.queued);
        io_uring_prep_nop(sqe);
        io_uring_sqe_set_data64(sqe, i + 1);
        continue;
      }
      io_uring_sqe* sqe = GetSqe();
      if (sqe == nullptr) continue;  // it still completes, and is reported as cancelled
      io_uring_prep_cancel64(sqe, i + 1, 0);
      io_uring_sqe_set_data64(sqe, kInternal);
      toKernel = true;
    }
    if (toKernel) {
      io_uring_submit(&ring_);
      MarkHandedOver();
    }
  }

  bool WaitAndComplete(uint32_t timeoutMs) override {
    if (fd_ < 0) {
      usleep(static_cast<useconds_t>(timeoutMs) * 1000u);
      return false;
    }
    if (broken_ == 0) Wait(timeoutMs);
    bool ran = false;
    unsigned count = Reap();
    for (unsigned i = 0; i < count; ++i) {
      const int index = SlotOf(batch_[i].tag);
      if (index < 0) continue;
      if (!slots_[static_cast<unsigned>(index)].inUse) continue;
      RunCompletion(slots_, static_cast<unsigned>(index), batch_[i].result);
      ran = true;
    }
    if (broken_ != 0) {
      // Nothing outstanding will ever be reported: each request ends with
      // the ring's error, so the caller fails at once instead of waiting.
      for (unsigned i = 0; i < slots_.Capacity(); ++i) {
        if (!slots_[i].inUse) continue;
        RunCompletion(slots_, i, broken_);
        ran = true;
      }
      if (!ran) usleep(static_cast<useconds_t>(timeoutMs) * 1000u);
    }
    return ran;
  }

  Status Flush() override { return FlushDescriptor(fd_); }

  Status Close() override {
    if (fd_ < 0) return Status::FromErrno(EBADF);
    CancelAll();
    // Wait until the kernel has given back every record and buffer; no
    // routine runs, as the caller may be tearing its state down. A ring
    // that no longer answers is left to the kernel, which cancels and waits
    // for its requests when it is torn down.
    while (slots_.Outstanding() > 0 && broken_ == 0) {
      Wait(1000);
      const unsigned count = Reap();
      for (unsigned i = 0; i < count; ++i) {
        const int index = SlotOf(batch_[i].tag);
        if (index >= 0 && slots_[static_cast<unsigned>(index)].inUse) {
          slots_.Release(static_cast<unsigned>(index));
        }
      }
    }
    io_uring_queue_exit(&ring_);
    return CloseDescriptor(fd_);
  }

 private:
  struct Completed {
    uint64_t tag;
    int64_t result;
  };

  // The slot a completion belongs to, or -1 for the completions of internal
  // operations, of liburing's own timeouts, and anything else no request of
  // this file was tagged with.
  int SlotOf(uint64_t tag) const {
    if (tag == kInternal || tag == LIBURING_UDATA_TIMEOUT || tag > slots_.Capacity()) return -1;
    return static_cast<int>(tag - 1);
  }

  Status Queue(void* buffer, uint32_t bytes, AsyncRequest* request, AsyncCompletion done,
               bool write) {
    if (broken_ != 0 && fd_ >= 0) return Status::FromErrno(-broken_);
    int index = -1;
    const Status taken = TakeSlot(slots_, fd_, buffer, bytes, request, done, write, index);
    if (!taken) return taken;
    io_uring_sqe* sqe = GetSqe();
    if (sqe == nullptr) {
      slots_.Release(static_cast<unsigned>(index));
      return Status::FromErrno(EAGAIN);
    }
    if (write) {
      io_uring_prep_write(sqe, fd_, buffer, bytes, request->offset);
    } else {
      io_uring_prep_read(sqe, fd_, buffer, bytes, request->offset);
    }
    io_uring_sqe_set_data64(sqe, static_cast<uint64_t>(index) + 1);
    slots_[static_cast<unsigned>(index)].queued = sqe;
    queued_.push_back(static_cast<unsigned>(index));
    if (handEachOver_) {
      // Entries the kernel could not take now stay in the ring for the next
      // wait's submission; a cancel for them is then queued behind them.
      io_uring_submit(&ring_);
      MarkHandedOver();
    }
    return Status();
  }

  // A free submission entry; when the ring is full, hands the prepared ones over first.
  io_uring_sqe* GetSqe() {
    io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
    if (sqe != nullptr) return sqe;
    io_uring_submit(&ring_);
    MarkHandedOver();
    return io_uring_get_sqe(&ring_);
  }

  void MarkHandedOver() {
    for (unsigned index : queued_) slots_[index].queued = nullptr;
    queued_.clear();
  }

  // Hands over what is queued and waits for at least one completion, at most
  // timeoutMs (a signal does not cut the wait short). A ring that no longer
  // answers (see kFailedEntersInARow) is marked broken_.
  int Wait(uint32_t timeoutMs) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    int64_t leftNs = static_cast<int64_t>(timeoutMs) * 1000000;
    for (;;) {
      __kernel_timespec ts{};
      ts.tv_sec = leftNs / 1000000000;
      ts.tv_nsec = leftNs % 1000000000;
      io_uring_cqe* cqe = nullptr;
      const int rc = io_uring_submit_and_wait_timeout(&ring_, &cqe, 1, &ts, nullptr);
      MarkHandedOver();
      // Completions, -ETIME on time-out, or a hard error. Without EXT_ARG a
      // wait also ends on the timeout request of an earlier wait, or at a
      // signal, with nothing of ours there: it goes on for the time left.
      const bool ours = io_uring_cq_ready(&ring_) > 0 && !DropForeignCompletions();
      if (ours || rc >= 0 || rc == -ETIME) {
        failedEnters_ = 0;
      } else if (!PassingEnterError(rc) || ++failedEnters_ >= kFailedEntersInARow) {
        broken_ = rc;
        return rc;
      }
      if (ours || (rc < 0 && rc != -EINTR && rc != -ETIME)) return rc;
      if (rc != -EINTR && (ring_.features & IORING_FEAT_EXT_ARG) != 0) return rc;
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const int64_t spentNs =
          (now.tv_sec - start.tv_sec) * 1000000000 + (now.tv_nsec - start.tv_nsec);
      leftNs = static_cast<int64_t>(timeoutMs) * 1000000 - spentNs;
      if (leftNs <= 0) return -ETIME;
    }
  }

  // Whether the ring does what it is set up for: one no-op handed over and
  // reaped. Returns 0 or the negative errno of io_uring_enter. A process
  // whose filter lets io_uring_setup through but refuses io_uring_enter is
  // found here, before a run starts, and gets the thread pool instead.
  int AnswersANop() {
    io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
    if (sqe == nullptr) return -EBUSY;
    io_uring_prep_nop(sqe);
    io_uring_sqe_set_data64(sqe, kInternal);
    int rc = 0;
    for (int tries = 0; tries < kFailedEntersInARow; ++tries) {
      io_uring_cqe* cqe = nullptr;
      rc = io_uring_submit_and_wait_timeout(&ring_, &cqe, 1, nullptr, nullptr);
      if (rc >= 0 || !PassingEnterError(rc)) break;
    }
    if (rc < 0) return rc;
    while (io_uring_cq_ready(&ring_) > 0) io_uring_cq_advance(&ring_, io_uring_cq_ready(&ring_));
    return 0;
  }

  // Frees the ring's entries when every available completion is one that no
  // routine waits for; true then (nothing of ours is there yet).
  bool DropForeignCompletions() {
    for (;;) {
      std::array<io_uring_cqe*, 64> cqes{};
      const unsigned got = io_uring_peek_batch_cqe(&ring_, cqes.data(), cqes.size());
      if (got == 0) return true;
      for (unsigned i = 0; i < got; ++i) {
        if (SlotOf(io_uring_cqe_get_data64(cqes[i])) >= 0) return false;
      }
      io_uring_cq_advance(&ring_, got);
    }
  }

  // Moves every available completion into batch_ and frees the ring's entries.
  unsigned Reap() {
    unsigned count = 0;
    while (count < batch_.size()) {
      std::array<io_uring_cqe*, 64> cqes{};
      const unsigned want = std::min<unsigned>(64, static_cast<unsigned>(batch_.size()) - count);
      const unsigned got = io_uring_peek_batch_cqe(&ring_, cqes.data(), want);
      if (got == 0) break;
      for (unsigned i = 0; i < got; ++i) {
        batch_[count++] = Completed{io_uring_cqe_get_data64(cqes[i]), cqes[i]->res};
      }
      io_uring_cq_advance(&ring_, got);
    }
    return count;
  }

  int fd_;
  const bool handEachOver_;  // opened for direct I/O: no batching, see the top
  bool ready_ = false;
  // The negative errno of a ring that no longer answers, else 0.
  int broken_ = 0;
  int failedEnters_ = 0;  // io_uring_enter calls failed in a row
  io_uring ring_{};
  AsyncSlotTable slots_;
  std::vector<unsigned> queued_;  // slots whose entries are prepared but not handed over
  std::array<Completed, 2 * kMaxOutstanding> batch_{};
};

}  // namespace

std::unique_ptr<AsyncFile> OpenUringFile(const DescriptorOpener& open, int* ringError) {
  if (ringError != nullptr) *ringError = 0;
  const int fd = open();
  if (fd < 0) return nullptr;
  posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  const int flags = fcntl(fd, F_GETFL);
  auto file = std::make_unique<UringFile>(fd, flags >= 0 && (flags & O_DIRECT) != 0);
  const int rc = file->Init();
  if (rc < 0) {
    if (ringError != nullptr) *ringError = rc;
    return nullptr;  // the destructor closes the descriptor
  }
  return file;
}

void RestrictUringForTesting(unsigned features, bool withoutReadWrite) {
  maskedFeatures = features;
  hideReadWrite = withoutReadWrite;
}

bool UringAvailable() {
  static const bool available = [] {
    io_uring ring{};
    if (io_uring_queue_init(2, &ring, 0) < 0) return false;
    io_uring_queue_exit(&ring);
    return true;
  }();
  return available;
}

}  // namespace vqx::platform::linux_detail

namespace vqx::platform::linux_detail {
bool IsUringFile(const AsyncFile& file) {
  return dynamic_cast<const UringFile*>(&file) != nullptr;
}
}  // namespace vqx::platform::linux_detail
