// The drive selector: the page's list of drives, built once the page has
// loaded, and the data exchange on every click or change of the list.

#include "ui/drive_select_html.h"
#include "ui/quarrim_dlg.h"
#include "ui/run_services.h"

namespace vqx::ui {

void CQuarrimDlg::FillDriveSelect(const std::string& id) {
  if (!HasElement(id)) return;
  std::vector<platform::Drive> table = ReadDriveTable();
  std::vector<DriveChoice> choices = CollectDriveChoices(table, QueryDiskSpace);
  ListedDrives().SetTable(std::move(table));
  SetElementOuterHtml(id, DriveSelectHtml(choices));
  // A list built anew after the language came keeps the language's tooltip.
  if (!titleTestDrive.empty()) SetElementTitle(id, titleTestDrive);
  // The page reports the new list a moment later; the field already names the
  // drive that the index selects, so a run started before that report tests it.
  if (testDriveIndex >= 0 && static_cast<std::size_t>(testDriveIndex) < choices.size()) {
    testDrive = std::string(1, choices[static_cast<std::size_t>(testDriveIndex)].letter);
  }
  UpdateData(false);
}

int CQuarrimDlg::OnTestDriveClick(const std::string&) {
  UpdateData(true);
  return 1;
}

}  // namespace vqx::ui
