/*
 * Turns a run's callbacks into posted window messages or, for failures and notices, into direct
 * message box calls captioned with the application's title.
 */
#include "ui/quarrim_dlg_run_observer.h"

#include "ui/html_dialog_ex.h"
#include "ui/quarrim_dlg_app.h"

namespace vqx::ui {
namespace {

// The caption of the run's message boxes: the program's title.
std::string Caption() {
  const std::string& title = CurrentApplicationPaths().appTitle;
  // The title is empty while no application has registered its paths.
  return title.empty() ? "vqx" : title;
}

}  // namespace

void MainRunObserver::OnStatus(const std::string& status) {
  dialog_.PostMessage(RUN_STATUS_MESSAGE, status);
}

void MainRunObserver::OnScore(const bench::RunResult& result) {
  dialog_.PostMessage(RUN_SCORE_MESSAGE, result);
}

void MainRunObserver::OnFailure(const bench::RunFailure& failure) {
  // Set before the box opens, so the failure is already on record while the message is showing.
  failed.store(true, std::memory_order_release);
  dialog_.MessageBoxOk(failure.Shown(), Caption());
}

void MainRunObserver::OnNotice(const std::string& text) {
  dialog_.MessageBoxOk(text, Caption());
}

void MainRunObserver::OnDone(const bench::RunResult& result) {
  dialog_.PostMessage(RUN_DONE_MESSAGE, result);
}

}  // namespace vqx::ui
