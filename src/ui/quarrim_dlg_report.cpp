// The result report: Edit > Copy and Ctrl+S.

#include "ui/quarrim_dlg.h"

namespace vqx::ui {

void CQuarrimDlg::OnCopy() {}

}  // namespace vqx::ui
