#pragma once
// CAboutDlg: the About window. Modeless, owned by the main window, whose
// About command stays greyed while it is open; it shows the version, the
// edition, the release date and the rights notice in the main window's
// language, theme and stored zoom, and deletes itself when its window goes.

#include <cstdint>
#include <string>

#include "ui/html_dialog_ex.h"

namespace vqx::ui {

inline constexpr uint32_t ABOUT_TEMPLATE_ID = 131;
inline constexpr uint32_t ABOUT_HTML_RESOURCE_ID = 105;
// Client size of the About page at 100 % zoom.
inline constexpr int32_t ABOUT_PAGE_WIDTH = 480;
inline constexpr int32_t ABOUT_PAGE_HEIGHT = 160;

class CAboutDlg : public CDHtmlDialogEx {
 public:
  // Takes the owner's language files and the stored zoom from its settings.
  explicit CAboutDlg(CDHtmlDialogEx* owner);
  ~CAboutDlg() override;

  // The open About window, or null. Window's thread.
  static CAboutDlg* OpenWindow();

  // --- Fields: the inner texts of "Version", "Edition", "Release", "Copyright" ---
  std::string versionText;
  std::string editionText;
  std::string releaseText;
  std::string noticeText;

  // A click on the page's link "VeskHollow": the manual of the user's
  // language beside the program. Returns 1: the page's own action is cancelled.
  int OnWebLinkClick(const std::string& element);

  bool OnInitDialog() override;
  void OnDocumentComplete(const std::string& url) override;

 protected:
  DHtmlEventMap GetDHtmlEventMap() override;
  void DoDataExchange(DataExchange& dx) override;
};

}  // namespace vqx::ui
