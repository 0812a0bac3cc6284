// Handlers of the main window whose parts are still to come: each does nothing
// yet. The theme, language and zoom steps of the window base classes wait
// here too. (Run control, the score display, the drive selector, the test
// data commands, Help and Exit live in their own files.)
// Until languages can be chosen, the window speaks English: the text lookup
// and the messages of a failed run already come from English.lang.

#include "platform/ini_file.h"
#include "ui/quarrim_dlg.h"

namespace vqx::ui {

// Until the settings and the folders are consulted: the theme and the language
// that every choice falls back to.
void CDHtmlMainDialog::InitThemeAndLanguage() {
  currentTheme = "default";
  currentLang = "English";
  defaultLangPath = langFolder + "English.lang";
  currentLangPath = defaultLangPath;
}
void CDHtmlMainDialog::InitThemeAndLanguageMenus() {}
// The current language's text, else the English file's, else empty.
std::string CDHtmlDialogEx::GetLangText(const std::string& section, const std::string& key) const {
  std::string text = platform::ReadIniString(currentLangPath, section, key, "");
  if (text.empty()) text = platform::ReadIniString(defaultLangPath, section, key, "");
  return text;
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

// The menus keep the captions they were built with; the messages of a run
// and the selector tooltips come from the language file.
void CQuarrimDlg::ApplyLanguage(std::string name) {
  currentLangPath = langFolder + name + ".lang";
  msgStopBenchmark.Set(GetLangText("Message", "STOP_BENCHMARK"));
  msgDiskCapacityError.Set(GetLangText("Message", "DISK_CAPACITY_ERROR"));
  msgDiskCreateFileError.Set(GetLangText("Message", "DISK_CREATE_FILE_ERROR"));
  msgDiskWriteError.Set(GetLangText("Message", "DISK_WRITE_ERROR"));
  msgDiskReadError.Set(GetLangText("Message", "DISK_READ_ERROR"));
  titleTestDrive = GetLangText("Title", "TEST_DRIVE");
  titleTestSize = GetLangText("Title", "TEST_SIZE");
  titleTestNumber = GetLangText("Title", "TEST_NUMBER");
  SetElementTitle("TestDrive", titleTestDrive);
  SetElementTitle("TestNumber", titleTestNumber);
  SetElementTitle("TestSize", titleTestSize);
}
void CQuarrimDlg::UpdateZoomMenuCheck() {}
void CQuarrimDlg::OnLanguageCommand(uint32_t) {}

}  // namespace vqx::ui
