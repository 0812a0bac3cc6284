// The queued random test: 4 KB blocks at random positions with 32 requests in
// flight while the pass timer runs. Each completion submits its successor on
// the same request record from inside the completion routine.
#include <cerrno>
#include <memory>
#include <system_error>

#include "bench/engine_state.h"
#include "bench/pass_protocol.h"
#include "bench/run_recorder.h"

namespace vqx::bench {
namespace {

using detail::PassResult;

constexpr uint32_t QUEUE_DEPTH = 32;
constexpr uint32_t REQUEST_RECORDS = 256;
constexpr uint32_t QUEUED_BLOCK = 4096;
constexpr uint32_t WAIT_MS = 1000;

enum PassState : int32_t { PASS_RUNNING = 1, PASS_FINISHED = 2, PASS_FAILED = 3 };

// Shared by the test and the completion routine; the worker thread alone
// touches them (completion routines run inside its waits).
struct QueuedPass {
  platform::AsyncFile* file = nullptr;
  void* buffer = nullptr;
  uint64_t blocks = 0;
  bool isWrite = false;
  uint32_t issued = 0;
  uint32_t completed = 0;
  int32_t state = PASS_FINISHED;
  // The direct calls that issue the first request on each record, which are
  // no completions.
  bool filling = false;
  // Bytes of each record's current block already moved: a short transfer is
  // finished by a request for the rest before the block counts.
  platform::AsyncRequest* records = nullptr;
  uint32_t moved[QUEUE_DEPTH] = {};
  // When each record's current block was first submitted: its completion
  // time spans the requests for the rest of a short transfer too.
  uint64_t submittedNs[QUEUE_DEPTH] = {};
};
QueuedPass queued;

// Fails the pass for `error`. Only the first failure is noted: the cancelled
// requests that follow it only echo it.
void FailQueuedPass(const std::error_code& error) {
  if (queued.state == PASS_RUNNING && error) {
    detail::NoteCause(error, detail::State().testFilePath);
  }
  if (queued.file != nullptr) queued.file->CancelAll();
  queued.state = PASS_FAILED;
}

// Queues the transfer of the record's block from byte `from` on, at request->offset.
void Submit(platform::AsyncRequest* request, uint32_t from) {
  auto* data = static_cast<unsigned char*>(queued.buffer) + from;
  const uint32_t bytes = QUEUED_BLOCK - from;
  const platform::Status accepted =
      queued.isWrite ? queued.file->SubmitWrite(data, bytes, request, OnQueuedIoComplete)
                     : queued.file->SubmitRead(data, bytes, request, OnQueuedIoComplete);
  if (!accepted) FailQueuedPass(accepted.error());
}

// The rest of a block whose transfer moved only `bytes` of it, `moved` in all.
void SubmitRest(platform::AsyncRequest* request, uint32_t bytes, uint32_t moved) {
  request->offset += bytes;
  Submit(request, moved);
}

class QueuedDirection final : public detail::Direction {
 public:
  QueuedDirection(platform::AsyncRequest* records, bool isWrite)
      : records_(records), isWrite_(isWrite) {}

  std::string StatusText(int32_t pass, int32_t passCount) const override {
    const char* name = isWrite_ ? "Write" : "Read";
    if (pass == 0) return detail::FormatText("Preparing... Random %s (QD=%d)", name, QUEUE_DEPTH);
    return detail::FormatText("Random %s %dKB (QD=%d) [%d/%d]", name, 4, QUEUE_DEPTH, pass,
                              passCount);
  }

  uint32_t BytesPerOperation() const override { return QUEUED_BLOCK; }

