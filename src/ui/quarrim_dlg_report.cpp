// The result report: Edit > Copy and Ctrl+S.

#include "sysinfo/report.h"
#include "ui/quarrim_dlg.h"

namespace vqx::ui {

void CQuarrimDlg::OnCopy() {
  // The test size, the passes and the comment as the page shows them now;
  // the scores and the drive's usage of the last run.
  UpdateData(true);
  sysinfo::ReportInputs inputs = sysinfo::ReportInputsNow();
  inputs.scores = score;
  inputs.testSizeText = testSizeText;
  inputs.driveCapacityText = driveCapacityText;
  inputs.testDataMode = testDataMode;
  inputs.ioMode = ioMode;
  inputs.testNumberText = testNumberText;
  inputs.comment = comment;
  // Linux text ends its lines with "\n"; a clipboard that cannot be reached
  // leaves nothing to say.
  if (platform::HtmlWindow* native = Window()) {
    native->CopyToClipboard(sysinfo::WithLinuxLineEnds(sysinfo::ComposeReport(inputs)));
  }
}

}  // namespace vqx::ui
