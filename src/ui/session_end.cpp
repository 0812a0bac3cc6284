// Ending the program from outside (a signal): a run is stopped first and
// removes its test file, then the window closes as if the user had closed it.

#include "ui/quarrim_dlg.h"

namespace vqx::ui {
namespace {

CQuarrimDlg* sessionWindow = nullptr;  // the main window while it is open
constexpr uint32_t SESSION_END_TIMER_ID = 5965;
constexpr uint32_t SESSION_END_POLL_MS = 20;

}  // namespace

void CQuarrimDlg::EndSession() {
  if (sessionWindow != nullptr) sessionWindow->OnEndSession();
}

void CQuarrimDlg::RegisterSessionWindow(bool open) {
  if (open) {
    sessionWindow = this;
  } else if (sessionWindow == this) {
    sessionWindow = nullptr;
  }
}

void CQuarrimDlg::OnEndSession() {
  if (worker.load() != nullptr && running.load() != 0) StopRun();
  EndWhenWorkerGone();
}

// The worker clears `worker` as its very last step, after it has removed its
// file and posted WM_BENCH_DONE: the window may only go away once it has.
void CQuarrimDlg::EndWhenWorkerGone() {
  if (worker.load() == nullptr) {
    EndDialog(IDCANCEL);
    return;
  }
  StartTimer(SESSION_END_TIMER_ID, SESSION_END_POLL_MS, [this] { EndWhenWorkerGone(); });
}

}  // namespace vqx::ui
