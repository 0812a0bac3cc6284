// Handlers of the main window whose parts are still to come: each does nothing
// yet. The theme, language and zoom steps of the window base classes wait
// here too. (Run control, the score display, the drive selector, the test
// data commands, Help and Exit live in their own files.)

#include "ui/quarrim_dlg.h"

namespace vqx::ui {

// Until the settings and the folders are consulted: the theme and the language
// that every choice falls back to.
void CDHtmlMainDialog::InitThemeAndLanguage() {
  currentTheme = "default";
  currentLang = "English";
}
void CDHtmlMainDialog::InitThemeAndLanguageMenus() {}
std::string CDHtmlDialogEx::GetLangText(const std::string&, const std::string&) const {
  return {};
}
// -1: no zoom applied; zoomFactor keeps its value.
int CDHtmlDialogEx::ApplyZoom(int32_t) {
  return -1;
}

void CQuarrimDlg::OnCopy() {}

void CQuarrimDlg::OnAbout() {}

void CQuarrimDlg::OnZoom100() {}
void CQuarrimDlg::OnZoom125() {}
void CQuarrimDlg::OnZoom150() {}
void CQuarrimDlg::OnZoom200() {}
void CQuarrimDlg::OnZoom300() {}
void CQuarrimDlg::OnZoom400() {}
void CQuarrimDlg::OnZoomAuto() {}
int CQuarrimDlg::SetZoomType(uint32_t, int32_t) {
  return 0;
}

void CQuarrimDlg::ApplyLanguage(std::string) {}
void CQuarrimDlg::UpdateZoomMenuCheck() {}
void CQuarrimDlg::OnLanguageCommand(uint32_t) {}

}  // namespace vqx::ui
