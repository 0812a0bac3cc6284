#pragma once
// The user's manual: opened by the desktop's program for HTML files, or, when
// that cannot start or reports failure (no xdg-open, no browser), shown in a
// window of the program's own.

#include <cstdint>
#include <string>

#include "ui/html_dialog_ex.h"

namespace vqx::ui {

// Client size of the manual window.
inline constexpr int32_t MANUAL_PAGE_WIDTH = 640;
inline constexpr int32_t MANUAL_PAGE_HEIGHT = 480;
// The timer of the owner that watches the desktop's program.
inline constexpr uint32_t MANUAL_OPEN_TIMER_ID = 5966;
inline constexpr uint32_t MANUAL_OPEN_POLL_MS = 100;
// How long the program is watched; one still running then is taken to have
// opened the manual (a browser started in the foreground).
inline constexpr uint32_t MANUAL_OPEN_WATCH_MS = 10000;

// The manual of the user's language in `folder` (with its trailing slash):
// manual-ja.html for the Japanese locale, manual-en.html for every other.
std::string ManualPathFor(const std::string& folder, uint32_t localeId);

// Opens the manual at `path`, falling back to a CManualDlg owned by `owner`.
void OpenManual(CDHtmlDialogEx& owner, const std::string& path);

// A modeless window that shows a manual file and lets it scroll. At most one
// is open; asking again brings it forward.
class CManualDlg : public CDHtmlDialogEx {
 public:
  CManualDlg(std::string path, CDHtmlDialogEx* owner);
  ~CManualDlg() override;

  // The open manual window, or nullptr.
  static CManualDlg* Open();
  // Creates the window for `path` (or brings the open one forward).
  static void Show(CDHtmlDialogEx& owner, const std::string& path);

  const std::string& path() const { return path_; }

 protected:
  bool OnInitDialog() override;

 private:
  std::string path_;
};

}  // namespace vqx::ui
