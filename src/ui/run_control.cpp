// Run control: the five test buttons start a worker or stop the run, and the
// worker's notifications drive the title, the scores and the idle look.

#include <cstdlib>

#include "bench/engine.h"
#include "ui/quarrim_dlg.h"
#include "ui/quarrim_dlg_app.h"
#include "ui/run_services.h"

namespace vqx::ui {
namespace {

struct ButtonLook {
  const char* id;
  const char* className;
  const char* title;
  const char* html;
};

constexpr ButtonLook IDLE_BUTTONS[] = {
    {"All", "button1", "All", "All"},
    {"Sequential", "button1", "Sequential", "Seq"},
    {"Random512KB", "button1", "Random 512KB", "512K"},
    {"Random4KB", "button1", "Random 4KB, Queue Depth=1", "4K"},
    {"Random4KB32QD", "button2", "Random 4KB, Queue Depth=32", "4K<br>QD32"},
};

constexpr const char* SELECTS[] = {"TestDrive", "TestNumber", "TestSize"};
constexpr int MENU_BAR_ENTRIES = 5;  // File, Edit, Theme, Help, Language
constexpr int ALL_SCORES = -1;

// Stands in `worker` while the thread is being started, so that a worker that
// ends before its start has returned clears the field for good.
char startingMarker;
platform::WorkerThread* const STARTING = reinterpret_cast<platform::WorkerThread*>(&startingMarker);

void InstallRunServices() {
  bench::EngineServices services = bench::GetEngineServices();
  services.drives = &ListedDrives();
  services.passLengthMs = PassLengthFromText(std::getenv("VQX_PASS_MS"));
  const std::string& caption = CurrentApplicationPaths().appTitle;
  if (!caption.empty()) services.appName = caption;
  bench::SetEngineServices(services);
}

// A button handler: a stop request while a run exists, else a new run of
// `entry` with its two scores (or all eight) set to 0.
int StartOrStop(CQuarrimDlg& dlg, platform::WorkerEntry entry, int firstScore) {
  if (dlg.worker.load() != nullptr) {
    dlg.StopRun();
    return 1;
  }
  dlg.UpdateData(true);
  for (int i = 0; i < bench::SCORE_COUNT; ++i) {
    if (firstScore == ALL_SCORES || i == firstScore || i == firstScore + 1) {
      dlg.score[i].store(0.0);
      dlg.driveShare.Set(i, {});  // a share belongs to the score it was measured with
    }
  }
  dlg.RefreshScores();
  dlg.running.store(1);
  InstallRunServices();

  dlg.worker.store(STARTING);
  platform::WorkerThread* thread = StartWorker(entry, static_cast<bench::BenchmarkContext*>(&dlg));
  platform::WorkerThread* expected = STARTING;
  dlg.worker.compare_exchange_strong(expected, thread);
  if (thread == nullptr) {
    // Nothing will report back: the window stays idle and its menus usable.
    dlg.running.store(0);
    return 1;
  }
  dlg.SetButtonStates(false);
  dlg.LockMenuBar();
  return 1;
}

}  // namespace

int CQuarrimDlg::OnAllClick(const std::string&) {
  return StartOrStop(*this, bench::BenchWorkerAll, ALL_SCORES);
}
int CQuarrimDlg::OnSequentialClick(const std::string&) {
  return StartOrStop(*this, bench::BenchWorkerSequential, 0);
}
int CQuarrimDlg::OnRandom512KBClick(const std::string&) {
  return StartOrStop(*this, bench::BenchWorkerRandom512KB, 2);
}
int CQuarrimDlg::OnRandom4KBClick(const std::string&) {
  return StartOrStop(*this, bench::BenchWorkerRandom4KB, 4);
}
int CQuarrimDlg::OnRandom4KB32QDClick(const std::string&) {
  return StartOrStop(*this, bench::BenchWorkerRandom4KB32QD, 6);
}

void CQuarrimDlg::StopRun() {
  int32_t going = 1;
  if (running.compare_exchange_strong(going, 0)) SetElementHtmlPadded("Message", "Stopping...");
  UnlockMenuBar();
}

void CQuarrimDlg::SetButtonStates(bool idle) {
  for (const ButtonLook& look : IDLE_BUTTONS) {
    if (idle) {
      SetButton(look.id, look.className, look.title, look.html);
    } else {
      SetButton(look.id, "button1", "Stop", "Stop");
    }
  }
  for (const char* select : SELECTS) SetSelectDisabled(select, idle ? 0 : -1);
}

void CQuarrimDlg::SetButton(const std::string& id, const std::string& className,
                            const std::string& title, const std::string& html) {
  SetElementProperty(id, kPropertyClassName, className);
  SetElementProperty(id, kPropertyTitle, title);
  SetElementHtml(id, html);
}

namespace {
void EnableMenuBar(CQuarrimDlg& dlg, bool enabled) {
  Menu* menu = dlg.GetMenu();
  if (menu == nullptr) return;
  for (int pos = 0; pos < MENU_BAR_ENTRIES; ++pos) menu->EnableAt(pos, enabled);
  dlg.SetMenu(menu);
}
}  // namespace

void CQuarrimDlg::LockMenuBar() {
  EnableMenuBar(*this, false);
}
void CQuarrimDlg::UnlockMenuBar() {
  EnableMenuBar(*this, true);
}

int64_t CQuarrimDlg::OnBenchScore(const bench::BenchMessage&) {
  RefreshScores();
  return 0;
}

int64_t CQuarrimDlg::OnBenchStatus(const bench::BenchMessage& message) {
  UpdateWindowTitle(message.status.value_or(""), message.mode.value_or(""));
  return 0;
}

int64_t CQuarrimDlg::OnBenchDone(const bench::BenchMessage&) {
  SetButtonStates(true);
  UnlockMenuBar();
  return 0;
}

}  // namespace vqx::ui
