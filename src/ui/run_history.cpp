// A finished run into the history, from the window: what vqx-cli keeps of a
// run, kept the same way, and a history that cannot take it costs the run
// nothing but a warning.

#include <chrono>

#include "history/connection_text.h"
#include "history/run_record_of.h"
#include "history/run_storing.h"
#include "sysinfo/os_name.h"
#include "sysinfo/product.h"
#include "sysinfo/settings.h"
#include "ui/history_services.h"
#include "ui/quarrim_dlg.h"
#include "ui/quarrim_dlg_app.h"
#include "ui/run_services.h"

namespace vqx::ui {
namespace {

// The drive as the history tells drives apart: its letter and mount, its
// file system's device and the model of the disk (or disks) below it.
history::DriveRecord DriveRecordOf(const bench::RunResult& result) {
  history::DriveRecord record;
  record.letter = std::string(1, result.spec.location.letter);
  for (const platform::Drive& drive : ReadDriveTable()) {
    if (drive.letter == result.spec.location.letter) record.mountPoint = drive.mountPoint;
  }
  record.fsType = result.device.fileSystem;
  if (!result.device.blockDevices.empty()) record.blockDevice = result.device.blockDevices.front();
  for (const bench::DiskIdentity& disk : result.device.disks) {
    if (disk.model.empty()) continue;
    record.model += (record.model.empty() ? "" : " + ") + disk.model;
  }
  return record;
}

}  // namespace

void CQuarrimDlg::StoreRunInHistory(const bench::RunResult& result, bool stopped, bool failed) {
  // "History=0": the user keeps no history of the window's runs.
  if (sysinfo::ReadSettingInt(settingsPath, KEY_HISTORY, 1) == 0) return;
  std::string os;
  sysinfo::ComposeOsName(os);
  history::RunContext context = history::ContextNow(os);  // the end, host, version and OS line
  context.drive = DriveRecordOf(result);
  context.comment = comment;
  context.stopped = stopped && !result.testsFinished;
  const history::RunRecord record = history::RecordOfRun(result, context);
  if (!history::ShouldStore(result.testsFinished, context.stopped, failed, record)) return;
  const std::string path = WindowHistoryPath(settingsPath);
  if (history::IsServerConnection(path)) {
    // A shared server: the run goes there, after what waits in the file; a
    // server that cannot take it leaves it waiting in the file.
    const std::string warning =
        history::SendRun(path, WindowHistoryFile(settingsPath), record, runTexts);
    if (!warning.empty()) MessageBoxOk(warning, CurrentApplicationPaths().appTitle);
    return;
  }
  std::error_code cause;
  if (OpenedHistory opened = OpenWindowHistory(path)) {
    if (const platform::Status added = (*opened)->Add(record); !added) cause = added.error();
  } else {
    cause = opened.error();
  }
  if (cause) {
    MessageBoxOk(history::HistoryWarning(cause, path, runTexts),
                 CurrentApplicationPaths().appTitle);
  }
}

}  // namespace vqx::ui
