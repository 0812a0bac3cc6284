// Ending the program from outside (a signal): a run is stopped first and
// removes its test file, then the window closes as if the user had closed it.

#include <cstdio>

#include "platform/process.h"
#include "ui/quarrim_dlg.h"
#include "ui/quarrim_dlg_app.h"

namespace vqx::ui {
namespace {

CQuarrimDlg* sessionWindow = nullptr;  // the main window while it is open
constexpr uint32_t SESSION_END_TIMER_ID = 5965;
constexpr uint32_t SESSION_END_POLL_MS = 20;
constexpr uint32_t SESSION_LEAVE_TIMER_ID = 5966;
// How long a further request gives the run to clean up before the program
// ends without it.
constexpr uint32_t SESSION_LEAVE_GRACE_MS = 700;
constexpr int LEFT_BEHIND_EXIT_CODE = 1;
int endRequests = 0;  // since the window opened, or since a run last ended

}  // namespace

void CQuarrimDlg::EndSession() {
  if (sessionWindow != nullptr) sessionWindow->OnEndSession();
}

void CQuarrimDlg::RegisterSessionWindow(bool open) {
  endRequests = 0;
  if (open) {
    sessionWindow = this;
  } else if (sessionWindow == this) {
    sessionWindow = nullptr;
  }
}

void CQuarrimDlg::OnEndSession() {
  if (!RunExists()) endRequests = 0;
  if (++endRequests == 1) {
    if (RunExists() && run_->Going()) StopRun();
    EndWhenWorkerGone();
    return;
  }
  // A further request: the pass is cut short so the run cleans up at once. A
  // run that still holds on after the grace (its drive does not answer: a read
  // or a flush that never returns) is left, and the program ends saying which
  // file stays; one more request ends it while that box is open.
  if (endRequests > 2) platform::EndProcessNow(LEFT_BEHIND_EXIT_CODE);
  if (run_ != nullptr) run_->CutShort();
  StartTimer(SESSION_LEAVE_TIMER_ID, SESSION_LEAVE_GRACE_MS, [this] {
    if (!RunExists()) return;
    const std::string text = run_->LeftBehindText();
    if (!text.empty()) {
      std::fprintf(stderr, "vqx: %s\n", text.c_str());
      MessageBoxOk(text, CurrentApplicationPaths().appTitle);
    }
    platform::EndProcessNow(LEFT_BEHIND_EXIT_CODE);
  });
}

// The run ends as its very last step, after it has removed its file and
// posted its end: the window may only go away once it has.
void CQuarrimDlg::EndWhenWorkerGone() {
  if (!RunExists()) {
    EndDialog(RESULT_CANCEL);
    return;
  }
  StartTimer(SESSION_END_TIMER_ID, SESSION_END_POLL_MS, [this] { EndWhenWorkerGone(); });
}

}  // namespace vqx::ui
