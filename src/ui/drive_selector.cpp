// The drive selector: the page's list of drives, built once the page has
// loaded, marked anew for each I/O mode, and the data exchange on every click
// or change of the list.

#include "bench/io_mode.h"
#include "platform/drive_devices.h"
#include "ui/device_words.h"
#include "ui/drive_select_html.h"
#include "ui/quarrim_dlg.h"
#include "ui/run_services.h"

namespace vqx::ui {
namespace {

// Through the reader the window's runs use, so that tests give both one.
bench::DriveDevice DevicesOfDrive(const std::string& mountPoint) {
  platform::DriveDeviceReader* reader = RunServicesOfWindow().devices;
  return bench::DriveDeviceOf(
      (reader != nullptr ? *reader : platform::SystemDriveDevices()).DevicesOf(mountPoint), false);
}

}  // namespace

void CQuarrimDlg::FillDriveSelect(const std::string& id) {
  if (!HasElement(id)) return;
  std::vector<platform::Drive> table = ReadDriveTable();
  driveChoices = CollectDriveChoices(table, QueryDiskSpace, DevicesOfDrive);
  ListedDrives().SetTable(std::move(table));
  const bool direct = bench::IsDirect(ioMode);
  SetElementOuterHtml(id, direct ? DriveSelectHtml(driveChoices, runTexts.directIoError)
                                 : DriveSelectHtml(driveChoices));
  // A list built anew after the language came keeps the language's tooltip.
  if (!titleTestDrive.empty()) ShowDriveTitle();
  // The page reports the new list a moment later; the field already names the
  // drive that the index selects, so a run started before that report tests it.
  if (testDriveIndex >= 0 && static_cast<std::size_t>(testDriveIndex) < driveChoices.size()) {
    testDrive = std::string(1, driveChoices[static_cast<std::size_t>(testDriveIndex)].letter);
  }
  UpdateData(false);
}

void CQuarrimDlg::MarkDriveSelect() {
  // In place: the list, the user's choice in it (a greyed-out drive stays
  // chosen, and a click on a test then says why it cannot be tested) and the
  // letters that runs resolve all stay as they are.
  const bool direct = bench::IsDirect(ioMode);
  for (const DriveChoice& drive : driveChoices) {
    if (!drive.inMemory) continue;
    const std::string option = DriveOptionId(drive.letter);
    SetSelectDisabled(option, direct ? -1 : 0);
    SetElementTitle(option, direct ? runTexts.directIoError : "");
  }
}

void CQuarrimDlg::ShowDriveTitle() {
  // The language's tooltip, and on a line of its own the models of the
  // chosen drive's devices where the system names its devices.
  std::string title = titleTestDrive;
  if (testDriveIndex >= 0 && static_cast<std::size_t>(testDriveIndex) < driveChoices.size()) {
    const bench::DriveDevice& device =
        driveChoices[static_cast<std::size_t>(testDriveIndex)].device;
    if (device.none.empty() && !device.disks.empty()) {
      title += (title.empty() ? "" : "\n") + bench::DeviceModels(device, DeviceWordsOf(*this));
    }
  }
  SetElementTitle("TestDrive", title);
}

int CQuarrimDlg::OnTestDriveClick(const std::string&) {
  UpdateData(true);
  ShowDriveTitle();
  return 1;
}

}  // namespace vqx::ui
