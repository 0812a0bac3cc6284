/*
 * Turns the run's observer calls, made on its worker thread, into closures on a queue that Run
 * drains on the main thread. A closure looks its handler up when it runs, so an unset handler is
 * skipped. OnDone's closure goes through the same queue, so what the run posted earlier is handled
 * before done_ turns true.
 */
#include "cli/cli_window.h"

namespace vqx::cli {
namespace {

// While the worker finishes after OnDone.
constexpr int WORKER_END_POLL_MS = 2;

}  // namespace

void CliWindow::OnStatus(const std::string& status) {
  if (status.empty()) return;
  queue_.Post([this, status] {
    if (onStatus) onStatus(status);
  });
}

void CliWindow::OnPassBegin(const bench::PassBegin& begin) {
  queue_.Post([this, begin] {
    if (onPassBegin) onPassBegin(begin);
  });
}

void CliWindow::OnScore(const bench::RunResult&) {}

void CliWindow::OnFailure(const bench::RunFailure& failure) {
  // Set before posting, so Failed() is true even while the text still waits in the queue.
  failed_.store(true);
  queue_.Post([this, text = failure.Shown()] {
    if (onFailure) onFailure(text);
  });
}

void CliWindow::OnNotice(const std::string& text) {
  queue_.Post([this, text] {
    if (onNotice) onNotice(text);
  });
}

void CliWindow::OnDone(const bench::RunResult& result) {
  queue_.Post([this, result] {
    result_ = result;
    done_ = true;
  });
}

void CliWindow::Run(const std::function<bool()>& runEnded, platform::StopSignals* stops) {
  const int fds[2] = {queue_.WakeFd(), stops != nullptr ? stops->Fd() : -1};
  bool readable[2] = {};
  for (;;) {
    if (done_ && runEnded()) return;
    int timeoutMs = done_ ? WORKER_END_POLL_MS : -1;
    // The shorter wait wins: after OnDone a tick of 50 leaves 2 ms, while before it the wait is
    // 50.
    if (const int tick = onTick ? onTick() : -1; tick >= 0 && (timeoutMs < 0 || tick < timeoutMs)) {
      timeoutMs = tick;
    }
    platform::WaitReadable(fds, readable, 2, timeoutMs);
    if (readable[1] && stops->TakeRequests() > 0 && onStopRequest) onStopRequest();
    queue_.RunPending();
  }
}

}  // namespace vqx::cli
