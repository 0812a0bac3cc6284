#pragma once
// CQuarrimDlg: the main window. Its page holds the test settings, the five
// test buttons and the eight scores; its menu is menu 129. It shares the
// benchmark context with the worker and refuses to close while a run exists.
//
// The handlers of run control, the score display, the drive selector, the
// test data commands, Help, Exit, Copy, About, zoom and languages are declared
// here and defined in the files of those parts (quarrim_dlg_*.cpp).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_window.h"
#include "bench/benchmark_context.h"
#include "sysinfo/product.h"
#include "ui/drive_select_html.h"
#include "ui/html_main_dialog.h"
#include "ui/quarrim_dlg_bench_window.h"
#include "ui/quarrim_dlg_menu.h"
#include "ui/score_format.h"

namespace vqx::ui {

// Title parts.
inline constexpr const char* PRODUCT_NAME = sysinfo::PRODUCT_NAME;
inline constexpr const char* PRODUCT_VERSION = sysinfo::PRODUCT_VERSION;
inline constexpr const char* PRODUCT_SHORT_NAME = sysinfo::PRODUCT_SHORT_NAME;

// Client size of the main page at 100 % zoom.
inline constexpr int32_t MAIN_PAGE_WIDTH = 400;
inline constexpr int32_t MAIN_PAGE_HEIGHT = 320;

class CQuarrimDlg : public CDHtmlMainDialog, public bench::BenchmarkContext {
 public:
  // Takes the paths of the registered application (CurrentApplicationPaths).
  CQuarrimDlg();
  ~CQuarrimDlg() override;

  // --- Fields (the run's state, the scores and the test settings shared with
  // the worker come from bench::BenchmarkContext) ---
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
  // The language's words for the scores' drive share and for direct I/O in
  // the title; English until a language is applied.
  ShareTexts shareTexts;
  std::string titleDirectMode = i18n::English(i18n::Text::kDirectMode);
  // The drives the page lists, in its order.
  std::vector<DriveChoice> driveChoices;

  // The worker's view of this window.
  bench::BenchWindow& BenchWindowOf() { return benchWindow_; }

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
  // Handlers of WM_BENCH_SCORE, WM_BENCH_STATUS, WM_BENCH_DONE; each returns 0.
  int64_t OnBenchScore(const bench::BenchMessage& message);
  int64_t OnBenchStatus(const bench::BenchMessage& message);
  int64_t OnBenchDone(const bench::BenchMessage& message);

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

  // --- About window ---
  void OnAbout();

  // --- Details window (details_dlg.cpp) ---
  void OnDetails();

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

  MainBenchWindow benchWindow_;
};

namespace testing {
// Forgets that a page has been initialised in this process.
void ResetPageInitialized();
bool PageInitialized();
}  // namespace testing

}  // namespace vqx::ui
