#pragma once
// The protocol every test direction follows: a warm-up pass and the spec's
// scored passes, each announced, timed and scored; the best stays.

#include <cstdint>
#include <string>

#include "bench/run.h"
#include "platform/file_service.h"

namespace vqx::bench::detail {

struct PassResult {
  // Null when the pass succeeded; else the text the run fails with.
  const std::string* failure = nullptr;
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
  // Opens the test file, starts the pass, works until the pass length has run
  // out, finishes the file and reports what was done.
  virtual PassResult RunPass(Run& run) = 0;
  virtual uint32_t BytesPerOperation() const = 0;
};

// The text a failed transfer of a direction shows.
inline const std::string* TransferFailure(const Run& run, bool isWrite) {
  return isWrite ? &run.Texts().diskWriteError : &run.Texts().diskReadError;
}

// Ends a pass whose transfer failed with `cause`: a write pass is flushed
// before the close, so the file is on the device when the failure is shown.
PassResult FailedPass(Run& run, platform::File& file, bool isWrite, const platform::Status& cause);

// Ends a pass whose work is done: a write pass is flushed (inside the
// measured time), the file closed, and the clock read for the pass's end.
// A write pass whose flush or close fails fails: network and FUSE file
// systems report late write errors only there.
PassResult FinishedPass(Run& run, platform::File& file, bool isWrite, uint64_t operations,
                        uint32_t t0);

// MB/s of `operations` transfers of `bytesPerOperation` in `elapsedMs`.
double PassScore(uint32_t bytesPerOperation, uint64_t operations, uint32_t elapsedMs);

// Runs one direction into the result `slot` (even: a read, odd: a write).
// Returns false when the test must end (a failure was shown or a stop was asked for).
bool RunDirection(Run& run, Direction& direction, int slot);

// printf into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vqx::bench::detail
