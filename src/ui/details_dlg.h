#pragma once
// CDetailsDlg: Edit > Details, a modeless window that shows the last run's
// speed over time and the completion times of its 4 KB requests. It takes
// the main window's language, theme and zoom when it opens, stays open
// during runs and shows each run's details when the run has finished.

#include <cstdint>
#include <string>

#include "bench/run_result.h"
#include "ui/details_html.h"
#include "ui/html_main_dialog.h"

namespace vqx::ui {

inline constexpr uint32_t DETAILS_TEMPLATE_ID = 140;
inline constexpr uint32_t DETAILS_HTML_RESOURCE_ID = 106;
// Client size of the details page at 100 % zoom.
inline constexpr int32_t DETAILS_PAGE_WIDTH = 600;
inline constexpr int32_t DETAILS_PAGE_HEIGHT = 560;

// The texts of the section "Details" of the language files, English where a
// file lacks one.
DetailsTexts LoadDetailsTexts(const CDHtmlDialogEx& window);

class CDetailsDlg : public CDHtmlDialogEx {
 public:
  explicit CDetailsDlg(CDHtmlMainDialog* owner);
  ~CDetailsDlg() override;

  // The open details window, or null. Window's thread.
  static CDetailsDlg* OpenWindow();
  // Shows `lastSettings` and `lastRun` anew (the page must have loaded).
  void ShowLastRun();

  bench::RunDetails lastRun;  // the main window's last run (all empty before one)
  bench::RunSettings lastSettings;  // what it was asked to do (not ran before one)

  std::string pagePath;  // <resource folder>/dialog/Details.html

 protected:
  bool OnInitDialog() override;
  void OnDocumentComplete(const std::string& url) override;
};

}  // namespace vqx::ui
