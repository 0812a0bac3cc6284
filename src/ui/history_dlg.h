#pragma once
// CHistoryDlg: Edit > History, a modeless window with the stored runs newest
// first and the comparison of any two of them (by default the newest against
// the one before it on the same drive with the same settings). A run can be
// deleted, after the page has asked, and the list exported as CSV. It takes
// the main window's language, theme and zoom when it opens, follows the
// theme while open, and shows the history anew when a run has finished.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/run_texts.h"
#include "history/history_store.h"
#include "ui/history_html.h"
#include "ui/html_main_dialog.h"

namespace vqx::ui {

inline constexpr uint32_t HISTORY_TEMPLATE_ID = 141;
inline constexpr uint32_t HISTORY_HTML_RESOURCE_ID = 107;
// Client size of the history page at 100 % zoom.
inline constexpr int32_t HISTORY_PAGE_WIDTH = 860;
inline constexpr int32_t HISTORY_PAGE_HEIGHT = 560;
inline constexpr const char* HISTORY_CSV_NAME = "vqx-history.csv";

// The texts of the section "History" of the language files, English where a
// file lacks one.
HistoryTexts LoadHistoryTexts(const CDHtmlDialogEx& window);

class CHistoryDlg : public CDHtmlDialogEx {
 public:
  explicit CHistoryDlg(CDHtmlMainDialog* owner);
  ~CHistoryDlg() override;

  // The open history window, or null. Window's thread.
  static CHistoryDlg* OpenWindow();
  // Reads the history again; `defaultPair` chooses the newest run and its
  // previous comparable one, else the chosen pair stays where both still exist.
  void ShowHistory(bool defaultPair);

  int OnCompareClick(const std::string& element);
  int OnDeleteClick(const std::string& element);
  int OnDeleteYesClick(const std::string& element);
  int OnDeleteNoClick(const std::string& element);
  int OnExportClick(const std::string& element);

  std::string firstRun;   // value of "First": the id of the run compared
  std::string secondRun;  // value of "Second": the id it is compared against
  std::string pagePath;   // <resource folder>/dialog/History.html

 protected:
  bool OnInitDialog() override;
  void OnDocumentComplete(const std::string& url) override;
  DHtmlEventMap GetDHtmlEventMap() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  void ShowComparison();
  void ShowPart(const char* id, bool shown);
  void ShowStatus(const std::string& text);
  const history::RunRecord* Record(const std::string& id) const;

  HistoryTexts texts_;
  bench::RunTexts runTexts_;  // the history's causes in the user's words
  std::string path_;  // the history file
  std::unique_ptr<history::HistoryStore> store_;  // null when it could not be read
  std::vector<history::RunRecord> records_;       // newest first
  std::vector<HistoryRow> rows_;                  // the same as the page shows them
  HistoryPair pair_;
  std::optional<std::string> pendingDelete_;  // asked about, not yet answered
};

}  // namespace vqx::ui
