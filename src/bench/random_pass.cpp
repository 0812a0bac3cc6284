// The random test at queue depth 1: single 512 KB or 4 KB blocks at random
// block-aligned positions, checked against the pass length once per batch.
#include "bench/bench_tests.h"
#include "bench/pass_protocol.h"

namespace vqx::bench {
namespace {

using detail::PassResult;

struct RandomShape {
  int blockKB;
  uint32_t blockBytes;
  // Has to agree with blockBytes: blocksPerMiB * blockBytes is 1 MiB in both shapes, or positions
  // would miss part of the file or run past its end.
  uint64_t blocksPerMiB;
  uint32_t batch;  // operations between two looks at the clock
};
constexpr RandomShape RANDOM_512KB{512, 524288u, 2u, 20u};
constexpr RandomShape RANDOM_4KB{4, 4096u, 256u, 160u};

class RandomDirection final : public detail::Direction {
 public:
  RandomDirection(const RandomShape& shape, bool isWrite) : shape_(shape), isWrite_(isWrite) {}

  std::string StatusText(int32_t pass, int32_t passCount) const override {
    const char* name = isWrite_ ? "Write" : "Read";
    if (pass == 0) return detail::FormatText("Preparing... Random %s %dKB", name, shape_.blockKB);
    return detail::FormatText("Random %s %dKB [%d/%d]", name, shape_.blockKB, pass, passCount);
  }

  uint32_t BytesPerOperation() const override { return shape_.blockBytes; }

  PassResult RunPass(Run& run) override {
    auto file = run.OpenTestFile(platform::AccessHint::Random);
    if (!file) return {&run.Texts().diskCreateFileError};
    void* const buffer = run.Buffer();
    const uint32_t blockBytes = shape_.blockBytes;
    // The file's size in blocks of this shape: 1024 sequential blocks make 262144 blocks of 4 KB.
    // It must not be 0, as the position is taken modulo it.
    const uint64_t blocks = run.SequentialBlocks() * shape_.blocksPerMiB;
    const uint32_t batch = shape_.batch;
    RunRecorder& recorder = run.Recorder();

    // Started after the open, so opening the file is not part of the measured time.
    const uint32_t t0 = run.StartPass();
    uint64_t operations = 0;
    // At least one batch runs, even if the pass length is already over: 160 * 4 KB = 640 KB or 20
    // * 512 KB = 10 MB. The overrun does not distort the score, which uses the time really
    // elapsed.
    do {
      for (uint32_t i = 0; i < batch; ++i) {
        // The largest remainder is blocks - 1, so the last possible transfer ends exactly at the
        // file's end.
        const uint64_t position = (run.NextRandom() % blocks) * blockBytes;
        const uint64_t started = recorder.TransferStart();
        const platform::Status done = isWrite_ ? file->WriteAt(buffer, blockBytes, position)
                                               : file->ReadAt(buffer, blockBytes, position);
        if (!done) return detail::FailedPass(run, *file, isWrite_, done);
        recorder.RecordTransfer(started, blockBytes);
        ++operations;
      }
    } while (run.PassGoesOn());
    return detail::FinishedPass(run, *file, isWrite_, operations, t0);
  }

 private:
  RandomShape shape_;
  bool isWrite_;
};

// Reads go to readSlot and writes to the slot after it; readSlot must be even, since RunDirection
// takes the direction from the slot's parity. The write is skipped when the read ended the run.
void RandomTest(Run& run, const RandomShape& shape, int readSlot) {
  if (!run.Going()) return;
  RandomDirection read(shape, false);
  if (!detail::RunDirection(run, read, readSlot)) return;
  RandomDirection write(shape, true);
  detail::RunDirection(run, write, readSlot + 1);
}

}  // namespace

void RunRandom512KBTest(Run& run) {
  RandomTest(run, RANDOM_512KB, 2);
}

void RunRandom4KBTest(Run& run) {
  RandomTest(run, RANDOM_4KB, 4);
}

}  // namespace vqx::bench
