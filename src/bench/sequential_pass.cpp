// The sequential test: whole sweeps of the test file in 1 MiB blocks.
#include "bench/bench_tests.h"
#include "bench/pass_protocol.h"

namespace vqx::bench {
namespace {

using detail::PassResult;

// One loop serves both directions; isWrite_ picks the transfer call, the status word and which
// failure the helpers report.
class SequentialDirection final : public detail::Direction {
 public:
  explicit SequentialDirection(bool isWrite) : isWrite_(isWrite) {}

  std::string StatusText(int32_t pass, int32_t passCount) const override {
    const char* name = isWrite_ ? "Write" : "Read";
    // Pass 0 is the warm-up and has no place in the count, so it is shown as preparation.
    if (pass == 0) return detail::FormatText("Preparing... Sequential %s", name);
    return detail::FormatText("Sequential %s [%d/%d]", name, pass, passCount);
  }

  uint32_t BytesPerOperation() const override { return SEQUENTIAL_BLOCK_SIZE; }

  PassResult RunPass(Run& run) override {
    auto file = run.OpenTestFile(platform::AccessHint::Sequential);
    if (!file) return {&run.Texts().diskCreateFileError};
    void* const buffer = run.Buffer();
    const uint64_t blockCount = run.SequentialBlocks();
    RunRecorder& recorder = run.Recorder();

    // The pass starts once the file is open, so opening it is not part of the measured time.
    const uint32_t t0 = run.StartPass();
    uint64_t operations = 0;
    do {
      // PassGoesOn is asked only between sweeps, so a pass without errors covers the whole file at
      // least once and its operations are a multiple of blockCount: three sweeps of 100 blocks
      // give 300.
      for (uint64_t block = 0; block < blockCount; ++block) {
        const platform::Status done = isWrite_ ? file->Write(buffer, SEQUENTIAL_BLOCK_SIZE)
                                               : file->Read(buffer, SEQUENTIAL_BLOCK_SIZE);
        if (!done) return detail::FailedPass(run, *file, isWrite_, done);
        recorder.RecordTransfer(0, SEQUENTIAL_BLOCK_SIZE);
        ++operations;
      }
      // A failed rewind would read past the end or grow the file.
      if (const platform::Status rewound = file->Seek(0); !rewound) {
        return detail::FailedPass(run, *file, isWrite_, rewound);
      }
    } while (run.PassGoesOn());
    return detail::FinishedPass(run, *file, isWrite_, operations, t0);
  }

 private:
  bool isWrite_;
};

}  // namespace

void RunSequentialTest(Run& run) {
  if (!run.Going()) return;
  SequentialDirection read(false);
  // Reading goes first, as result 0; when it reports false, the write direction is not started.
  if (!detail::RunDirection(run, read, 0)) return;
  SequentialDirection write(true);
  detail::RunDirection(run, write, 1);
}

}  // namespace vqx::bench
