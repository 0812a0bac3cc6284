// Handlers of the main window whose parts are still to come: each does nothing
// yet (the page handlers return 1, the message handlers 0). The theme,
// language and zoom steps of the window base classes wait here too.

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

int CQuarrimDlg::OnAllClick(const std::string&) {
  return 1;
}
int CQuarrimDlg::OnSequentialClick(const std::string&) {
  return 1;
}
int CQuarrimDlg::OnRandom512KBClick(const std::string&) {
  return 1;
}
int CQuarrimDlg::OnRandom4KBClick(const std::string&) {
  return 1;
}
int CQuarrimDlg::OnRandom4KB32QDClick(const std::string&) {
  return 1;
}
void CQuarrimDlg::StopRun() {}
void CQuarrimDlg::SetButtonStates(bool) {}
void CQuarrimDlg::SetButton(const std::string&, const std::string&, const std::string&,
                            const std::string&) {}
void CQuarrimDlg::LockMenuBar() {}
void CQuarrimDlg::UnlockMenuBar() {}
int64_t CQuarrimDlg::OnBenchScore(const bench::BenchMessage&) {
  return 0;
}
int64_t CQuarrimDlg::OnBenchStatus(const bench::BenchMessage&) {
  return 0;
}
int64_t CQuarrimDlg::OnBenchDone(const bench::BenchMessage&) {
  return 0;
}

void CQuarrimDlg::RefreshScores() {}
void CQuarrimDlg::ShowScore(const std::string&, double) {}

void CQuarrimDlg::FillDriveSelect(const std::string&) {}
int CQuarrimDlg::OnTestDriveClick(const std::string&) {
  return 1;
}

void CQuarrimDlg::OnTestModeDefault() {}
void CQuarrimDlg::OnTestModeAll00() {}
void CQuarrimDlg::OnTestModeAllFF() {}
void CQuarrimDlg::OnHelp() {}
void CQuarrimDlg::OnExit() {}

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
