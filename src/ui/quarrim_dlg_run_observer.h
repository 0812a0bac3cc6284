#pragma once
// The main window as a run sees it: the run's status, scores and end become
// window messages of the dialog (handled in its message table, on the
// window's thread, in posting order, each with its value), and failures and
// notices are shown in the window's message box, which the run waits for.

#include <atomic>
#include <cstdint>
#include <string>

#include "bench/run_observer.h"

namespace vqx::ui {

class CDHtmlDialogEx;

// The window messages, each carrying its value (std::string, bench::RunResult).
inline constexpr uint32_t RUN_SCORE_MESSAGE = 0x0401;
inline constexpr uint32_t RUN_STATUS_MESSAGE = 0x0402;
inline constexpr uint32_t RUN_DONE_MESSAGE = 0x0403;

class MainRunObserver final : public bench::RunObserver {
 public:
  explicit MainRunObserver(CDHtmlDialogEx& dialog) : dialog_(dialog) {}

  // A failure was shown since the window last cleared this (a run's start):
  // set on the worker's thread, read on the window's after the run's end.
  std::atomic<bool> failed{false};

  void OnStatus(const std::string& status) override;
  void OnScore(const bench::RunResult& result) override;
  void OnFailure(const bench::RunFailure& failure) override;
  void OnNotice(const std::string& text) override;
  void OnDone(const bench::RunResult& result) override;

 private:
  CDHtmlDialogEx& dialog_;
};

}  // namespace vqx::ui
