#include "cli/cli_window.h"

namespace vqx::cli {
namespace {

// While the worker finishes its clean-up after WM_BENCH_DONE.
constexpr int WORKER_END_POLL_MS = 2;

}  // namespace

CliWindow::CliWindow() : mainThread_(std::this_thread::get_id()) {}

void CliWindow::PostBenchMessage(bench::BenchMessage message) {
  queue_.Post([this, message = std::move(message)] {
    if (message.id == bench::WM_BENCH_DONE) done_ = true;
    if (onMessage) onMessage(message);
  });
}

void CliWindow::SetTimer(uint32_t timerId, uint32_t elapseMs, bench::TimerCallback callback) {
  // Timer changes from the worker travel through the queue, so they keep their
  // order with the main thread's own: a KillTimer in a running callback can
  // never cancel a timer that the worker started after it.
  if (OnMainThread()) {
    StartTimer(timerId, elapseMs, callback);
  } else {
    queue_.Post([=, this] { StartTimer(timerId, elapseMs, callback); });
  }
}

void CliWindow::KillTimer(uint32_t timerId) {
  if (OnMainThread()) {
    StopTimer(timerId);
  } else {
    queue_.Post([=, this] { StopTimer(timerId); });
  }
}

void CliWindow::ShowMessageBox(const std::string& text, const std::string&) {
  failed_.store(true);
  queue_.Post([this, text] {
    if (onFailure) onFailure(text);
  });
}

void CliWindow::ShowNotice(const std::string& text, const std::string&) {
  queue_.Post([this, text] {
    if (onNotice) onNotice(text);
  });
}

void CliWindow::StartTimer(uint32_t timerId, uint32_t elapseMs, bench::TimerCallback callback) {
  timerId_ = timerId;
  timerCallback_ = callback;
  timerArmed_ = true;
  timer_.Start(elapseMs);
}

void CliWindow::StopTimer(uint32_t timerId) {
  if (!timerArmed_ || timerId != timerId_) return;
  timerArmed_ = false;
  timer_.Stop();
}

void CliWindow::FireTimer() {
  if (!timer_.TakeExpiry() || !timerArmed_) return;
  timerArmed_ = false;  // one-shot
  if (timerCallback_ != nullptr) timerCallback_(this, timerId_);
}

void CliWindow::Run(const bench::BenchmarkContext& context, platform::StopSignals* stops) {
  const int fds[3] = {queue_.WakeFd(), timer_.Fd(), stops != nullptr ? stops->Fd() : -1};
  bool readable[3] = {};
  for (;;) {
    if (done_ && context.worker.load() == nullptr) return;
    platform::WaitReadable(fds, readable, 3, done_ ? WORKER_END_POLL_MS : -1);
    if (readable[2] && stops->TakeRequests() > 0 && onStopRequest) onStopRequest();
    if (readable[1]) FireTimer();
    queue_.RunPending();
  }
}

}  // namespace vqx::cli
