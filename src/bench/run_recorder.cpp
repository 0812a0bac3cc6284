#include "bench/run_recorder.h"

#include <mutex>
#include <utility>

#include "bench/bench_tests.h"

namespace vqx::bench {
namespace {

std::mutex publishedLock;
RunDetails published;
RunSettings publishedSettings;

}  // namespace

RunDetails LastRunDetails() {
  std::lock_guard<std::mutex> hold(publishedLock);
  return published;
}

RunSettings LastRunSettings() {
  std::lock_guard<std::mutex> hold(publishedLock);
  return publishedSettings;
}

bool RecordsLatency(int slot) {
  for (const BenchTest& test : BENCH_TESTS) {
    if (test.firstSlot >= 0 && (slot == test.firstSlot || slot == test.firstSlot + 1)) {
      return test.blockBytes == 4096;
    }
  }
  return false;
}

namespace detail {

DirectionRecord& Recorder() {
  static DirectionRecord record;
  return record;
}

void ClearRunDetails() {
  std::lock_guard<std::mutex> hold(publishedLock);
  published = RunDetails();
  publishedSettings = RunSettings();
}

void StartRunDetails(const BenchmarkContext& context) {
  const EngineServices& services = GetEngineServices();
  RunSettings settings;
  settings.ran = true;
  settings.testSizeText = context.testSizeText;
  settings.passes = context.testNumberIndex + 1;
  settings.passLengthMs = services.passLengthMs;
  settings.testData = context.testDataMode.load();
  settings.ioMode = context.ioMode.load();
  settings.startedAt = services.localTime != nullptr ? services.localTime()
                                                     : platform::LocalTimeNow();
  std::lock_guard<std::mutex> hold(publishedLock);
  published = RunDetails();
  publishedSettings = std::move(settings);
}

void NoteRunDrive(const BenchmarkContext& context, const std::string& testFolderPath) {
  std::string drive = context.driveCapacityText.Get();
  // The run's own folder sits right inside the location.
  const std::size_t slash = testFolderPath.rfind('/');
  std::string location =
      slash == std::string::npos ? std::string() : testFolderPath.substr(0, slash == 0 ? 1 : slash);
  std::lock_guard<std::mutex> hold(publishedLock);
  publishedSettings.drive = std::move(drive);
  publishedSettings.location = std::move(location);
}

void BeginDirection(int slot) {
  DirectionRecord& r = Recorder();
  r.enabled = GetEngineServices().recordDetails;
  r.latency = RecordsLatency(slot);
  r.slot = slot;
  r.pass = 0;
  r.bestPass = 0;
  r.timeline = SpeedTimeline();
  r.passLatency.Clear();
  r.bestLatency.Clear();
}

void BeginPass(int32_t pass) {
  DirectionRecord& r = Recorder();
  r.pass = pass;
  r.passLatency.Clear();
}

void PassClockStarted() {
  DirectionRecord& r = Recorder();
  if (!r.enabled || r.slot < 0) return;
  r.lastNs = EngineClock().NowNs();
  r.timeline.StartPass(r.pass, r.lastNs);
}

void EndPass() {
  DirectionRecord& r = Recorder();
  if (r.enabled && r.slot >= 0) r.timeline.EndPass(EngineClock().NowNs());
}

void KeepPassAsBest() {
  DirectionRecord& r = Recorder();
  r.bestPass = r.pass;
  r.bestLatency = r.passLatency;
}

void PublishDirection() {
  DirectionRecord& r = Recorder();
  if (r.slot < 0 || r.slot >= SCORE_COUNT) return;
  ResultDetails result;
  result.ran = true;
  result.bestPass = r.bestPass;
  result.hasLatency = r.enabled && r.latency;
  if (result.hasLatency) result.latency = r.bestLatency.Summary();
  result.timeline = r.timeline.Slices();
  const auto slot = static_cast<std::size_t>(r.slot);
  r.slot = -1;  // a pass outside a direction records nothing
  std::lock_guard<std::mutex> hold(publishedLock);
  published[slot] = std::move(result);
}

}  // namespace detail
}  // namespace vqx::bench
