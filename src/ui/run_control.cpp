// Run control: the five test buttons start a run of the page's settings or
// stop it, and the run's messages drive the title, the scores and the idle look.

#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "bench/bench_tests.h"
#include "bench/engine.h"
#include "bench/run.h"
#include "ui/details_dlg.h"
#include "ui/history_dlg.h"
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

// A button handler: a stop request while a run exists, else a new run of the
// test (BENCH_TESTS[index]).
int StartOrStop(CQuarrimDlg& dlg, std::size_t index) {
  if (dlg.RunExists()) {
    dlg.StopRun();
    return 1;
  }
  dlg.StartRun(index);
  return 1;
}

}  // namespace

bench::RunSpec CQuarrimDlg::SpecOfPage(std::size_t test) {
  bench::RunSpec spec;
  spec.location.letter = testDrive.empty() ? '?' : testDrive[0];
  // The folder the drive list showed, even when file systems were mounted or
  // unmounted since the list was built.
  if (!testDrive.empty()) {
    if (auto location = ListedDrives().Locate(spec.location.letter)) {
      spec.location.folder = location->folder;
      spec.location.listed = location->listed;
    }
  }
  // An invalid size stays 0, which the run refuses with its own text.
  spec.sizeBytes = bench::ParseTestSizeBytes(testSizeText).value_or(0);
  spec.passes = testNumberIndex + 1;
  spec.passLengthMs = PassLengthFromText(std::getenv("VQX_PASS_MS"));
  spec.dataMode = testDataMode;
  spec.ioMode = ioMode;
  spec.test = test;
  return spec;
}

void CQuarrimDlg::StartRun(std::size_t test) {
  UpdateData(true);
  for (int i = 0; i < bench::SCORE_COUNT; ++i) {
    if (bench::TestCovers(test, i)) {
      score[i] = 0.0;
      driveShare[i] = {};  // a share belongs to the score it was measured with
      historyChange[i].clear();  // and so does a change
    }
  }
  RefreshScores();

  bench::RunServices services = RunServicesOfWindow();
  services.random = &random_;
  stopAsked_ = false;
  runObserver_.failed.store(false, std::memory_order_release);
  run_ = std::make_unique<bench::Run>(SpecOfPage(test), runTexts, services, runObserver_);
  // Nothing will report back when no thread starts: the window stays idle
  // and its menus usable.
  if (!run_->Start([](std::function<void()> work) { return StartWorker(std::move(work)); })) {
    return;
  }
  SetButtonStates(false);
  LockMenuBar();
}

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
  if (run_ != nullptr && run_->RequestStop()) {
    stopAsked_ = true;
    SetElementHtmlPadded("Message", "Stopping...");
  }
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

void CQuarrimDlg::TakeResults(const bench::RunResult& result) {
  for (int i = 0; i < bench::SCORE_COUNT; ++i) {
    if (!bench::TestCovers(result.spec.test, i)) continue;
    score[i] = result.results[static_cast<std::size_t>(i)].mbps;
    driveShare[i] = result.results[static_cast<std::size_t>(i)].share;
  }
  driveCapacityText = result.capacity;
}

void CQuarrimDlg::OnRunScore(const bench::RunResult& result) {
  TakeResults(result);
  RefreshScores();
}

void CQuarrimDlg::OnRunStatus(const std::string& status) {
  UpdateWindowTitle(status, "");
}

void CQuarrimDlg::OnRunDone(const bench::RunResult& result) {
  TakeResults(result);
  lastRunDetails = bench::DetailsOf(result);
  lastRunSettings = bench::SettingsOf(result);
  UpdateWindowTitle("", bench::TestDataModeText(result.spec.dataMode));
  SetButtonStates(true);
  UnlockMenuBar();
  if (CDetailsDlg* details = CDetailsDlg::OpenWindow()) {
    details->lastRun = lastRunDetails;
    details->lastSettings = lastRunSettings;
    details->ShowLastRun();
  }
  StoreRunInHistory(result, stopAsked_, runObserver_.failed.load(std::memory_order_acquire));
  NoteHistoryChanges(result);
  RefreshScoreTooltips();
  if (CHistoryDlg* history = CHistoryDlg::OpenWindow()) history->ShowHistory(true);
}

}  // namespace vqx::ui
