// The I/O mode commands of the File menu: through the page cache (the
// default) or past it, so that a run measures the drive and not the memory.

#include <string>

#include "bench/engine.h"
#include "bench/io_mode.h"
#include "sysinfo/settings.h"
#include "ui/quarrim_dlg.h"

namespace vqx::ui {
namespace {

uint32_t CommandOf(bench::IoMode mode) {
  return bench::IsDirect(mode) ? ID_IO_MODE_DIRECT : ID_IO_MODE_CACHED;
}

void MarkIoMode(CQuarrimDlg& dlg, bench::IoMode mode) {
  if (Menu* menu = dlg.GetMenu()) {
    menu->CheckRadioByCommand(ID_IO_MODE_CACHED, ID_IO_MODE_DIRECT, CommandOf(mode));
    dlg.SetMenu(menu);
    dlg.DrawMenuBar();
  }
}

// A run that exists keeps the mode it started with; the choice holds from the next run.
void ChooseIoMode(CQuarrimDlg& dlg, bench::IoMode mode) {
  MarkIoMode(dlg, mode);
  dlg.ioMode = mode;
  // A settings file that cannot be written keeps the mode for this session.
  sysinfo::WriteSetting(dlg.settingsPath, sysinfo::KEY_IO_MODE, std::to_string(mode));
  dlg.UpdateWindowTitle("", bench::TestDataModeText(dlg.testDataMode));
  // Direct mode greys out the drives it cannot test, before anyone tries.
  dlg.MarkDriveSelect();
}

}  // namespace

void CQuarrimDlg::OnIoModeCached() {
  ChooseIoMode(*this, bench::IO_MODE_CACHED);
}

void CQuarrimDlg::OnIoModeDirect() {
  ChooseIoMode(*this, bench::IO_MODE_DIRECT);
}

void CQuarrimDlg::UpdateIoModeMenuCheck() {
  MarkIoMode(*this, ioMode);
}

void CQuarrimDlg::LoadIoMode() {
  // Any value but 1 (a hand-edited file) is the default.
  const bench::IoMode stored = sysinfo::ReadSettingInt(settingsPath, sysinfo::KEY_IO_MODE, 0);
  const bench::IoMode mode =
      bench::IsDirect(stored) ? bench::IO_MODE_DIRECT : bench::IO_MODE_CACHED;
  ioMode = mode;
  MarkIoMode(*this, mode);
}

}  // namespace vqx::ui
