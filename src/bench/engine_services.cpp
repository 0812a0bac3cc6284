// The services a run reaches the system through, and the run's notifications.
#include <utility>

#include "bench/engine_state.h"

namespace vqx::bench {
namespace {

// Read without a lock by the accessors below, so it has to be set before a worker starts. A null
// member means the system's own service.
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
std::string LeftBehindText(const BenchmarkContext& context) {
  // One copy serves both the test and the text, so the path cannot turn empty between them when
  // the clean-up ends.
  const std::string path = LeftBehindPath();
  if (path.empty()) return {};
  return i18n::FillIn(context.msgDriveNotAnswering.Get(), {path});
}

namespace detail {

EngineState& State() {
  // Built on the first call and kept for the life of the program, so values of one run stay until
  // something resets them.
  static EngineState state;
  return state;
}

platform::FileService& Files() {
  // Chosen anew at each call, so a replaced service takes effect from the next call on.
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
  // The mode text stays absent, which the window counts as empty.
  message.status = std::move(status);
  context.window->PostBenchMessage(std::move(message));
}

void PostScore(BenchmarkContext& context) {
  if (context.window == nullptr) return;
  BenchMessage message;
  // Carries no figure: the scores lie in context.score and must be stored there before this is
  // posted.
  message.id = WM_BENCH_SCORE;
  context.window->PostBenchMessage(std::move(message));
}

// Keeps one cause only; a later one replaces it until Fail uses it up.
void NoteCause(const std::error_code& cause, const std::string& path) {
  State().cause = cause;
  State().causePath = path;
}

std::string CauseLine(const BenchmarkContext& context, const std::error_code& cause,
                      const std::string& path) {
  // The system's reasons come in its own words; the test folder's own two in the language's.
  std::string reason = cause.message();
  // Only these two reasons are translated; any other keeps the message of its error category.
  if (cause == platform::TestFolderError::NotListedFileSystem) {
    reason = context.msgNotListedFileSystem.Get();
  } else if (cause == platform::TestFolderError::Replaced) {
    reason = context.msgReplacedByOther.Get();
  }
  return reason + ": " + path;
}

void Fail(BenchmarkContext& context, const std::string& text) {
  auto& state = State();
  const std::string shown =
      state.cause ? text + "\n" + CauseLine(context, state.cause, state.causePath) : text;
  // Cleared once the text is built, so a later failure without a cause of its own does not show
  // this one.
  state.cause = {};
  state.causePath.clear();
  // Blocks until the user closes the box, so IsRunning stays true meanwhile; without a window the
  // run ends at once.
  if (context.window != nullptr) context.window->ShowMessageBox(shown, installed.appName);
  context.running.store(0, std::memory_order_release);
}

std::unique_ptr<platform::File> OpenTestFile(platform::AccessHint hint) {
  auto& state = State();
  // Without a folder no cause is noted, so Fail would show its text alone.
  if (!state.folder) return nullptr;
  auto file = state.folder->Reopen(hint, RunIoMode());
  // Only notes the reason. The run goes on until the caller passes its own text to Fail, which
  // adds this as the second line.
  if (!file) NoteCause(file.error(), state.testFilePath);
  return file.Take();
}

std::unique_ptr<platform::AsyncFile> OpenTestFileAsync() {
  auto& state = State();
  if (!state.folder) return nullptr;
  // Follows the same rules as OpenTestFile, but takes no access hint.
  auto file = state.folder->ReopenAsync(RunIoMode());
  if (!file) NoteCause(file.error(), state.testFilePath);
  return file.Take();
}

}  // namespace detail
}  // namespace vqx::bench
