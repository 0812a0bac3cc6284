#include "bench/pass_protocol.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "bench/engine_state.h"

namespace vqx::bench::detail {

PassResult FailedPass(platform::File& file, bool isWrite, const SharedText* text,
                      const platform::Status& cause) {
  if (isWrite) (void)file.Flush();
  (void)file.Close();
  NoteCause(cause.error(), State().testFilePath);
  return {text};
}

PassResult FinishedPass(platform::File& file, bool isWrite, const SharedText* text,
                        uint64_t operations, uint32_t t0) {
  const platform::Status flushed = isWrite ? file.Flush() : platform::Status();
  const platform::Status closed = file.Close();
  const uint32_t t1 = EngineClock().NowMs();
  const platform::Status& failed = !flushed ? flushed : closed;
  if (!flushed || (isWrite && !closed)) {
    NoteCause(failed.error(), State().testFilePath);
    return {text};
  }
  return {nullptr, operations, t1 - t0};
}

double PassScore(uint32_t bytesPerOperation, uint64_t operations, uint32_t elapsedMs) {
  // A pass always lasts at least the pass length; a clock that did not move
  // must not turn into an infinite rate.
  const uint32_t elapsed = elapsedMs == 0 ? 1u : elapsedMs;
  return static_cast<double>(bytesPerOperation) / 1000.0 * static_cast<double>(operations) /
         static_cast<double>(elapsed);
}

bool RunDirection(BenchmarkContext& context, Direction& direction, std::atomic<double>& slot) {
  const int32_t passCount = State().passCount;
  // The slot's place among the scores names its share; even places read, odd write.
  int shareSlot = -1;
  for (int i = 0; i < SCORE_COUNT; ++i) {
    if (&context.score[static_cast<std::size_t>(i)] == &slot) shareSlot = i;
  }
  const bool isWrite = shareSlot % 2 != 0;
  const std::unique_ptr<platform::IoCounterWatch> counters =
      IoCounters().Watch(State().testFolderPath);
  DriveShare share;
  context.driveShare.Set(shareSlot, share);
  double best = 0.0;
  for (int32_t pass = 0; pass <= passCount; ++pass) {
    if (runCutShort.load()) return false;
    PostStatus(context, direction.StatusText(pass, passCount));
    NoteCause({}, {});
    const platform::IoCounterSample before = counters->Sample();
    const PassResult result = direction.RunPass(context);
    if (result.stopped) return false;
    if (result.failure != nullptr) {
      Fail(context, result.failure->Get());
      return false;
    }
    if (pass == 0) continue;  // the warm-up is never scored
    AddPass(share, static_cast<uint64_t>(direction.BytesPerOperation()) * result.operations,
            DeviceBytesBetween(before, counters->Sample(), isWrite, counters->HasBlockDevice()));
    context.driveShare.Set(shareSlot, share);
    const double score =
        PassScore(direction.BytesPerOperation(), result.operations, result.elapsedMs);
    if (score > best) best = score;
    slot.store(score);
    PostScore(context);
    if (!IsRunning(context)) return false;
  }
  slot.store(best);
  PostScore(context);
  return IsRunning(context);
}

std::string FormatText(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0) return {};
  return std::string(buffer, static_cast<std::size_t>(length) < sizeof buffer
                                 ? static_cast<std::size_t>(length)
                                 : sizeof buffer - 1);
}

}  // namespace vqx::bench::detail
