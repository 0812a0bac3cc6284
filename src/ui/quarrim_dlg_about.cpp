// Help > About.

#include "ui/about_dlg.h"
#include "ui/quarrim_dlg.h"

namespace vqx::ui {

void CQuarrimDlg::OnAbout() {
  // The window deletes itself when it closes; while it is open the About
  // command is greyed, so there is never a second one.
  auto* about = new CAboutDlg(this);
  about->themeStyleSheetUri = ThemeStyleSheetUri();
  if (!about->CreateModeless(ABOUT_TEMPLATE_ID, ID_HELP_ABOUT, this)) {
    // No window was made, so none will delete the object or give the
    // command back.
    if (Menu* menu = GetMenu()) menu->EnableByCommand(ID_HELP_ABOUT, true);
    DrawMenuBar();
    delete about;
  }
}

}  // namespace vqx::ui
