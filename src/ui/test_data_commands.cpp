// The test data mode commands of the File menu, Help and Exit.

#include <string>

#include "bench/engine.h"
#include "platform/ini_file.h"
#include "platform/locale_id.h"
#include "sysinfo/settings.h"
#include "ui/manual_window.h"
#include "ui/quarrim_dlg.h"
#include "ui/quarrim_dlg_app.h"

namespace vqx::ui {
namespace {

void ChooseTestMode(CQuarrimDlg& dlg, bench::TestDataMode mode, uint32_t command) {
  if (Menu* menu = dlg.GetMenu()) {
    menu->CheckRadioByCommand(ID_TEST_MODE_DEFAULT, ID_TEST_MODE_ALLFF, command);
    dlg.SetMenu(menu);
    dlg.DrawMenuBar();
  }
  dlg.testDataMode = mode;
  // A settings file that cannot be written keeps the mode for this session.
  platform::WriteIniString(dlg.settingsPath, sysinfo::SETTINGS_SECTION, sysinfo::KEY_TEST_DATA,
                           std::to_string(mode));
  dlg.UpdateWindowTitle("", bench::TestDataModeText(mode));
}

}  // namespace

void CQuarrimDlg::OnTestModeDefault() {
  ChooseTestMode(*this, 0, ID_TEST_MODE_DEFAULT);
}
void CQuarrimDlg::OnTestModeAll00() {
  ChooseTestMode(*this, 1, ID_TEST_MODE_ALL00);
}
void CQuarrimDlg::OnTestModeAllFF() {
  ChooseTestMode(*this, 2, ID_TEST_MODE_ALLFF);
}

void CQuarrimDlg::OnHelp() {
  // The manuals are HTML files in the manuals' folder (beside the program, or
  // the installed one), opened by the desktop's default program for them, or
  // else by a window of the program's own.
  OpenManual(*this,
             ManualPathFor(CurrentApplicationPaths().manualDir, platform::UserDefaultLocaleId()));
}

void CQuarrimDlg::OnExit() {
  OnCancel();
}

}  // namespace vqx::ui
