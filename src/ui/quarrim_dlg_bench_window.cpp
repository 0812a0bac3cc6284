/*
 * Passes the worker's notifications, its timer and its message boxes on to the dialog, which it
 * refers to but does not own.
 */
#include "ui/quarrim_dlg_bench_window.h"

#include <utility>

#include "ui/html_dialog_ex.h"

namespace vqx::ui {

void MainBenchWindow::PostBenchMessage(bench::BenchMessage message) {
  // Copied out first, so that the call below does not read the message while also moving from it.
  const uint32_t id = message.id;
  dialog_.PostMessage(id, std::move(message));
}

void MainBenchWindow::SetTimer(uint32_t timerId, uint32_t elapseMs, bench::TimerCallback callback) {
  dialog_.StartTimer(timerId, elapseMs, [this, timerId, callback] {
    if (callback != nullptr) callback(this, timerId);
  });
}

void MainBenchWindow::KillTimer(uint32_t timerId) {
  dialog_.StopTimer(timerId);
}

void MainBenchWindow::ShowMessageBox(const std::string& text, const std::string& caption) {
  dialog_.MessageBoxOk(text, caption);
}

}  // namespace vqx::ui
