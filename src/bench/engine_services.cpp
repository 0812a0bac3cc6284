// The services a run reaches the system through, and the run's notifications.
#include <utility>

#include "bench/engine_state.h"

namespace vqx::bench {
namespace {

EngineServices installed;
SharedText leftBehind;

}  // namespace

void SetEngineServices(const EngineServices& services) {
  installed = services;
}
const EngineServices& GetEngineServices() {
  return installed;
}
std::string LeftBehindPath() {
  return leftBehind.Get();
}
std::string LeftBehindText() {
  const std::string path = LeftBehindPath();
  if (path.empty()) return {};
  return "The drive does not answer; the run ended without removing " + path;
}

namespace detail {

EngineState& State() {
  static EngineState state;
  return state;
}

platform::FileService& Files() {
  return installed.files != nullptr ? *installed.files : platform::SystemFileService();
}
platform::Clock& EngineClock() {
  return installed.clock != nullptr ? *installed.clock : platform::SystemClock();
}
platform::DriveLocator& Drives() {
  return installed.drives != nullptr ? *installed.drives : platform::SystemDriveLocator();
}
platform::IoCounterSource& IoCounters() {
  return installed.counters != nullptr ? *installed.counters : platform::SystemIoCounters();
}

void PublishLeftBehind(std::string path) {
  leftBehind.Set(std::move(path));
}

void PostStatus(BenchmarkContext& context, std::string status) {
  if (context.window == nullptr) return;
  BenchMessage message;
  message.id = WM_BENCH_STATUS;
  message.status = std::move(status);
  context.window->PostBenchMessage(std::move(message));
}

void PostScore(BenchmarkContext& context) {
  if (context.window == nullptr) return;
  BenchMessage message;
  message.id = WM_BENCH_SCORE;
  context.window->PostBenchMessage(std::move(message));
}

void NoteCause(const std::error_code& cause, const std::string& path) {
  State().cause = cause;
  State().causePath = path;
}

std::string CauseLine(const std::error_code& cause, const std::string& path) {
  return cause.message() + ": " + path;
}

void Fail(BenchmarkContext& context, const std::string& text) {
  auto& state = State();
  const std::string shown =
      state.cause ? text + "\n" + CauseLine(state.cause, state.causePath) : text;
  state.cause = {};
  state.causePath.clear();
  if (context.window != nullptr) context.window->ShowMessageBox(shown, installed.appName);
  context.running.store(0, std::memory_order_release);
}

std::unique_ptr<platform::File> OpenTestFile(platform::AccessHint hint) {
  auto& state = State();
  if (!state.folder) return nullptr;
  auto file = state.folder->Reopen(hint, RunIoMode());
  if (!file) NoteCause(file.error(), state.testFilePath);
  return file.Take();
}

std::unique_ptr<platform::AsyncFile> OpenTestFileAsync() {
  auto& state = State();
  if (!state.folder) return nullptr;
  auto file = state.folder->ReopenAsync(RunIoMode());
  if (!file) NoteCause(file.error(), state.testFilePath);
  return file.Take();
}

}  // namespace detail
}  // namespace vqx::bench
