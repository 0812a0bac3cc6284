// The queued random test: 4 KB blocks at random positions with 32 requests in
// flight while the pass lasts. Each completion submits its successor on the
// same request from inside the completion routine.
#include <cerrno>
#include <memory>
#include <system_error>

#include "bench/bench_tests.h"
#include "bench/pass_protocol.h"

namespace vqx::bench {
namespace {

using detail::PassResult;

constexpr uint32_t QUEUE_DEPTH = 32;
constexpr uint32_t QUEUED_BLOCK = 4096;
constexpr uint32_t WAIT_MS = 1000;
static_assert(QUEUE_DEPTH * QUEUED_BLOCK <= SEQUENTIAL_BLOCK_SIZE,
              "direct I/O gives each request its own block of the run's buffer");

enum class PassState { Running, Finished, Failed };

class QueuedPass;

// One of the QUEUE_DEPTH requests in flight, with what belongs to its current block.
struct QueuedRequest {
  platform::AsyncRequest io;  // io.user: this record
  QueuedPass* pass = nullptr;
  // Bytes of the current block already moved: a short transfer is finished
  // by a request for the rest before the block counts.
  uint32_t moved = 0;
  // When the current block was first submitted: its completion time spans
  // the requests for the rest of a short transfer too.
  uint64_t submittedNs = 0;
  // Where its transfers read into or write from.
  unsigned char* block = nullptr;
};

// One pass of one direction. The worker thread alone touches it: completion
// routines run inside its waits.
class QueuedPass {
 public:
  QueuedPass(Run& run, platform::AsyncFile& file, bool isWrite)
      : run_(run), file_(&file), isWrite_(isWrite), blocks_(run.SequentialBlocks() * 256u) {
    // Through the page cache the kernel copies every block, so all requests
    // share the buffer's first block. A direct transfer moves the device's
    // data into the caller's pages themselves, and a file system that
    // checksums its data (btrfs) checks them there: with one shared block a
    // read landing in it while another is being checked failed that check,
    // reported EIO on a healthy drive and counted a corruption on its disk.
    // So with direct I/O each record has its own block of the 1 MiB buffer
    // (32 x 4 KB), each aligned as the buffer is.
    const bool direct = run.FileIoMode() == platform::IoMode::Direct;
    auto* const buffer = static_cast<unsigned char*>(run.Buffer());
    for (uint32_t i = 0; i < QUEUE_DEPTH; ++i) {
      QueuedRequest& request = requests_[i];
      request.io.user = &request;
      request.pass = this;
      request.block = direct ? buffer + i * QUEUED_BLOCK : buffer;
    }
  }

  // Issues the first request on each record; the pass's clock has started.
  void Fill() {
    filling_ = true;
    for (QueuedRequest& request : requests_) Next(request);
    filling_ = false;
  }

  PassState State() const { return state_; }
  uint64_t Completed() const { return completed_; }
  // Completion routines that the close may still run find no file to cancel on.
  void FileClosing() { file_ = nullptr; }

  static void OnComplete(const platform::Status& result, uint32_t bytes,
                         platform::AsyncRequest* io) {
    auto& request = *static_cast<QueuedRequest*>(io->user);
    request.pass->Completed(request, result, bytes);
  }

 private:
  void Completed(QueuedRequest& request, const platform::Status& result, uint32_t bytes) {
    // A cancelled request arrives here with ECANCELED and is caught by the
    // first check like every other failure.
    if (!result) {
      Fail(result.error());
      return;
    }
    // Nothing moved and no error: the end of the file, which is shorter than
    // the run made it (cut from outside), or a device that takes nothing
    // more; told as a synchronous transfer tells them. No retry can mend that.
    if (bytes == 0) {
      Fail(std::error_code(isWrite_ ? ENOSPC : ENODATA, std::system_category()));
      return;
    }
    request.moved += bytes;
    if (request.moved < QUEUED_BLOCK) {
      if (state_ == PassState::Running && file_ != nullptr) {
        request.io.offset += bytes;
        Submit(request);
      }
      return;
    }
    request.moved = 0;
    run_.Recorder().RecordTransfer(request.submittedNs, QUEUED_BLOCK);
    ++completed_;
    Next(request);
  }

