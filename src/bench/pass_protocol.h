#pragma once
// The protocol every test direction follows: a warm-up pass and passCount
// scored passes, each announced, timed and scored; the best stays.

#include <atomic>
#include <cstdint>
#include <string>

#include "bench/benchmark_context.h"
#include "platform/file_service.h"

namespace vqx::bench::detail {

struct PassResult {
  // Null when the pass succeeded; else the text the run fails with.
  const SharedText* failure = nullptr;
  uint64_t operations = 0;
  uint32_t elapsedMs = 0;
  // Ended early by a stop request, with nothing to score.
  bool stopped = false;
};

inline PassResult StoppedPass() {
  PassResult result;
  result.stopped = true;
  return result;
}

class Direction {
 public:
  virtual ~Direction() = default;
  virtual std::string StatusText(int32_t pass, int32_t passCount) const = 0;
  // Opens the test file, starts the pass timer, works until the timer has
  // fired, finishes the file and reports what was done.
  virtual PassResult RunPass(BenchmarkContext& context) = 0;
  virtual uint32_t BytesPerOperation() const = 0;
};

// Ends a pass whose transfer failed with `cause`: a write pass is flushed
// before the close, so the file is on the device when the failure is shown.
PassResult FailedPass(platform::File& file, bool isWrite, const SharedText* text,
                      const platform::Status& cause);

// Ends a pass whose work is done: a write pass is flushed (inside the
// measured time), the file closed, and the clock read for the pass's end.
// A write pass whose flush or close fails fails with `text`: network and
// FUSE file systems report late write errors only there.
PassResult FinishedPass(platform::File& file, bool isWrite, const SharedText* text,
                        uint64_t operations, uint32_t t0);

// MB/s of `operations` transfers of `bytesPerOperation` in `elapsedMs`.
double PassScore(uint32_t bytesPerOperation, uint64_t operations, uint32_t elapsedMs);

// Runs one direction into `slot`. Returns false when the test must end
// (a failure was shown or a stop was asked for).
bool RunDirection(BenchmarkContext& context, Direction& direction, std::atomic<double>& slot);

// printf into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vqx::bench::detail
