// Help > About.

#include "ui/quarrim_dlg.h"

namespace vqx::ui {

void CQuarrimDlg::OnAbout() {}

}  // namespace vqx::ui
