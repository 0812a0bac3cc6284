// The random test at queue depth 1: single 512 KB or 4 KB blocks at random
// block-aligned positions, checked against the pass timer once per batch.
#include "bench/engine_state.h"
#include "bench/pass_protocol.h"
#include "bench/run_recorder.h"

namespace vqx::bench {
namespace {

using detail::PassResult;

struct RandomShape {
  uint32_t blockBytes;
  uint64_t blocksPerMiB;
  uint32_t batch;  // operations between two looks at the timer
};

class RandomDirection final : public detail::Direction {
 public:
  RandomDirection(int blockKB, const RandomShape& shape, bool isWrite)
      : blockKB_(blockKB), shape_(shape), isWrite_(isWrite) {}

  std::string StatusText(int32_t pass, int32_t passCount) const override {
    const char* name = isWrite_ ? "Write" : "Read";
    if (pass == 0) return detail::FormatText("Preparing... Random %s %dKB", name, blockKB_);
    return detail::FormatText("Random %s %dKB [%d/%d]", name, blockKB_, pass, passCount);
  }

  uint32_t BytesPerOperation() const override { return shape_.blockBytes; }

  PassResult RunPass(BenchmarkContext& context) override {
    const auto& state = detail::State();
    auto file = detail::OpenTestFile(platform::AccessHint::Random);
    if (!file) return {&context.msgDiskCreateFileError};
    const SharedText* failText = isWrite_ ? &context.msgDiskWriteError : &context.msgDiskReadError;
    void* const buffer = state.testBuffer;
    const uint32_t blockBytes = shape_.blockBytes;
    const uint64_t blocks = (state.testSizeBytes >> 20) * shape_.blocksPerMiB;
    const uint32_t batch = shape_.batch;

    const uint32_t t0 = detail::StartPassTimer(context);
    uint64_t operations = 0;
    do {
      for (uint32_t i = 0; i < batch; ++i) {
        const uint64_t position = (NextRandom() % blocks) * blockBytes;
        const uint64_t started = detail::TransferStart();
        const platform::Status done = isWrite_ ? file->WriteAt(buffer, blockBytes, position)
                                               : file->ReadAt(buffer, blockBytes, position);
        if (!done) return detail::FailedPass(*file, isWrite_, failText, done);
        detail::RecordTransfer(started, blockBytes);
        ++operations;
      }
    } while (detail::passTimerActive.load(std::memory_order_acquire) == 1);
    return detail::FinishedPass(*file, isWrite_, failText, operations, t0);
  }

 private:
  int blockKB_;
  RandomShape shape_;
  bool isWrite_;
};

}  // namespace

void RandomTest(BenchmarkContext& context, int blockKB, std::atomic<double>& readSlot,
                std::atomic<double>& writeSlot) {
  RandomShape shape{};
  if (blockKB == 512) {
    shape = {524288u, 2u, 20u};
  } else if (blockKB == 4) {
    shape = {4096u, 256u, 160u};
  } else {
    return;
  }
  if (!detail::IsRunning(context)) return;
  RandomDirection read(blockKB, shape, false);
  if (!detail::RunDirection(context, read, readSlot)) return;
  RandomDirection write(blockKB, shape, true);
  detail::RunDirection(context, write, writeSlot);
}

}  // namespace vqx::bench
