// The main window's theme in its other windows.

#include "ui/about_dlg.h"
#include "ui/details_dlg.h"
#include "ui/history_dlg.h"
#include "ui/quarrim_dlg.h"

namespace vqx::ui {

void CQuarrimDlg::OnThemeApplied(const std::string& styleSheetUri) {
  if (CAboutDlg* about = CAboutDlg::OpenWindow()) about->FollowTheme(styleSheetUri);
  if (CDetailsDlg* details = CDetailsDlg::OpenWindow()) details->FollowTheme(styleSheetUri);
  if (CHistoryDlg* history = CHistoryDlg::OpenWindow()) history->FollowTheme(styleSheetUri);
}

}  // namespace vqx::ui