  PassResult RunPass(BenchmarkContext& context) override {
    const auto& state = detail::State();
    std::unique_ptr<platform::AsyncFile> file = detail::OpenTestFileAsync();
    if (!file) return {&context.msgDiskCreateFileError};
    const SharedText* failText = isWrite_ ? &context.msgDiskWriteError : &context.msgDiskReadError;

    queued.file = file.get();
    queued.buffer = state.testBuffer;
    queued.blocks = (state.testSizeBytes >> 20) * 256u;
    queued.state = PASS_RUNNING;
    queued.isWrite = isWrite_;
    queued.issued = 0;
    queued.completed = 0;
    queued.records = records_;
    for (uint32_t& bytes : queued.moved) bytes = 0;
    const uint32_t t0 = detail::StartPassTimer(context);

    queued.filling = true;
    for (uint32_t i = 0; i < QUEUE_DEPTH; ++i) OnQueuedIoComplete({}, 0, &records_[i]);
    queued.filling = false;

    for (;;) {
      const bool woke = file->WaitAndComplete(WAIT_MS);
      if (woke && queued.state != PASS_RUNNING &&
          queued.state != PASS_FINISHED) {
        (void)CloseQueuedFile(file);
        return {failText};
      }
      if (queued.state != PASS_RUNNING) break;
      // Requests that stay out for a whole wait after a stop request (a disk
      // that no longer answers) must not hold the run: the pass ends unscored.
      if (!woke && !detail::IsRunning(context)) {
        (void)CloseQueuedFile(file);
        return detail::StoppedPass();
      }
    }

    const platform::Status flushed = isWrite_ ? file->Flush() : platform::Status();
    const platform::Status closed = CloseQueuedFile(file);
    const uint32_t t1 = detail::EngineClock().NowMs();
    if (queued.state != PASS_FINISHED) return {failText};  // its cause is noted
    if (!flushed || !closed) {
      detail::NoteCause((!flushed ? flushed : closed).error(), state.testFilePath);
      return {failText};
    }
    return {nullptr, queued.completed, t1 - t0};
  }

 private:
  // Completion routines that the close may still run find no file to cancel on.
  static platform::Status CloseQueuedFile(std::unique_ptr<platform::AsyncFile>& file) {
    queued.file = nullptr;
    const platform::Status closed = file->Close();
    file.reset();
    return closed;
  }

  platform::AsyncRequest* records_;
  bool isWrite_;
};

}  // namespace

void OnQueuedIoComplete(const platform::Status& result, uint32_t bytes,
                        platform::AsyncRequest* request) {
  // A cancelled request arrives here with ECANCELED and is caught by the
  // first check like every other failure.
  if (!result) {
    FailQueuedPass(result.error());
    return;
  }
  if (!queued.filling) {
    // Nothing moved and no error: the end of the file, which is shorter than
    // the run made it (cut from outside), or a device that takes nothing
    // more; told as a synchronous transfer tells them. No retry can mend that.
    if (bytes == 0) {
      FailQueuedPass(std::error_code(queued.isWrite ? ENOSPC : ENODATA, std::system_category()));
      return;
    }
    uint32_t& moved = queued.moved[request - queued.records];
    moved += bytes;
    if (moved < QUEUED_BLOCK) {
      if (queued.state == PASS_RUNNING && queued.file != nullptr) SubmitRest(request, bytes, moved);
      return;
    }
    moved = 0;
    detail::RecordTransfer(queued.submittedNs[request - queued.records], QUEUED_BLOCK);
    ++queued.completed;
  }
  // A failed pass issues nothing more and never turns into a finished one.
  if (queued.state != PASS_RUNNING || queued.file == nullptr) return;
  if (detail::passTimerActive.load(std::memory_order_acquire) == 0) {
    if (queued.issued <= queued.completed) queued.state = PASS_FINISHED;
    return;
  }
  ++queued.issued;
  request->offset = (NextRandom() % queued.blocks) * QUEUED_BLOCK;
  queued.submittedNs[request - queued.records] =
      queued.filling ? detail::TransferStartNow() : detail::TransferStart();
  Submit(request, 0);
}

void QueuedRandomTest(BenchmarkContext& context, std::atomic<double>& readSlot,
                      std::atomic<double>& writeSlot) {
  if (!detail::IsRunning(context)) return;
  // Reserved once for both directions; every request of this call lives here.
  auto records = std::make_unique<platform::AsyncRequest[]>(REQUEST_RECORDS);
  QueuedDirection read(records.get(), false);
  if (!detail::RunDirection(context, read, readSlot)) return;
  QueuedDirection write(records.get(), true);
  detail::RunDirection(context, write, writeSlot);
}

}  // namespace vqx::bench
