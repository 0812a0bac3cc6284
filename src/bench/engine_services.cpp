// The services a run reaches the system through, and the run's notifications.
#include <utility>

#include "bench/engine_state.h"

namespace vqx::bench {
namespace {

EngineServices installed;

}  // namespace

void SetEngineServices(const EngineServices& services) {
  installed = services;
}
const EngineServices& GetEngineServices() {
  return installed;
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

void Fail(BenchmarkContext& context, const std::string& text) {
  if (context.window != nullptr) context.window->ShowMessageBox(text, installed.appName);
  context.running.store(0, std::memory_order_release);
}

}  // namespace detail
}  // namespace vqx::bench
