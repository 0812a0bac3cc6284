#pragma once
// CQuarrimDlg: the main window. Its page holds the test settings, the five
// test buttons and the eight scores; its menu is menu 129. A button makes a
// bench::Run of the page's settings, which the window holds and observes;
// it refuses to close while the run exists.
//
// The handlers of run control, the score display, the drive selector, the
// test data commands, Help, Exit, Copy, About, zoom and languages are declared
// here and defined in the files of those parts (quarrim_dlg_*.cpp).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/random_source.h"
#include "bench/run.h"
#include "bench/run_result.h"
#include "bench/shared_text.h"
#include "sysinfo/product.h"
#include "ui/drive_select_html.h"
#include "ui/html_main_dialog.h"
#include "ui/quarrim_dlg_menu.h"
#include "ui/quarrim_dlg_run_observer.h"
#include "ui/score_format.h"

namespace vqx::ui {

// Title parts.
inline constexpr const char* PRODUCT_NAME = sysinfo::PRODUCT_NAME;
inline constexpr const char* PRODUCT_VERSION = sysinfo::PRODUCT_VERSION;
inline constexpr const char* PRODUCT_SHORT_NAME = sysinfo::PRODUCT_SHORT_NAME;

// Client size of the main page at 100 % zoom.
inline constexpr int32_t MAIN_PAGE_WIDTH = 400;
inline constexpr int32_t MAIN_PAGE_HEIGHT = 320;

class CQuarrimDlg : public CDHtmlMainDialog {
 public:
  // Takes the paths of the registered application (CurrentApplicationPaths).
  CQuarrimDlg();
  ~CQuarrimDlg() override;

  // --- Fields: the page's test settings and what the window shows ---
  std::string testDrive;       // value of "TestDrive": its first character is the drive letter
  std::string testSizeText;    // value of "TestSize": the test size in MB, decimal digits
  int32_t testNumberIndex = 0;  // "TestNumber"'s index: passes = index + 1
  bench::TestDataMode testDataMode = 0;
  bench::IoMode ioMode = bench::IO_MODE_CACHED;  // the setting "IoMode"
  // MB/s, indexed as SCORE_NAMES: each the value of the last run that measured it.
  std::array<double, bench::SCORE_COUNT> score{};
  std::array<bench::DriveShare, bench::SCORE_COUNT> driveShare{};
  std::string driveCapacityText;  // of the last run; empty before any run
  bench::RunDetails lastRunDetails;
  bench::RunSettings lastRunSettings;  // what that run was asked to do
  // The run's texts in the current language.
  bench::RunTexts runTexts;      // each run gets a copy
  std::string msgStopBenchmark;  // refuses what must wait for the run's end
  std::string testNumberText;  // value of "TestNumber"
  int32_t testDriveIndex = 0;
  int32_t testSizeIndex = 0;
  std::string titleTestDrive;
  std::string titleTestNumber;
  std::string titleTestSize;
  std::string exeDir;
  std::string comment;  // value of "Comment"
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
  // Large-block results whose tooltip names a drive share, so that a later
  // refresh without one clears it.
  std::array<bool, bench::SCORE_COUNT> shareTooltipShown{};
  // Each score's change against the previous comparable run in the history,
  // a line of its tooltip; "" where there is none.
  std::array<std::string, bench::SCORE_COUNT> historyChange{};
  // The language's words for the scores' drive share and for direct I/O in
  // the title; English until a language is applied.
  ShareTexts shareTexts;
  std::string titleDirectMode = i18n::English(i18n::Text::kDirectMode);
  // The drives the page lists, in its order.
  std::vector<DriveChoice> driveChoices;

  // The run's view of this window.
  bench::RunObserver& RunObserverOf() { return runObserver_; }
  // A run exists: it has started and not yet ended.
  bool RunExists() const { return run_ != nullptr && !run_->Ended(); }
  // The run started last (it may have ended), or null.
  bench::Run* CurrentRun() { return run_.get(); }
  // The spec of a run of the test BENCH_TESTS[test] with the page's settings.
  bench::RunSpec SpecOfPage(std::size_t test);

  // --- Window title (run control) ---
  // Mode text not empty: "VeskQuarrimX 3.0 <mode>"; else status not empty:
  // "VQX 3 - <status>"; else "VeskQuarrimX 3.0".
  void UpdateWindowTitle(const std::string& status, const std::string& mode);

