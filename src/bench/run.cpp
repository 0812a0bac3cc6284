// A run's life: its services, its stop requests and pass clock, its failures,
// and the order of preparation, tests and clean-up.
#include "bench/run.h"

#include <utility>

#include "bench/bench_tests.h"

namespace vqx::bench {

// Without a cause only the text is shown; with one, a second line reads "reason: path".
std::string RunFailure::Shown() const {
  return cause ? text + "\n" + reason + ": " + causePath : text;
}

// Nothing is checked between the tests: the random ones return at once when the run is no longer
// going.
void RunAllTests(Run& run) {
  RunSequentialTest(run);
  RunRandom512KBTest(run);
  RunRandom4KBTest(run);
  RunQueuedRandomTest(run);
}

// A null service falls back to the system's own. The recorder is built from *clock_, so clock_ has
// to be declared before recorder_ in the class. Without a shared random source, random_ points
// into this very object, which therefore must not be copied or moved.
Run::Run(RunSpec spec, RunTexts texts, RunServices services, RunObserver& observer)
    : spec_(std::move(spec)),
      texts_(std::move(texts)),
      services_(services),
      observer_(observer),
      files_(services.files != nullptr ? services.files : &platform::SystemFileService()),
      clock_(services.clock != nullptr ? services.clock : &platform::SystemClock()),
      counters_(services.counters != nullptr ? services.counters : &platform::SystemIoCounters()),
      random_(services.random != nullptr ? services.random : &ownRandom_),
      recorder_(*clock_, services.recordDetails) {
  result_.spec = spec_;
}

Run::~Run() = default;

bool Run::Start(const ThreadStarter& starter) {
  // A null return means no thread will run Execute, so the flags it would set at its end are set
  // here; otherwise a waiter for the end would wait forever. OnDone is not called in this case.
  if (starter([this] { Execute(); }) != nullptr) return true;
  going_.store(false, std::memory_order_release);
  ended_.store(true, std::memory_order_release);
  return false;
}

void Run::Execute() {
  result_.startedAt =
      services_.localTime != nullptr ? services_.localTime() : platform::LocalTimeNow();
  if (!spec_.location.folder.empty()) {
    platform::DriveDeviceReader& devices =
        services_.devices != nullptr ? *services_.devices : platform::SystemDriveDevices();
    result_.device = DriveDeviceOf(devices.DevicesOf(spec_.location.folder), spec_.keepSerial);
  }
  Prepare();
  if (spec_.test < BENCH_TESTS.size()) BENCH_TESTS[spec_.test].tests(*this);
  // A test that failed or was stopped leaves the run no longer going.
  result_.testsFinished = Going();
  CleanUp();
  going_.store(false, std::memory_order_release);
  const RunResult result = result_;
  observer_.OnDone(result);
  // The last touch of this object: whoever waits for the end may destroy it.
  ended_.store(true, std::memory_order_release);
}

bool Run::RequestStop() {
  // The exchange returns the old value, so only the call that really ends the going state gets
  // true.
  return going_.exchange(false, std::memory_order_acq_rel);
}

void Run::CutShort() {
  // going_ is cleared first: a thread that sees cutShort_ set through an acquire load then also
  // sees the run as no longer going.
  going_.store(false, std::memory_order_release);
  cutShort_.store(true, std::memory_order_release);
}

std::string Run::LeftBehindText() const {
  const std::string path = LeftBehindPath();
  if (path.empty()) return {};
  return i18n::FillIn(texts_.driveNotAnswering, {path});
}

uint32_t Run::StartPass() {
  passStartMs_ = clock_->NowMs();
  recorder_.PassClockStarted();
  return passStartMs_;
}

void Run::NoteCause(const std::error_code& cause, const std::string& path) {
  cause_ = cause;
  causePath_ = path;
}

// The two test folder errors get their wording from the run's texts, other causes the error code's
// own message. No cause leaves the reason empty.
RunFailure Run::FailureOf(const std::string& text, const std::error_code& cause,
                          const std::string& path) const {
  std::string reason;
  if (cause == platform::TestFolderError::NotListedFileSystem) {
    reason = texts_.notListedFileSystem;
  } else if (cause == platform::TestFolderError::Replaced) {
    reason = texts_.replacedByOther;
  } else if (cause) {
    reason = cause.message();
  }
  return {text, cause, path, std::move(reason)};
}

void Run::Fail(const std::string& text) {
  // Built before the noted cause is cleared, which keeps a later failure from inheriting it. The
  // observer hears of the failure while going_ may still be true.
  const RunFailure failure = FailureOf(text, cause_, causePath_);
  cause_ = {};
  causePath_.clear();
  observer_.OnFailure(failure);
  going_.store(false, std::memory_order_release);
}

std::unique_ptr<platform::File> Run::OpenTestFile(platform::AccessHint hint) {
  // No folder means no file and no noted cause; a failed reopen notes its error for the caller's
  // Fail.
  if (!folder_) return nullptr;
  auto file = folder_->Reopen(hint, FileIoMode());
  if (!file) NoteCause(file.error(), filePath_);
  return file.Take();
}

std::unique_ptr<platform::AsyncFile> Run::OpenTestFileAsync() {
  if (!folder_) return nullptr;
  auto file = folder_->ReopenAsync(FileIoMode());
  if (!file) NoteCause(file.error(), filePath_);
  return file.Take();
}

}  // namespace vqx::bench
