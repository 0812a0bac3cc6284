/*
 * Stands in for the window a benchmark reports to: calls are appended to public lists, and
 * optional hooks let a test act in the middle of one. At most one timer is pending, and it runs on
 * the thread that calls FireTimer, so no real time passes.
 */
#include "recording_bench_window.h"

#include <utility>

namespace vqx::testing {

void RecordingBenchWindow::PostBenchMessage(bench::BenchMessage message) {
  messages.push_back(std::move(message));
}

void RecordingBenchWindow::SetTimer(uint32_t timerId, uint32_t elapseMs,
                                    bench::TimerCallback callback) {
  timerStarts.push_back({timerId, elapseMs});
  // Replaces a pending timer even if its id differs. Stored before the hook runs, so onSetTimer
  // may already fire or kill it.
  pending_ = callback;
  pendingId_ = timerId;
  if (onSetTimer) onSetTimer(timerId);
  if (fireOnSet) FireTimer();
}

void RecordingBenchWindow::KillTimer(uint32_t timerId) {
  timerKills.push_back(timerId);
  // Killing another id is recorded but leaves the pending timer alone.
  if (timerId == pendingId_) pending_ = nullptr;
}

void RecordingBenchWindow::ShowMessageBox(const std::string& text, const std::string& caption) {
  boxTexts.push_back(text);
  boxCaptions.push_back(caption);
  if (journal != nullptr) journal->push_back("box " + text.substr(0, text.find('\n')));
  if (onMessageBox) onMessageBox(text);
}

void RecordingBenchWindow::ShowNotice(const std::string& text, const std::string&) {
  notices.push_back(text);
  if (journal != nullptr) journal->push_back("notice " + text);
}

bool RecordingBenchWindow::FireTimer() {
  if (pending_ == nullptr) return false;
  // The copy lets the callback run even if onFire kills the timer. Firing does not clear it: it
  // stays pending until killed or replaced.
  const bench::TimerCallback callback = pending_;
  if (onFire) onFire();
  callback(this, pendingId_);
  return true;
}

std::vector<std::string> RecordingBenchWindow::StatusTexts() const {
  std::vector<std::string> texts;
  for (const auto& message : messages) {
    if (message.id == bench::WM_BENCH_STATUS && message.status) texts.push_back(*message.status);
  }
  return texts;
}

std::vector<std::string> RecordingBenchWindow::BoxFirstLines() const {
  std::vector<std::string> lines;
  // Without a newline, find returns npos and the whole text is kept.
  for (const auto& text : boxTexts) lines.push_back(text.substr(0, text.find('\n')));
  return lines;
}

int RecordingBenchWindow::Count(uint32_t messageId) const {
  int count = 0;
  for (const auto& message : messages) count += message.id == messageId ? 1 : 0;
  return count;
}

}  // namespace vqx::testing
