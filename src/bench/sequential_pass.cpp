// The sequential test: whole sweeps of the test file in 1 MiB blocks.
#include "bench/engine_state.h"
#include "bench/pass_protocol.h"
#include "bench/run_recorder.h"

namespace vqx::bench {
namespace {

using detail::PassResult;

class SequentialDirection final : public detail::Direction {
 public:
  explicit SequentialDirection(bool isWrite) : isWrite_(isWrite) {}

  std::string StatusText(int32_t pass, int32_t passCount) const override {
    const char* name = isWrite_ ? "Write" : "Read";
    if (pass == 0) return detail::FormatText("Preparing... Sequential %s", name);
    return detail::FormatText("Sequential %s [%d/%d]", name, pass, passCount);
  }

  uint32_t BytesPerOperation() const override { return detail::SEQUENTIAL_BLOCK_SIZE; }

  PassResult RunPass(BenchmarkContext& context) override {
    const auto& state = detail::State();
    auto file = detail::OpenTestFile(platform::AccessHint::Sequential);
    if (!file) return {&context.msgDiskCreateFileError};
    const SharedText* failText = isWrite_ ? &context.msgDiskWriteError : &context.msgDiskReadError;
    void* const buffer = state.testBuffer;
    const uint32_t blockSize = state.sequentialBlockSize;
    const uint64_t blockCount = state.sequentialBlockCount;

    const uint32_t t0 = detail::StartPassTimer(context);
    uint64_t operations = 0;
    do {
      for (uint64_t block = 0; block < blockCount; ++block) {
        const platform::Status done =
            isWrite_ ? file->Write(buffer, blockSize) : file->Read(buffer, blockSize);
        if (!done) return detail::FailedPass(*file, isWrite_, failText, done);
        detail::RecordTransfer(0, blockSize);
        ++operations;
      }
      // A failed rewind would read past the end or grow the file.
      if (const platform::Status rewound = file->Seek(0); !rewound) {
        return detail::FailedPass(*file, isWrite_, failText, rewound);
      }
    } while (detail::passTimerActive.load(std::memory_order_acquire) == 1);
    return detail::FinishedPass(*file, isWrite_, failText, operations, t0);
  }

 private:
  bool isWrite_;
};

}  // namespace

void SequentialTest(BenchmarkContext& context) {
  if (!detail::IsRunning(context)) return;
  SequentialDirection read(false);
  if (!detail::RunDirection(context, read, context.score[0])) return;
  SequentialDirection write(true);
  detail::RunDirection(context, write, context.score[1]);
}

}  // namespace vqx::bench