  // The record's next block, while the pass goes on.
  void Next(QueuedRequest& request) {
    // A failed pass issues nothing more and never turns into a finished one.
    if (state_ != PassState::Running || file_ == nullptr) return;
    if (!run_.PassGoesOn()) {
      if (issued_ <= completed_) state_ = PassState::Finished;
      return;
    }
    ++issued_;
    request.io.offset = (run_.NextRandom() % blocks_) * QUEUED_BLOCK;
    request.submittedNs =
        filling_ ? run_.Recorder().TransferStartNow() : run_.Recorder().TransferStart();
    Submit(request);
  }

  // Queues the transfer of the rest of the record's block at its offset.
  void Submit(QueuedRequest& request) {
    unsigned char* const data = request.block + request.moved;
    const uint32_t bytes = QUEUED_BLOCK - request.moved;
    const platform::Status accepted =
        isWrite_ ? file_->SubmitWrite(data, bytes, &request.io, OnComplete)
                 : file_->SubmitRead(data, bytes, &request.io, OnComplete);
    if (!accepted) Fail(accepted.error());
  }

  // Only the first failure is noted: the cancelled requests that follow it
  // only echo it.
  void Fail(const std::error_code& error) {
    if (state_ == PassState::Running && error) run_.NoteCause(error, run_.FilePath());
    if (file_ != nullptr) file_->CancelAll();
    state_ = PassState::Failed;
  }

  Run& run_;
  platform::AsyncFile* file_;
  const bool isWrite_;
  const uint64_t blocks_;
  uint64_t issued_ = 0;
  uint64_t completed_ = 0;
  PassState state_ = PassState::Running;
  // The calls that issue the first request on each record follow no completion.
  bool filling_ = false;
  QueuedRequest requests_[QUEUE_DEPTH];
};

class QueuedDirection final : public detail::Direction {
 public:
  explicit QueuedDirection(bool isWrite) : isWrite_(isWrite) {}

  std::string StatusText(int32_t pass, int32_t passCount) const override {
    const char* name = isWrite_ ? "Write" : "Read";
    if (pass == 0) return detail::FormatText("Preparing... Random %s (QD=%d)", name, QUEUE_DEPTH);
    return detail::FormatText("Random %s %dKB (QD=%d) [%d/%d]", name, 4, QUEUE_DEPTH, pass,
                              passCount);
  }

  uint32_t BytesPerOperation() const override { return QUEUED_BLOCK; }

  PassResult RunPass(Run& run) override {
    std::unique_ptr<platform::AsyncFile> file = run.OpenTestFileAsync();
    if (!file) {
      // Forced io_uring that this system refuses is no fault of the drive's.
      const bool uringRefused = run.NotedCause().category() == platform::UringRefusedCategory();
      return {uringRefused ? &run.Texts().uringUnavailable : &run.Texts().diskCreateFileError};
    }
    // A ring the kernel refuses falls back to the pool file by file.
    run.Result().queuedBackend = file->BackendName();
    const std::string* failText = detail::TransferFailure(run, isWrite_);
    // Lives until the file is closed: the close may still touch its records.
    auto pass = std::make_unique<QueuedPass>(run, *file, isWrite_);
    const uint32_t t0 = run.StartPass();
    pass->Fill();

    for (;;) {
      const bool woke = file->WaitAndComplete(WAIT_MS);
      if (woke && pass->State() == PassState::Failed) {
        (void)Close(*pass, file);
        return {failText};
      }
      if (pass->State() != PassState::Running) break;
      // Requests that stay out for a whole wait after a stop request (a disk
      // that no longer answers) must not hold the run: the pass ends unscored.
      if (!woke && !run.Going()) {
        (void)Close(*pass, file);
        return detail::StoppedPass();
      }
    }

    const platform::Status flushed = isWrite_ ? file->Flush() : platform::Status();
    const platform::Status closed = Close(*pass, file);
    const uint32_t t1 = run.Clock().NowMs();
    if (pass->State() != PassState::Finished) return {failText};  // its cause is noted
    if (!flushed || !closed) {
      run.NoteCause((!flushed ? flushed : closed).error(), run.FilePath());
      return {failText};
    }
    return {nullptr, pass->Completed(), t1 - t0};
  }

 private:
  static platform::Status Close(QueuedPass& pass, std::unique_ptr<platform::AsyncFile>& file) {
    pass.FileClosing();
    const platform::Status closed = file->Close();
    file.reset();
    return closed;
  }

  bool isWrite_;
};

}  // namespace

void RunQueuedRandomTest(Run& run) {
  if (!run.Going()) return;
  QueuedDirection read(false);
  if (!detail::RunDirection(run, read, 6)) return;
  QueuedDirection write(true);
  detail::RunDirection(run, write, 7);
}

}  // namespace vqx::bench
