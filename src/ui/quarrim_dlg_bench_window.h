#pragma once
// The main window as the benchmark worker sees it: its notifications become
// window messages of the dialog (handled in its message table, on the
// window's thread, in posting order), the pass timer is the window's one-shot
// timer, and failures are shown in the window's message box.

#include <cstdint>
#include <string>

#include "bench/bench_window.h"

namespace vqx::ui {

class CDHtmlDialogEx;

class MainBenchWindow final : public bench::BenchWindow {
 public:
  explicit MainBenchWindow(CDHtmlDialogEx& dialog) : dialog_(dialog) {}

  // The message is posted with the bench::BenchMessage as its payload.
  void PostBenchMessage(bench::BenchMessage message) override;
  void SetTimer(uint32_t timerId, uint32_t elapseMs, bench::TimerCallback callback) override;
  void KillTimer(uint32_t timerId) override;
  void ShowMessageBox(const std::string& text, const std::string& caption) override;

 private:
  CDHtmlDialogEx& dialog_;
};

}  // namespace vqx::ui