  // --- Run control ---
  int OnAllClick(const std::string& element);
  int OnSequentialClick(const std::string& element);
  int OnRandom512KBClick(const std::string& element);
  int OnRandom4KBClick(const std::string& element);
  int OnRandom4KB32QDClick(const std::string& element);
  void StopRun();
  // true: the idle look; false: the running look.
  void SetButtonStates(bool idle);
  void SetButton(const std::string& id, const std::string& className, const std::string& title,
                 const std::string& html);
  void LockMenuBar();
  void UnlockMenuBar();
  // Handlers of the run's messages (RUN_SCORE_MESSAGE, RUN_STATUS_MESSAGE,
  // RUN_DONE_MESSAGE) on the window's thread.
  void OnRunScore(const bench::RunResult& result);
  void OnRunStatus(const std::string& status);
  void OnRunDone(const bench::RunResult& result);
  // Starts a run of BENCH_TESTS[test] with the page's settings; the test's
  // scores are set to 0 first.
  void StartRun(std::size_t test);

  // --- Score display ---
  void RefreshScores();
  // The scores' tooltips alone (IOPS, drive share), as RefreshScores sets them.
  void RefreshScoreTooltips();
  void ShowScore(const std::string& id, double score);

  // --- Drive selector ---
  void FillDriveSelect(const std::string& id);
  // Greys out the listed drives that the current I/O mode cannot test (and
  // offers them again), with the current language's reason as their tooltip.
  void MarkDriveSelect();
  // The drive list's tooltip: the language's, with the chosen drive's models.
  void ShowDriveTitle();
  int OnTestDriveClick(const std::string& element);

  // --- Test data mode, Help, Exit ---
  void OnTestModeDefault();
  void OnTestModeAll00();
  void OnTestModeAllFF();
  void OnHelp();
  void OnExit();

  // --- I/O mode (io_mode_commands.cpp) ---
  void OnIoModeCached();
  void OnIoModeDirect();
  // Reads "IoMode" and marks its item; at initialisation.
  void LoadIoMode();
  // Marks the item of the current mode again (a change of its text clears it).
  void UpdateIoModeMenuCheck();

  // --- Result report ---
  void OnCopy();

  // --- File > Save Image (quarrim_dlg_save_image.cpp) ---
  // Asks where, then writes a PNG of the page as shown.
  void OnSaveImage();

  // --- About window ---
  void OnAbout();

  // --- Details window (details_dlg.cpp) ---
  void OnDetails();

  // --- History window (history_dlg.cpp) ---
  void OnHistory();
  // After a run (score_history.cpp): its stored record against the previous
  // comparable run, into historyChange.
  void NoteHistoryChanges(const bench::RunResult& result);
  // After a run (run_history.cpp): the run into the history when it is one
  // to keep; a warning box when the history cannot take it.
  void StoreRunInHistory(const bench::RunResult& result, bool stopped, bool failed);

  // --- Zoom ---
  void OnZoom100();
  void OnZoom125();
  void OnZoom150();
  void OnZoom200();
  void OnZoom300();
  void OnZoom400();
  void OnZoomAuto();
  // Nonzero when the zoom type changed.
  int SetZoomType(uint32_t command, int32_t zoom);

  // --- Languages ---
  void ApplyLanguage(std::string name);
  void UpdateZoomMenuCheck();
  // The main page's own words in the current language: the score columns'
  // heads, the comment's hint and the drive share in the scores' tooltips.
  void ApplyPageTexts();
  // A command in the language range (LANGUAGE_COMMAND_BASE + index).
  void OnLanguageCommand(uint32_t command);

  // --- Ending from outside (a signal) ---
  // Asks the open main window to end: at once when idle, else after the run
  // has been stopped and has cleaned up.
  static void EndSession();
  void OnEndSession();

  // --- Framework hooks (public so that the application and tests can drive them) ---
  bool OnInitDialog() override;
  void OnDocumentComplete(const std::string& url) override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  MessageMap GetMessageMap() override;
  DHtmlEventMap GetDHtmlEventMap() override;
  void DoDataExchange(DataExchange& dx) override;
  bool OnCommand(uint32_t command) override;
  // The open About and Details windows take the theme too.
  void OnThemeApplied(const std::string& styleSheetUri) override;

 private:
  void RegisterSessionWindow(bool open);
  void EndWhenWorkerGone();

  // Takes the values of the results of `result`'s test.
  void TakeResults(const bench::RunResult& result);

  bench::RandomSource random_;  // one sequence for all runs of the window
  MainRunObserver runObserver_;
  std::unique_ptr<bench::Run> run_;  // replaced only once ended
  bool stopAsked_ = false;  // the user stopped the run started last
};

namespace testing {
// Forgets that a page has been initialised in this process.
void ResetPageInitialized();
bool PageInitialized();
}  // namespace testing

}  // namespace vqx::ui
