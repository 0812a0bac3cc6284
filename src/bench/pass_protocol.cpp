/*
 * Drives one test direction from warm-up to final score. RunDirection announces each pass, lets
 * the Direction do the transfers, and turns the returned operations and milliseconds into a rate
 * with PassScore; directions end their passes through FailedPass or FinishedPass. A failure
 * travels as a pointer to one of the run's texts, while its cause is noted on the run beforehand,
 * so NoteCause has to come before Run::Fail.
 */
#include "bench/pass_protocol.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace vqx::bench::detail {

PassResult FailedPass(Run& run, platform::File& file, bool isWrite, const platform::Status& cause) {
  // The flush and close results are dropped because the transfer's own error is the one to report.
  if (isWrite) (void)file.Flush();
  (void)file.Close();
  run.NoteCause(cause.error(), run.FilePath());
  return {TransferFailure(run, isWrite)};
}

PassResult FinishedPass(Run& run, platform::File& file, bool isWrite, uint64_t operations,
                        uint32_t t0) {
  const platform::Status flushed = isWrite ? file.Flush() : platform::Status();
  const platform::Status closed = file.Close();
  // Read after flush and close, so the time a write pass needs to empty the cache lowers its
  // score.
  const uint32_t t1 = run.Clock().NowMs();
  const platform::Status& failed = !flushed ? flushed : closed;
  // A failed close spoils only a write pass; the data of a read pass has already arrived.
  if (!flushed || (isWrite && !closed)) {
    run.NoteCause(failed.error(), run.FilePath());
    return {TransferFailure(run, isWrite)};
  }
  // Unsigned subtraction stays right when the millisecond clock wraps once between t0 and t1.
  return {nullptr, operations, t1 - t0};
}

double PassScore(uint32_t bytesPerOperation, uint64_t operations, uint32_t elapsedMs) {
  // A pass always lasts at least the pass length; a clock that did not move
  // must not turn into an infinite rate.
  const uint32_t elapsed = elapsedMs == 0 ? 1u : elapsedMs;
  // Bytes / 1000 per millisecond equals MB/s: 4096 bytes, 100000 operations and 5000 ms give 4.096
  // * 100000 / 5000 = 81.92.
  return static_cast<double>(bytesPerOperation) / 1000.0 * static_cast<double>(operations) /
         static_cast<double>(elapsed);
}

bool RunDirection(Run& run, Direction& direction, int slot) {
  const int32_t passCount = run.Spec().passes;
  const bool isWrite = slot % 2 != 0;
  TestResult& result = run.Result().results[static_cast<std::size_t>(slot)];
  const std::unique_ptr<platform::IoCounterWatch> counters =
      run.Counters().Watch(run.FolderFileSystem());
  result.share = DriveShare();
  result.finished = false;
  RunRecorder& recorder = run.Recorder();
  recorder.BeginDirection(slot);
  // What was recorded is handed over however the direction ends.
  struct Publish {
    RunRecorder& recorder;
    TestResult& result;
    ~Publish() { result.details = recorder.EndDirection(); }
  } publish{recorder, result};
  double best = 0.0;
  for (int32_t pass = 0; pass <= passCount; ++pass) {
    if (run.CutShortAsked()) return false;
    run.PostStatus(direction.StatusText(pass, passCount));
    run.PostPassBegin({slot, pass, passCount});
    // Clears what an earlier pass noted, so that a failure here is not shown with a stale cause.
    run.NoteCause({}, {});
    const platform::IoCounterSample before = counters->Sample();
    recorder.BeginPass(pass);
    const PassResult passed = direction.RunPass(run);
    recorder.EndPass();
    if (passed.stopped) return false;
    if (passed.failure != nullptr) {
      run.Fail(*passed.failure);
      return false;
    }
    if (pass == 0) continue;  // the warm-up is never scored
    // The second sample follows the flush inside RunPass, so bytes written out by it count for
    // this pass.
    AddPass(result.share,
            static_cast<uint64_t>(direction.BytesPerOperation()) * passed.operations,
            DeviceBytesBetween(before, counters->Sample(), isWrite, counters->HasBlockDevice()));
    const double score =
        PassScore(direction.BytesPerOperation(), passed.operations, passed.elapsedMs);
    // Strictly greater: on a tie the earlier pass stays the best, and its recorded details with
    // it.
    if (score > best) {
      best = score;
      recorder.KeepPassAsBest();
    }
    // Shows the latest pass while the direction runs; the best replaces it after the last one.
    result.mbps = score;
    run.PostScore();
    if (!run.Going()) return false;
  }
  result.mbps = best;
  result.finished = true;
  run.PostScore();
  return run.Going();
}

std::string FormatText(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0) return {};
  // vsnprintf returns the length the whole text needs, so a longer text is cut to the 255
  // characters that fit.
  return std::string(buffer, static_cast<std::size_t>(length) < sizeof buffer
                                 ? static_cast<std::size_t>(length)
                                 : sizeof buffer - 1);
}

}  // namespace vqx::bench::detail
