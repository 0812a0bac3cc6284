// Run control: the five test buttons start a worker or stop the run, and the
// worker's notifications drive the title, the scores and the idle look.

#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "bench/bench_tests.h"
#include "bench/engine.h"
#include "ui/details_dlg.h"
#include "ui/quarrim_dlg.h"
#include "ui/quarrim_dlg_app.h"
#include "ui/run_services.h"

namespace vqx::ui {
namespace {

// Where the test of the button `id` stands in bench::BENCH_TESTS, which holds
// each button's id, entry point and score slots; an id not in it does not compile.
consteval std::size_t TestOfButton(std::string_view id) {
  for (std::size_t i = 0; i < bench::BENCH_TESTS.size(); ++i) {
    if (id == bench::BENCH_TESTS[i].name) return i;
  }
  throw "not a button of bench::BENCH_TESTS";
}

// The window's side of each test: its button's look when no run exists.
struct ButtonLook {
  std::size_t test;  // in bench::BENCH_TESTS
  const char* className;
  const char* title;
  const char* html;
};

constexpr ButtonLook IDLE_LOOKS[] = {
    {TestOfButton("All"), "button1", "All", "All"},
    {TestOfButton("Sequential"), "button1", "Sequential", "Seq"},
    {TestOfButton("Random512KB"), "button1", "Random 512KB", "512K"},
    {TestOfButton("Random4KB"), "button1", "Random 4KB, Queue Depth=1", "4K"},
    {TestOfButton("Random4KB32QD"), "button2", "Random 4KB, Queue Depth=32", "4K<br>QD32"},
};

// Buttons are set in the table's order, so each test has its look at its own place.
consteval bool LooksFollowTheTable() {
  if (std::size(IDLE_LOOKS) != bench::BENCH_TESTS.size()) return false;
  for (std::size_t i = 0; i < std::size(IDLE_LOOKS); ++i) {
    if (IDLE_LOOKS[i].test != i) return false;
  }
  return true;
}
static_assert(LooksFollowTheTable(), "one idle look for each test, in the order of BENCH_TESTS");

constexpr const char* SELECTS[] = {"TestDrive", "TestNumber", "TestSize"};
constexpr int MENU_BAR_ENTRIES = 5;  // File, Edit, Theme, Help, Language
constexpr int ALL_SCORES = -1;       // bench::BenchTest::firstSlot of All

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

// A button handler: a stop request while a run exists, else a new run of the
// test (BENCH_TESTS[index]) with its two scores (or all eight) set to 0.
int StartOrStop(CQuarrimDlg& dlg, std::size_t index) {
  if (dlg.worker.load() != nullptr) {
    dlg.StopRun();
    return 1;
  }
  const bench::BenchTest& test = bench::BENCH_TESTS[index];
  dlg.UpdateData(true);
  for (int i = 0; i < bench::SCORE_COUNT; ++i) {
    if (test.firstSlot == ALL_SCORES || i == test.firstSlot || i == test.firstSlot + 1) {
      dlg.score[i].store(0.0);
      dlg.driveShare.Set(i, {});  // a share belongs to the score it was measured with
    }
  }
  dlg.RefreshScores();
  dlg.running.store(1);
  InstallRunServices();

  dlg.worker.store(STARTING);
  platform::WorkerThread* thread =
      StartWorker(test.entry, static_cast<bench::BenchmarkContext*>(&dlg));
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
  return StartOrStop(*this, TestOfButton("All"));
}
int CQuarrimDlg::OnSequentialClick(const std::string&) {
  return StartOrStop(*this, TestOfButton("Sequential"));
}
int CQuarrimDlg::OnRandom512KBClick(const std::string&) {
  return StartOrStop(*this, TestOfButton("Random512KB"));
}
int CQuarrimDlg::OnRandom4KBClick(const std::string&) {
  return StartOrStop(*this, TestOfButton("Random4KB"));
}
int CQuarrimDlg::OnRandom4KB32QDClick(const std::string&) {
  return StartOrStop(*this, TestOfButton("Random4KB32QD"));
}

void CQuarrimDlg::StopRun() {
  int32_t going = 1;
  if (running.compare_exchange_strong(going, 0)) SetElementHtmlPadded("Message", "Stopping...");
  UnlockMenuBar();
}

void CQuarrimDlg::SetButtonStates(bool idle) {
  for (const ButtonLook& look : IDLE_LOOKS) {
    const char* id = bench::BENCH_TESTS[look.test].name;
    if (idle) {
      SetButton(id, look.className, look.title, look.html);
    } else {
      SetButton(id, "button1", "Stop", "Stop");
    }
  }
  for (const char* select : SELECTS) SetSelectDisabled(select, idle ? 0 : -1);
}

void CQuarrimDlg::SetButton(const std::string& id, const std::string& className,
                            const std::string& title, const std::string& html) {
  SetElementProperty(id, PROPERTY_CLASS_NAME, className);
  SetElementProperty(id, PROPERTY_TITLE, title);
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
  if (CDetailsDlg* details = CDetailsDlg::OpenWindow()) details->ShowLastRun();
  return 0;
}

}  // namespace vqx::ui
